#pragma once
// Ad network B, simulated: started with a game identifier, it offers video
// placements by name ("video", "rewardedVideo"). A placement is ready once the
// simulated time after the start (and after each close) has passed, unless the
// deployment settings or a script say it never fills. A shown placement takes
// the screen until its time is up or the player closes it; it reports nothing
// back. Resets with the process statics.

#include <string>
#include <string_view>

namespace kits::ads {

class AdNetworkB {
public:
    /// Starts the network with the deployment's game identifier; a later call restarts it.
    static void Initialize(std::string_view gameId);
    static bool isInitialized();
    /// The identifier of the last start; empty before any.
    static const std::string& gameId();
    static int initializeCalls();

    /// Whether `placement` has a video to show now; false before the start, for
    /// unknown names and while one of its videos is on the screen.
    static bool IsReady(std::string_view placement);
    /// Shows `placement` when it is ready; otherwise nothing happens (and the journal says so).
    static void Show(std::string_view placement);
};

}  // namespace kits::ads
