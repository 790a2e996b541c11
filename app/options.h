#pragma once
// The command line.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/device/application.h"
#include "engine/device/local_clock.h"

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
    /// The bot plays the hero once the main scene is up.
    bool autoplay = false;
};

struct ParseResult {
    enum class Status { Run, Help, UsageError };
    Status status = Status::Run;
    std::string message;  ///< help text, or the reason of a usage error
    Options options;
};

ParseResult parseCommandLine(int argc, const char* const* argv);

/// $XDG_DATA_HOME/vantoro, else ~/.local/share/vantoro.
std::string defaultDataDir();

}  // namespace app
