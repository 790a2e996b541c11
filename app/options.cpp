#include "app/options.h"

#include <cmath>
#include <cstdlib>

#include <CLI/CLI.hpp>

namespace app {

namespace {
// A year at 1000 fps: longer runs are typos, and their frame counts would overflow.
constexpr double kMaxRunFrames = 31'536'000'000.0;

// CLI11's own range checks print the limits in full (DBL_MAX has 309 digits).
CLI::Validator nonNegative(const char* what) {
    return CLI::Validator(
        [what](std::string& text) -> std::string {
            double v = 0;
            try {
                std::size_t used = 0;
                v = std::stod(text, &used);
                if (used != text.size()) throw std::invalid_argument(text);
            } catch (const std::exception&) {
                return "'" + text + "' is not " + what;
            }
            if (!(v >= 0)) return "'" + text + "' is below 0: expected " + what;
            return {};
        },
        what);
}
}  // namespace

ParseResult parseCommandLine(int argc, const char* const* argv) {
    ParseResult result;
    Options& o = result.options;
    CLI::App cli{"Vantoro: a third-person action game. Without --headless the game opens in a window.", "vantoro"};
    cli.set_help_flag("-h,--help", "Print this help and exit");
    double seconds = 0, fps = 60;
    long long frames = 0;
    std::string script, dataDir, contentDir, platform = "other", now;
    std::uint64_t seed = 0;
    cli.add_flag("--headless", o.headless, "Run the frames without a window and print the log");
    auto* secondsOpt = cli.add_option("--seconds", seconds, "Stop after S seconds of frame time")
                           ->check(nonNegative("a number of seconds"));
    auto* framesOpt = cli.add_option("--frames", frames, "Stop after N frames")
                          ->check(CLI::Range(0LL, static_cast<long long>(kMaxRunFrames)));
    secondsOpt->excludes(framesOpt);
    auto* scriptOpt = cli.add_option("--script", script, "Run the scenario script FILE")->check(CLI::ExistingFile);
    auto* dataOpt = cli.add_option("--data-dir", dataDir, "Folder of the stored settings (settings.db)");
    auto* contentOpt = cli.add_option("--content", contentDir,
                                      "Read scenes and templates from DIR instead of the content built into the game")
                           ->check(CLI::ExistingDirectory);
    cli.add_option("--platform", platform, "Platform to behave as: android, ios or other")
        ->check(CLI::IsMember({"android", "ios", "other"}));
    auto* nowOpt = cli.add_option("--now", now, "Local clock at start, YYYY-MM-DDTHH:MM:SS")
                       ->check([](const std::string& text) -> std::string {
                           return engine::DateTime::parse(text) ? "" : "expected YYYY-MM-DDTHH:MM:SS, got " + text;
                       });
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random generator")->check(nonNegative("a seed number"));
    cli.add_option("--fps", fps, "Frames per second of game time when headless")->check(CLI::Range(1.0, 1000.0));

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        result.status = ParseResult::Status::Help;
        result.message = cli.help();
        return result;
    } catch (const CLI::ParseError& e) {
        result.status = ParseResult::Status::UsageError;
        result.message = e.what();
        return result;
    }
    // CLI11's number checks let NaN through.
    if ((*secondsOpt && std::isnan(seconds)) || std::isnan(fps)) {
        result.status = ParseResult::Status::UsageError;
        result.message = std::string(std::isnan(fps) ? "--fps" : "--seconds") + ": not a number";
        return result;
    }
    if (*secondsOpt && seconds * fps > kMaxRunFrames) {
        result.status = ParseResult::Status::UsageError;
        result.message = "--seconds: " + std::to_string(seconds) + " is longer than a run can be";
        return result;
    }
    if (*secondsOpt) o.seconds = seconds;
    if (*framesOpt) o.frames = frames;
    if (*scriptOpt) o.script = script;
    if (*dataOpt) o.dataDir = dataDir;
    if (*contentOpt) o.contentDir = contentDir;
    if (*nowOpt) o.now = engine::DateTime::parse(now);
    if (*seedOpt) {
        o.seed = seed;
        o.seeded = true;
    }
    engine::Application::parsePlatform(platform, o.platform);
    o.fps = fps;
    return result;
}

std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/vantoro";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/vantoro";
    return ".vantoro";
}

}  // namespace app
