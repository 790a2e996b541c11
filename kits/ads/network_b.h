#pragma once
// Ad network B. For now only its start: the game identifier it was started
// with. Resets with the process statics.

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
};

}  // namespace kits::ads
