/*
 * Turns the command line into an Options value, a help text or a usage error, and picks the data
 * folder when none is named. parseCommandLine binds each option that takes a value to a local
 * variable, and small validators refuse bad text before CLI11 converts it. After the parse, values
 * that depend on one another are checked together. Then the locals of the options that were given
 * are copied over, so an empty optional tells the caller that nothing was asked for. The parsers
 * for window sizes and backend answers serve both the validators and the later conversion, so the
 * two steps accept the same texts.
 */
#include "app/options.h"

#include <pwd.h>
#include <unistd.h>

#include "app/scenario.h"
#include "app/screenshot.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/core/text.h"
#include "engine/device/input.h"

namespace app {

namespace {
// A year at 1000 fps: longer runs are typos, and their frame counts would overflow.
constexpr double kMaxRunFrames = 31'536'000'000.0;

// CLI11's own range checks print the limits in full (DBL_MAX has 309 digits),
// and its number checks let NaN through.
CLI::Validator nonNegative(const char* what) {
    // CLI11 takes an empty result as accepted and any other text as the error to show; the
    // validators below rest on the same rule. `what` is captured as a bare pointer, so it has to
    // outlive the parser, as a string literal does.
    return CLI::Validator(
        [what](std::string& text) -> std::string {
            // Read as strtod reads it; a text it cannot read whole, or only out of range, is refused.
            errno = 0;
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            // `end` marks where reading stopped: "12s" stops after two of its three characters and
            // is refused, and so is 1e999, which sets ERANGE. errno is cleared before the call
            // because strtod leaves an old value standing when it succeeds.
            if (end == text.c_str() || end != text.c_str() + text.size() || errno == ERANGE)
                return "'" + text + "' is not " + what;
            // NaN has to be asked about before the sign: `v < 0` is false for it, so it would pass
            // as a valid amount.
            if (std::isnan(v)) return "'" + text + "' is not a number: expected " + what;
            if (v < 0) return "'" + text + "' is below 0: expected " + what;
            return {};
        },
        what);
}

// Decimal digits that fit in 64 bits; CLI11 would wrap or saturate larger ones.
CLI::Validator seedNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::uint64_t v = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // from_chars skips no blanks and takes no plus sign, and no minus for an unsigned
            // type. On overflow it still moves `end` past all the digits, so 99999999999999999999
            // gets by this test and is reported below as too large, while the same digits followed
            // by an x are turned away here.
            if (text.empty() || end != text.data() + text.size() || ec == std::errc::invalid_argument)
                return "'" + text + "' is not a seed: expected a whole number from 0 to 18446744073709551615";
            if (ec == std::errc::result_out_of_range)
                return "'" + text + "' does not fit in 64 bits: a seed is at most 18446744073709551615";
            return {};
        },
        "0..2^64-1");
}

// One syntax for every number on the command line, as for --seed: plain
// decimal. The parser underneath would also take 0x10 (16) or 0b11.
CLI::Validator decimal(bool whole) {
    // Walks the text once with the index i and accepts it when i lands exactly on the end. 2.5e-3
    // passes as digit, point, digit, e, sign, digit. With `whole` set neither point nor exponent
    // is looked for, so 2.5 stops at the point and is refused.
    return CLI::Validator(
        [whole](std::string& text) -> std::string {
            std::size_t i = 0;
            auto digits = [&] {
                // Moves i past a run of digits and returns its length; 0 means that none stood
                // there.
                std::size_t from = i;
                while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
                return i - from;
            };
            if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
            std::size_t count = digits();
            if (!whole && i < text.size() && text[i] == '.') {
                ++i;
                // Digits on both sides of the point are counted together, so "5." and ".5" pass
                // with one digit each, while a lone point or sign has none and fails.
                count += digits();
            }
            bool ok = count > 0;
            if (ok && !whole && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
                ++i;
                if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
                // An exponent needs a digit of its own: 1e and 1e+ are refused.
                ok = digits() > 0;
            }
            if (ok && i == text.size()) return {};
            return "'" + text + "' is not a number in decimal" + (whole ? std::string(": expected a whole number such as 600") : std::string(": expected a number such as 2.5"));
        },
        "");
}

// "nan" goes on to the check that names it; every other text is decimal.
CLI::Validator decimalOrNan() {
    CLI::Validator plain = decimal(false);
    return CLI::Validator(
        [plain](std::string& text) -> std::string {
            // Just these three spellings go through; inf or -nan reach the decimal check and are
            // refused there.
            if (text == "nan" || text == "NaN" || text == "NAN") return {};
            // A CLI11 validator may rewrite the text it is handed, so the inner one works on a
            // copy and the option's own text stays as typed.
            std::string copy = text;
            return plain(copy);
        },
        "");
}

CLI::Validator nonEmpty(const char* what) {
    // Emptiness is the one thing tested: a path that does not exist passes.
    return CLI::Validator(
        [what](std::string& text) -> std::string { return text.empty() ? std::string("expected ") + what + ", got an empty path" : ""; },
        "");
}

CLI::Validator remoteSource() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (text.empty()) return "expected a file or an http(s) address, got nothing";
            // Tested ahead of the scheme, so the message below, which quotes part of the text,
            // cannot carry control characters.
            if (engine::hasAsciiControl(text)) return "a file or address may not hold control characters";
            auto scheme = text.find("://");
            if (scheme != std::string::npos && !text.starts_with("http://") && !text.starts_with("https://"))
                return "'" + text.substr(0, scheme) + "://' addresses are not fetched: only http:// and https://";
            return {};
        },
        "FILE|URL");
}

CLI::Validator uploadUrl() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (engine::hasAsciiControl(text)) return "an address may not hold control characters";
            // An upload target cannot be a file, so a plain path is refused, and so is the empty
            // text, which has neither prefix.
            if (!text.starts_with("http://") && !text.starts_with("https://"))
                return "expected an http:// or https:// address, got '" + text + "'";
            return {};
        },
        "URL");
}

CLI::Validator deepLinkText() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // No scheme is asked for: a link in any scheme passes as long as it is not empty and
            // holds no control characters.
            if (text.empty()) return "expected a link, got nothing";
            if (engine::hasAsciiControl(text)) return "a link may not hold control characters";
            return {};
        },
        "URL");
}

// A file name ending in `ext` (any case), e.g. ".png"; `shown` names it in --help.
CLI::Validator fileNameEnding(const std::string& ext, const std::string& shown) {
    // `ext` is captured by value. The callers pass literals, and the temporary strings made from
    // them are gone before the parser runs the check.
    return CLI::Validator(
        [ext](std::string& text) -> std::string {
            if (engine::hasAsciiControl(text)) return "a file name may not hold control characters";
            auto dot = text.rfind('.');
            // The text from its last point on is compared in lower case, so `ext` must be given in
            // lower case too. shot.PNG yields .png and matches; a.png/b yields .png/b and does
            // not. A bare ".png" fails the length test below, as there is no name before the
            // ending.
            const std::string found = dot == std::string::npos ? "" : engine::lowered(std::string_view(text).substr(dot));
            if (found != ext || text.size() <= ext.size() || text.back() == '/')
                return "'" + text + "' is not a " + ext + " file name";
            return {};
        },
        shown);
}

CLI::Validator wavPath() { return fileNameEnding(".wav", "FILE.wav"); }

CLI::Validator pngPath() { return fileNameEnding(".png", "FILE.png"); }

CLI::Validator windowSize() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // The parsed size is dropped here; parseCommandLine parses the same text again once
            // the whole command line has been accepted.
            return parseWindowSize(text) ? "" : "'" + text + "' is not a window size: expected WxH, e.g. 1280x720";
        },
        "WxH");
}

std::string failureNames() {
    std::string names;
    // Steps through the failures by their numeric values, both ends included. This relies on the
    // enumerators from UnavailableDisabled to UnavailableOther being consecutive; a failure
    // numbered outside them would be missing from the help and the error message.
    for (int s = static_cast<int>(kits::backend::DependencyStatus::UnavailableDisabled);
         s <= static_cast<int>(kits::backend::DependencyStatus::UnavailableOther); ++s)
        names += (names.empty() ? "" : ", ") +
                 std::string(kits::backend::statusName(static_cast<kits::backend::DependencyStatus>(s)));
    return names;
}

}  // namespace

std::optional<kits::backend::DependencyStatus> parseBackendAnswer(std::string_view text) {
    if (text == "available") return kits::backend::DependencyStatus::Available;
    constexpr std::string_view prefix = "unavailable:";
    if (!text.starts_with(prefix)) return std::nullopt;
    auto status = kits::backend::parseStatus(text.substr(prefix.size()));
    // An unknown name is refused, and so is the name of the available status, which would
    // contradict the prefix in front of it.
    if (!status || *status == kits::backend::DependencyStatus::Available) return std::nullopt;
    return status;
}

std::optional<std::pair<int, int>> parseWindowSize(std::string_view text) {
    // The first x splits the text. 1280x720 gives "1280" and "720"; 1280x720x2 gives "720x2" as
    // its second part, where the number ends before the text does, so it is refused below.
    auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    int sides[2] = {0, 0};
    std::string_view parts[2] = {text.substr(0, x), text.substr(x + 1)};
    for (int i = 0; i < 2; ++i) {
        auto [end, ec] = std::from_chars(parts[i].data(), parts[i].data() + parts[i].size(), sides[i]);
        // Each part has to be one whole number within 1 to 16384. The range test also catches what
        // from_chars reads without complaint: -5 is a valid int, and 0x10 splits into 0 and 10, so
        // its first side is too small.
        if (parts[i].empty() || ec != std::errc() || end != parts[i].data() + parts[i].size() || sides[i] < 1 ||
            sides[i] > 16384)
            return std::nullopt;
    }
    return std::make_pair(sides[0], sides[1]);
}

namespace {

CLI::Validator backendAnswer() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // Asks just whether an answer was recognised, not which one, so "available" passes as
            // well as the failures.
            if (parseBackendAnswer(text)) return {};
            return "'" + text + "' is not a backend answer: expected available or unavailable:STATUS, STATUS one of " +
                   failureNames();
        },
        "available|unavailable:STATUS");
}

std::string keyNames() {
    std::string names = "A-Z, 0-9";
    // Lists the keys numbered from Escape up to the one before A, and so depends on the order of
    // the KeyCode enumerators. Letters and digits are summed up in the opening text, and the two
    // modifier keys are added by hand after the loop.
    for (int k = static_cast<int>(engine::KeyCode::Escape); k < static_cast<int>(engine::KeyCode::A); ++k)
        names += ", " + engine::keyName(static_cast<engine::KeyCode>(k));
    for (auto key : {engine::KeyCode::LeftShift, engine::KeyCode::LeftControl}) names += ", " + engine::keyName(key);
    return names;
}

// From the driver's own command table, so the list cannot drift from what it takes.
std::string scriptCommands() {
    // Each line is indented by two spaces to sit under its heading in the footer.
    std::string out;
    for (const std::string& line : scenarioHelpLines()) out += "  " + line + "\n";
    return out;
}

std::string footer() {
    char defaults[160];
    // With kDefaultRunSeconds at 10 this gives "10 s of game time at 60 fps". The length follows
    // the constant, but the 60 is plain text and has to be changed along with the default of
    // --fps.
    std::snprintf(defaults, sizeof defaults, "%g s of game time at 60 fps", kDefaultRunSeconds);
    return std::string("\nWithout --headless vantoro plays in a window, which needs a display: without one it says so\n"
                       "and exits 2 (then --headless runs headless and prints the log, or use xvfb-run).\n"
                       "In the window escape is the back key; mouse clicks press buttons and drag the on-screen stick;\n"
                       "in a mission W A S D move, left control or the left button fires, R reloads, 1-5 use the\n"
                       "hero's powers, the right button held (or F2: capture the cursor) looks;\n"
                       "F1 or ` shows the developer overlay (frame times, objects and fields, live settings, stored keys, log).\n"
                       "A run without --script, --seconds or --frames lasts ") + defaults +
           ".\n"
           "Defaults: --platform other, --now the machine's local time, --seed the compiled-in one,\n"
           "  --data-dir $XDG_DATA_HOME/vantoro (else ~/.local/share/vantoro), --content the built-in content,\n"
           "  --remote-config none (the content's default remote values), --backend the deployment's answer\n"
           "  (available unless content/data/deployment.json forces one), --analytics-url the deployment's\n"
           "  (none: events wait in the data folder's queue and nothing is sent).\n"
           "\n"
           "Other commands (neither starts the game or touches the data folder):\n"
           "  vantoro config check FILE   run the remote-configuration walk on FILE and report it;\n"
           "                              exit 0 when the walk completes, 1 when it stops, 2 when FILE is unusable\n"
           "  vantoro config show         print the compiled-in live settings\n"
           "\n"
           "Exit codes: 0 done; 1 a failed expect, or an unusable data folder or settings.db;\n"
           "  2 a usage error or a malformed script.\n"
           "\n"
           "Script commands (one a line, # starts a comment):\n" + scriptCommands() +
           "Key names: " + keyNames() + " (letters in either case).\n";
}
}  // namespace

// A caller has to look at the status before the options: flags such as --headless write straight
// into them while parsing, so after help or a usage error they may be partly filled.
ParseResult parseCommandLine(int argc, const char* const* argv) {
    ParseResult result;
    Options& o = result.options;
    CLI::App cli{"Vantoro: a third-person action game. Without --headless it plays in a window.",
                 "vantoro"};
    cli.set_help_flag("-h,--help", "Print this help and exit");
    cli.footer(footer());
    // CLI11 keeps references to these variables and writes to them during the parse, so they have
    // to live until it is over. Their initial values stand when an option is not given, which is
    // how --platform and --fps get their defaults.
    double seconds = 0, fps = 60;
    long long frames = 0;
    std::string script, dataDir, contentDir, platform = "other", now, seed, remoteConfig, backend, deepLink;
    std::string screenshot, window, traceWrites, audioOut;
    double statsEvery = 0;
    cli.add_flag("--headless", o.headless, "Run the frames without a window and print the log");
    cli.add_flag("--autoplay", o.autoplay, "Let the bot play the hero through the player's own inputs");
    // Checks run in the order they are added. The decimal form comes first and stops 0x10 and inf,
    // which strtod would read; then the range check refuses negative values and gives nan its own
    // message.
    auto* secondsOpt = cli.add_option("--seconds", seconds, "Stop after S seconds of frame time")
                           ->check(decimalOrNan())
                           ->check(nonNegative("a number of seconds"));
    auto* framesOpt = cli.add_option("--frames", frames, "Stop after N frames")
                          ->check(decimal(true))
                          ->check(CLI::Range(0LL, static_cast<long long>(kMaxRunFrames)));
    // Both options set the length of the run, so giving the two together is a usage error.
    secondsOpt->excludes(framesOpt);
    auto* scriptOpt = cli.add_option("--script", script, "Run the scenario script FILE")->check(CLI::ExistingFile);
    auto* dataOpt = cli.add_option("--data-dir", dataDir, "Folder of the stored settings (settings.db)")
                        ->check(nonEmpty("a folder"));
    auto* contentOpt = cli.add_option("--content", contentDir,
                                      "Read scenes and templates from DIR instead of the content built into the game")
                           ->check(CLI::ExistingDirectory);
    cli.add_option("--platform", platform, "Platform to behave as: android, ios or other (default other)")
        ->check(CLI::IsMember({"android", "ios", "other"}));
    auto* nowOpt = cli.add_option("--now", now, "Local clock at start, YYYY-MM-DDTHH:MM:SS")
                       ->check([](const std::string& text) -> std::string {
                           return engine::DateTime::parse(text) ? "" : "expected YYYY-MM-DDTHH:MM:SS, got " + text;
                       });
    // The seed is bound as text and becomes a number only after the parse, so CLI11's own
    // conversion, which would alter large values, is not involved.
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random generator, 0 to 18446744073709551615")
                        ->check(seedNumber());
    auto* remoteOpt = cli.add_option("--remote-config", remoteConfig,
                                     "Remote configuration: a JSON file or http(s) address of key -> text values")
                          ->check(remoteSource());
    auto* backendOpt = cli.add_option("--backend", backend,
                                      "The backend's dependency check answers available or unavailable:STATUS (" +
                                          failureNames() + ")")
                           ->check(backendAnswer());
    std::string analyticsUrl;
    auto* analyticsOpt = cli.add_option("--analytics-url", analyticsUrl,
                                        "Send the analytics events to URL in batches (gzip JSON lines, POST)")
                             ->check(uploadUrl());
    auto* linkOpt = cli.add_option("--deep-link", deepLink, "Deliver the deep link URL at start-up")
                        ->check(deepLinkText());
    auto* screenshotOpt = cli.add_option("--screenshot", screenshot,
                                         "Draw the last frame into FILE.png (offscreen when headless)")
                              ->check(pngPath());
    auto* audioOpt = cli.add_option("--audio-out", audioOut,
                                    "Headless: render the run's sound into FILE.wav (48 kHz stereo, the same for a seed)")
                         ->check(wavPath());
    auto* windowOpt = cli.add_option("--window", window, "Window size WxH (default 1280x720); headless: the screen size")
                          ->check(windowSize());
    cli.add_flag("--fullscreen", o.fullscreen, "Open the window full screen on the primary monitor");
    auto* traceOpt = cli.add_option("--trace-writes", traceWrites,
                                    "Append a JSON line to FILE for every settings write, once begun and once committed")
                         ->check(nonEmpty("a file"))
                         ->type_name("FILE");
    // This one uses the strict decimal check, so nan is refused at once and needs no test after
    // the parse. The lower limit keeps the interval above zero.
    auto* statsOpt = cli.add_option("--stats-every", statsEvery,
                                    "Headless: print the memory and the engine's object, component, timer and handle "
                                    "counts every S seconds of frame time")
                         ->check(decimal(false))
                         ->check(CLI::Range(0.001, 1e9))
                         ->type_name("S");
    cli.add_flag("--overlay", o.overlay,
                 "Show the developer overlay from the start (in the window F1 or ` toggles it); screenshots show it too");
    std::string quality;
    auto* qualityOpt = cli.add_option("--quality", quality,
                                      "Drawing quality low|medium|high, kept as the setting (default: the stored one, "
                                      "else picked from the window's first frames)")
                           ->check(CLI::IsMember({"low", "medium", "high"}));
    // nan gets through both checks here, since it compares as neither below 1 nor above 1000; the
    // test right after the parse catches it.
    cli.add_option("--fps", fps, "Frames per second of game time when headless, 1 to 1000 (default 60)")
        ->check(decimalOrNan())
        ->check(CLI::Range(1.0, 1000.0));

    try {
        // CLI11 reports help by an exception too, and CallForHelp derives from ParseError. Its
        // handler has to stand first, or a request for help would end as a usage error.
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
    // Has to come before the length check: with a NaN rate the product is NaN, the comparison is
    // false and a run of any length would pass.
    if (std::isnan(fps)) {
        result.status = ParseResult::Status::UsageError;
        result.message = "--fps: not a number";
        return result;
    }
    // The limit is on frames, so it needs both values and cannot be a validator of one option. At
    // 60 fps it allows 525600000 seconds, at 1000 fps 31536000. With --seconds 1e9 at 60 fps the
    // product is 60000000000, which is refused.
    if (*secondsOpt && seconds * fps > kMaxRunFrames) {
        result.status = ParseResult::Status::UsageError;
        result.message = "--seconds: " + std::to_string(seconds) + " is longer than a run can be";
        return result;
    }
    // An option converts to true when it was given on the command line. Testing that, not the
    // value, keeps --seconds 0 or --frames 0 apart from no limit at all.
    if (*secondsOpt) o.seconds = seconds;
    if (*framesOpt) o.frames = frames;
    if (*scriptOpt) o.script = script;
    if (*dataOpt) o.dataDir = dataDir;
    if (*contentOpt) o.contentDir = contentDir;
    if (*remoteOpt) o.remoteConfig = remoteConfig;
    if (*backendOpt) o.backendStatus = parseBackendAnswer(backend);
    if (*linkOpt) o.deepLink = deepLink;
    if (*analyticsOpt) o.analyticsUrl = analyticsUrl;
    if (*screenshotOpt) o.screenshot = screenshot;
    if (*audioOpt) o.audioOut = audioOut;
    if (*qualityOpt) o.quality = engine::parseQuality(quality);
    if (*windowOpt) {
        // Used without a test for nullopt, because the windowSize() check accepted this very text
        // through the same function. Loosening that check alone would make the two reads below
        // undefined.
        auto size = parseWindowSize(window);
        o.windowWidth = size->first;
        o.windowHeight = size->second;
        o.windowSizeGiven = true;
    }
    // Before anything is drawn: a 16384x16384 picture would be rendered (4 GB) only to be refused.
    if (o.screenshot && o.windowSizeGiven)
        if (auto problem = screenshotSizeProblem(o.windowWidth, o.windowHeight)) {
            result.status = ParseResult::Status::UsageError;
            result.message = "--screenshot with --window " + window + ": " + *problem;
            return result;
        }
    if (*traceOpt) o.traceWrites = traceWrites;
    if (*statsOpt) o.statsEvery = statsEvery;
    // The check on --now has already parsed this text once and refused what did not parse.
    if (*nowOpt) o.now = engine::DateTime::parse(now);
    if (*seedOpt) {
        // The result needs no look: seedNumber() let through only digits that fit 64 bits.
        // `seeded` is what tells a given --seed 0 from no seed.
        std::from_chars(seed.data(), seed.data() + seed.size(), o.seed);
        o.seeded = true;
    }
    // Runs for the default "other" as well. IsMember above leaves three possible names, so a new
    // platform has to be added to that list too.
    engine::Application::parsePlatform(platform, o.platform);
    o.fps = fps;
    return result;
}

std::string defaultDataDir() {
    // A variable that is set but empty counts as unset; otherwise the path would become /vantoro
    // at the root of the file system.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/vantoro";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/vantoro";
    // No HOME (a service, a bare `env -i`): the account's home from the password database.
    std::vector<char> buffer(16 * 1024);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // getpwuid_r returns 0 even when the user has no entry and then leaves `found` null, so both
    // are tested. pw_dir points into `buffer`, so the path is copied into a string before the
    // buffer goes away. An entry too large for the 16384 bytes makes the call fail and leads to
    // the fallback below.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return std::string(found->pw_dir) + "/.local/share/vantoro";
    // A relative path: the data then lands under whatever folder the process was started in.
    return ".vantoro";
}

}  // namespace app
