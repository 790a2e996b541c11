#pragma once
// How the simulated ad networks behave on the desktop: fill rate, load time
// and failure text per network A format, readiness per network B placement,
// and how long a shown full-screen ad stays up. The deployment settings give
// the defaults ("adSimulation" in content/data/deployment.json); scripts and
// tests force single outcomes on top. Times are unscaled seconds, so ads load
// and close while the game is paused. Everything resets with the process statics.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kits::ads {

/// Network A's ad formats; both banner sizes share `Banner`.
enum class Format { Banner, Interstitial, Rewarded };
/// "banner", "interstitial", "rewarded".
const char* formatName(Format format);
bool parseFormat(std::string_view text, Format& out);

struct FormatSimulation {
    double fillRate = 1.0;            ///< 0..1: share of loads that get an ad
    double latency = 0.5;             ///< seconds from the request to its answer
    std::string failure = "No fill";  ///< the error text of a load that gets none
};

struct PlacementSimulation {
    bool ready = true;       ///< whether the placement fills at all
    double readyAfter = 1.0; ///< seconds after the network's start, and after each close, until it is ready
};

struct SimulationSettings {
    FormatSimulation banner, interstitial, rewarded;
    /// A shown full-screen ad (either network) closes itself after this long.
    double closeAfter = 5.0;
    PlacementSimulation video, rewardedVideo;
};

/// What a script or test forces for a network A format, until changed.
struct ForcedOutcome {
    enum class Kind { Fill, NoFill, Fail };
    Kind kind = Kind::Fill;
    std::string failure;  ///< Fail: the error text
};

/// The answer a load gets.
struct LoadOutcome {
    bool filled = true;
    std::string error;  ///< when not filled
    double latency = 0;
};

class Simulation {
public:
    static const SimulationSettings& settings();
    static void configure(SimulationSettings settings);
    /// Reads the "adSimulation" object of a deployment file. Keys left out keep
    /// their defaults; a wrong type or a value out of range is false with `error`
    /// naming the key, and `out` untouched. A text without "adSimulation" is fine.
    static bool parseDeployment(std::string_view json, SimulationSettings& out, std::string& error);

    static void force(Format format, ForcedOutcome outcome);
    /// Forces a network B placement ready or not ready; false when the name is none of B's placements.
    static bool forcePlacement(std::string_view placement, bool ready);
    static std::optional<bool> forcedPlacement(std::string_view placement);

    /// Decides the next load of `format`: a forced outcome, else a draw against the fill rate.
    static LoadOutcome nextLoad(Format format);
};

/// One line of the journal: every request, answer, show, click, close and dispose.
struct JournalEntry {
    double time = 0;          ///< unscaled seconds when it happened
    std::string network;      ///< "A" or "B"
    std::string kind;         ///< "rectangle", "banner", "interstitial", "rewarded", "video", "rewardedVideo", "network"
    std::string placement;    ///< the placement identifier or name
    std::string action;       ///< "request", "loaded", "failed", "show", "impression", "click", "close", "dispose", "initialize"
    std::string detail;       ///< the error text, the edge, "validated" …
    /// "A interstitial 1_2 failed No fill"
    std::string describe() const;
};

class Journal {
public:
    static void add(JournalEntry entry);
    static const std::vector<JournalEntry>& entries();
    /// The entries that match every non-empty field given, oldest first.
    static std::vector<JournalEntry> find(std::string_view network, std::string_view kind, std::string_view action);
    static void clear();
};

/// Unscaled seconds of the current world; 0 without one.
double unscaledNow();

}  // namespace kits::ads
