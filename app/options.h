#pragma once
// The command line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/device/application.h"
#include "engine/device/local_clock.h"
#include "engine/render/render_quality.h"
#include "kits/backend/dependencies.h"

namespace app {

/// How long a run without a script, --seconds or --frames lasts, in game seconds.
inline constexpr double kDefaultRunSeconds = 10;

struct Options {
    bool headless = false;
    std::optional<double> seconds;
    std::optional<long long> frames;
    std::optional<std::string> script;
    std::optional<std::string> dataDir;
    /// Read scenes and templates from this folder instead of the embedded content.
    std::optional<std::string> contentDir;
    engine::RuntimePlatform platform = engine::RuntimePlatform::Other;
    std::optional<engine::DateTime> now;
    std::uint64_t seed = 0;
    bool seeded = false;
    double fps = 60;
    /// A file or an http(s) address holding the remote configuration.
    std::optional<std::string> remoteConfig;
    /// The dependency check's answer (`--backend available|unavailable:STATUS`).
    std::optional<kits::backend::DependencyStatus> backendStatus;
    /// A deep link delivered at start-up.
    std::optional<std::string> deepLink;
    /// Where analytics batches go (`--analytics-url`); nullopt: the deployment's.
    std::optional<std::string> analyticsUrl;
    /// A PNG file the last frame is drawn into at the end of the run.
    std::optional<std::string> screenshot;
    /// A WAV file the headless run's mix is rendered into.
    std::optional<std::string> audioOut;
    /// The window's size (`--window WxH`), which is also the screen size of a headless run.
    int windowWidth = 1280;
    int windowHeight = 720;
    bool windowSizeGiven = false;
    bool fullscreen = false;
    /// The developer overlay shows from the first frame (the window's F1 or backquote toggles it).
    bool overlay = false;
    /// The bot plays the hero once the main scene is up.
    bool autoplay = false;
    /// A file that gets one line per stage of every settings write (the kill trials).
    std::optional<std::string> traceWrites;
    /// Print the engine's counts every S seconds of frame time (the soak).
    std::optional<double> statsEvery;
    /// `--quality low|medium|high`: drawn at that level, and stored as the setting.
    std::optional<engine::Quality> quality;
};

/// "WxH" with both sides 1..16384; nullopt for anything else.
std::optional<std::pair<int, int>> parseWindowSize(std::string_view text);

struct ParseResult {
    enum class Status { Run, Help, UsageError };
    Status status = Status::Run;
    std::string message;  ///< help text, or the reason of a usage error
    Options options;
};

ParseResult parseCommandLine(int argc, const char* const* argv);

/// "available", or "unavailable:" and a failure name of statusName; nullopt for anything else.
std::optional<kits::backend::DependencyStatus> parseBackendAnswer(std::string_view text);

/// $XDG_DATA_HOME/vantoro, else $HOME/.local/share/vantoro, else the same under the
/// account's home from the password database (HOME unset), else ./.vantoro.
std::string defaultDataDir();

}  // namespace app
