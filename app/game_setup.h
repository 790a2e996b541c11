#pragma once
// What the host decides about a run, in one value, applied to the process in
// one place (`applyGameSetup`, which `Game` calls first). The headless runner
// fills it from the command line; the windowed player will do the same.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/device/application.h"
#include "engine/device/local_clock.h"
#include "engine/render/render_quality.h"
#include "kits/ads/simulation.h"
#include "kits/backend/backend.h"

namespace app {

struct Options;

/// The identifiers the engine reports for this game and machine.
struct Identifiers {
    std::string application;  ///< Application::identifier()
    std::string device;       ///< SystemInfo::deviceUniqueIdentifier()
    std::string deviceModel;  ///< SystemInfo::deviceModel()
};

/// The desktop identifiers compiled in from content/data/deployment.json.
Identifiers deploymentIdentifiers();

struct GameSetup {
    enum class Bridge {
        ForPlatform,     ///< the simulated phone on Android, the desktop bridge elsewhere
        Desktop,         ///< no Android: every bridge call fails cleanly
        SimulatedPhone,  ///< the recording bridge with a simulated phone behind it
    };

    engine::RuntimePlatform platform = engine::RuntimePlatform::Other;
    /// Local clock at start; nullopt: the machine's local time (or wallClock's).
    std::optional<engine::DateTime> localTime;
    /// Set: the local clock moves as this does from the start on (the window
    /// and the page pass the system's local time, so a stopped process or a
    /// hidden page loses no wall time). Empty: it moves with the unscaled
    /// frames, so headless runs and tests repeat exactly.
    std::function<engine::DateTime()> wallClock;
    /// Seed of the random generator; nullopt: the compiled-in seed.
    std::optional<std::uint64_t> seed;
    Bridge bridge = Bridge::ForPlatform;
    Identifiers identifiers = deploymentIdentifiers();
    /// Folder of settings.db; empty: keep the settings in memory only.
    std::string dataDir;
    /// Folder of the content files to read; nullopt leaves the content folder
    /// as it is (in a fresh process, the compiled-in one).
    std::optional<std::filesystem::path> contentDir;
    /// The drawing quality the command line asked for (else the stored one, or a pick).
    std::optional<engine::Quality> quality;
    /// The host draws and reports its frames' times, so a level can be picked from them.
    bool measureQuality = false;
    /// Game time of one frame (the headless runner's fixed step).
    double frameSeconds = 1.0 / 60.0;
    /// The backend's sources and answers; its data folder is `dataDir`.
    /// `setupFromOptions` fills the defaults from the content and the forced
    /// answer from the command line, else from the deployment.
    kits::backend::BackendSetup backend;
    /// Backend work started in a frame lands before the next one, so headless
    /// runs repeat exactly. A window leaves it off: a slow fetch must not
    /// freeze the picture.
    bool waitForBackend = true;
    /// Hand URLs to the system (the window). Headless runs are bots and tests:
    /// they log "Opened URL …" instead of starting a browser.
    bool openUrls = true;
    /// How the simulated ad networks fill and time their ads: the content's
    /// deployment settings ("adSimulation"), else the defaults, which fill.
    kits::ads::SimulationSettings adSimulation;
    /// The bot plays the hero (kits::shooter::AutoplayBot) from the hero's first frame on.
    bool autoplay = false;
    /// A file that logs every settings write as it reaches the disk (app/run_probes.h); empty: none.
    std::string traceWritesFile;
};

/// Puts the process in the state `setup` describes: platform, identifiers,
/// local clock, random seed, Android bridge and content folder. It does not
/// reset other statics (a fresh process has them fresh; tests reset them) and
/// leaves the data folder and frame length to `Game`.
void applyGameSetup(const GameSetup& setup);

/// The content file of default remote values, read for keys the fetched set lacks.
inline constexpr const char* kRemoteDefaultsFile = "remote_defaults.json";

/// The default remote values of the content in `contentDir`, or of the
/// embedded content when nullopt. An absent file holds none; a file that is
/// not a JSON object of texts is an error line, and none.
std::map<std::string, std::string> contentRemoteDefaults(const std::optional<std::filesystem::path>& contentDir);

/// The ad simulation of the content's deployment.json (embedded when nullopt);
/// an unreadable or wrong one is an error line, and the defaults.
kits::ads::SimulationSettings contentAdSimulation(const std::optional<std::filesystem::path>& contentDir);

/// The dependency answer content/data/deployment.json forces; nullopt when it forces none.
std::optional<kits::backend::DependencyStatus> deploymentDependencyStatus();

/// The setup the command line asks for.
GameSetup setupFromOptions(const Options& options);

/// The same for a player's run, in the window or the page: the local clock
/// follows the system's local time, and backend work does not hold up frames.
GameSetup playerSetupFromOptions(const Options& options);

}  // namespace app
