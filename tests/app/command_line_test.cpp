/*
 * Checks how command-line arguments become a ParseResult, which carries a status, a message and
 * the parsed options. The tests pass their arguments as strings to parse(), which adds the program
 * name and calls the real parser. Accepted cases go on to read the option fields, refused ones
 * search the message for the words a user needs, and help cases search it for option names and
 * script commands. Two tests also reach past the parser, to the scenario help table and to the
 * script and screenshot checks, so that rules stated in several places cannot drift apart.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/scenario.h"
#include "app/screenshot.h"

namespace app {
// GoogleTest finds this printer by argument-dependent lookup, so it has to live in namespace app
// beside ParseResult. Whatever is neither Run nor Help prints as UsageError, so a new status needs
// its own branch here.
void PrintTo(ParseResult::Status s, std::ostream* os) {
    *os << (s == ParseResult::Status::Run ? "Run" : s == ParseResult::Status::Help ? "Help" : "UsageError");
}
}  // namespace app

namespace {

using Status = app::ParseResult::Status;

// Takes the arguments by value because it puts a program name in front: parse({"--fps", "30"})
// reaches the parser with a count of 3.
app::ParseResult parse(std::vector<std::string> args) {
    args.insert(args.begin(), "vantoro");
    // These pointers borrow the strings in args, so they are collected after the insert, which may
    // move the strings. The array has no closing null pointer; its end is known only by the count.
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return app::parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

std::string joined(const std::vector<std::string>& args) {
    std::string s;
    // The space depends on the text so far, so the first argument gets none: {"--seed", "7"}
    // becomes "--seed 7".
    for (const auto& a : args) s += (s.empty() ? "" : " ") + a;
    return s;
}

TEST(CommandLine, NoOptionsGiveTheDefaults) {
    auto r = parse({});
    ASSERT_EQ(r.status, Status::Run) << r.message;
    const app::Options& o = r.options;
    EXPECT_FALSE(o.headless);
    // The optional fields test false while unset, which keeps "not given" apart from a given zero:
    // --seconds 0 in the next test must read as 0.0.
    EXPECT_FALSE(o.seconds);
    EXPECT_FALSE(o.frames);
    EXPECT_FALSE(o.script);
    EXPECT_FALSE(o.dataDir);
    EXPECT_FALSE(o.now);
    EXPECT_FALSE(o.seeded);
    EXPECT_EQ(o.platform, engine::RuntimePlatform::Other);
    EXPECT_DOUBLE_EQ(o.fps, 60);
}

TEST(CommandLine, ValidOptionsReachTheirFields) {
    struct Case {
        std::vector<std::string> args;
        // A plain function pointer, so the lambdas in the table cannot capture anything; what they
        // check has to arrive through the options parameter.
        void (*check)(const app::Options&);
    };
    // The --script and --content cases need paths that exist, since the usage-error test below
    // expects missing ones to be refused. The --seconds and --frames cases also check that setting
    // one leaves the other unset.
    const Case cases[] = {
        {{"--headless"}, [](const app::Options& o) { EXPECT_TRUE(o.headless); }},
        {{"--seconds", "2.5"}, [](const app::Options& o) { EXPECT_EQ(o.seconds, 2.5); EXPECT_FALSE(o.frames); }},
        {{"--seconds", "0"}, [](const app::Options& o) { EXPECT_EQ(o.seconds, 0.0); }},
        {{"--frames", "120"}, [](const app::Options& o) { EXPECT_EQ(o.frames, 120); EXPECT_FALSE(o.seconds); }},
        {{"--script", VANTORO_BINARY}, [](const app::Options& o) { EXPECT_EQ(o.script, VANTORO_BINARY); }},
        {{"--data-dir", "/tmp/some where"}, [](const app::Options& o) { EXPECT_EQ(o.dataDir, "/tmp/some where"); }},
        {{"--platform", "android"},
         [](const app::Options& o) { EXPECT_EQ(o.platform, engine::RuntimePlatform::Android); }},
        {{"--platform", "ios"},
         [](const app::Options& o) { EXPECT_EQ(o.platform, engine::RuntimePlatform::IPhonePlayer); }},
        {{"--platform", "other"}, [](const app::Options& o) { EXPECT_EQ(o.platform, engine::RuntimePlatform::Other); }},
        // A leap day and the last second of a day are valid.
        {{"--now", "2024-02-29T23:59:59"},
         [](const app::Options& o) {
             // ASSERT leaves only this lambda, but that is enough to keep the next line from
             // dereferencing an empty value.
             ASSERT_TRUE(o.now);
             EXPECT_EQ(o.now->toString(), "2024-02-29T23:59:59");
         }},
        {{"--seed", "7"}, [](const app::Options& o) { EXPECT_TRUE(o.seeded); EXPECT_EQ(o.seed, 7u); }},
        // Seed 0 is a real seed, not "no seed".
        {{"--seed", "0"}, [](const app::Options& o) { EXPECT_TRUE(o.seeded); EXPECT_EQ(o.seed, 0u); }},
        {{"--seed", "18446744073709551615"},
         [](const app::Options& o) { EXPECT_EQ(o.seed, 18446744073709551615u) << "the largest 64-bit seed"; }},
        {{"--content", "/tmp"}, [](const app::Options& o) { EXPECT_EQ(o.contentDir, "/tmp"); }},
        {{"--fps", "30"}, [](const app::Options& o) { EXPECT_DOUBLE_EQ(o.fps, 30); }},
        {{"--fps", "1"}, [](const app::Options& o) { EXPECT_DOUBLE_EQ(o.fps, 1); }},
        {{"--headless", "--frames", "5", "--platform", "ios", "--seed", "3", "--fps", "120"},
         [](const app::Options& o) {
             // Five options in one call, to show that none swallows or resets the value of
             // another.
             EXPECT_TRUE(o.headless);
             EXPECT_EQ(o.frames, 5);
             EXPECT_EQ(o.platform, engine::RuntimePlatform::IPhonePlayer);
             EXPECT_EQ(o.seed, 3u);
             EXPECT_DOUBLE_EQ(o.fps, 120);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        auto r = parse(c.args);
        // A refused case ends the whole test here, because its fields would say nothing useful;
        // the trace above names the arguments at fault.
        ASSERT_EQ(r.status, Status::Run) << r.message;
        EXPECT_TRUE(r.message.empty()) << r.message;
        c.check(r.options);
    }
}

TEST(CommandLine, HelpListsTheOptions) {
    for (const char* flag : {"--help", "-h"}) {
        SCOPED_TRACE(flag);
        auto r = parse({flag});
        ASSERT_EQ(r.status, Status::Help);
        // The help text travels in the same message field that holds the reason after a usage
        // error.
        for (const char* option : {"--headless", "--seconds", "--frames", "--script", "--data-dir", "--content",
                                   "--platform", "--now", "--seed", "--fps"})
            EXPECT_NE(r.message.find(option), std::string::npos) << option;
    }
}

// What a newcomer needs from --help alone: what a plain run does, the
// defaults, the exit codes, the script commands and the key names.
TEST(CommandLine, HelpSaysWhatARunDoesAndHowToScriptIt) {
    const std::string help = parse({"--help"}).message;
    EXPECT_EQ(help.find("opens in a window"), std::string::npos) << "no window opens yet:\n" << help;
    // Fragments are matched letter for letter, spacing included, so rewording the help means
    // changing this list. The defaults named here, 60 fps and platform other, are the ones the
    // first test reads from the options.
    for (const char* fragment :
         {"runs headless", "10 s of game time at 60 fps", "~/.local/share/vantoro", "--platform other",
          "Exit codes: 0", "1 a failed expect", "2 a usage error", "wait S", "frames COUNT", "tap NAME", "call NAME",
          "key NAME", "hold NAME S", "clock +H", "store set KEY", "dump store", "dump scene", "expect log TEXT",
          "expect nostore KEY", "expect active NAME", "expect scene NAME", "expect timescale NUMBER", "quit",
          "Key names: A-Z, 0-9, escape", "space", "return", "up", "shift"})
        EXPECT_NE(help.find(fragment), std::string::npos) << fragment << " in\n" << help;
}

// The help lists every command the driver takes: it is made from the same
// table, so ads, scroll, screen, dump object and every expect are there.
TEST(CommandLine, HelpListsEveryScriptCommandTheDriverTakes) {
    const std::string help = parse({"--help"}).message;
    const auto lines = app::scenarioHelpLines();
    // The floor keeps the loop below from passing on an empty or badly shortened table.
    ASSERT_GE(lines.size(), 30u);
    for (const std::string& line : lines) EXPECT_NE(help.find(line), std::string::npos) << line;
    // A command dropped from the table would vanish from the lines and the help alike, and the
    // loop above would not notice. These names are therefore spelled out by hand.
    for (const char* command : {"ads A banner", "expect banner", "expect field", "expect count", "expect near",
                                "expect text", "scroll NAME", "screen WIDTH", "dump object"})
        EXPECT_NE(help.find(command), std::string::npos) << command;
}

// Every fragment must appear in the reason, so the player can tell what to fix.
struct UsageCase {
    std::vector<std::string> args;
    std::vector<std::string> reasonNames;
};

// Uses EXPECT throughout, so one wrong case does not hide the ones after it.
void expectUsageErrors(const std::vector<UsageCase>& cases) {
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(joined(c.args));
        auto r = parse(c.args);
        EXPECT_EQ(r.status, Status::UsageError);
        for (const auto& fragment : c.reasonNames)
            EXPECT_NE(r.message.find(fragment), std::string::npos) << "reason: " << r.message;
    }
}

TEST(CommandLine, BadOptionsAreUsageErrorsWithTheReason) {
    // Several cases sit just past an accepted edge. 18446744073709551616 is one more than the
    // largest accepted seed, 24:00:00 follows the valid 23:59:59, and 2025 has no leap day while
    // 2024 has. --seconds and --frames are refused together even where they agree, as 1 second and
    // 60 frames do at 60 fps.
    expectUsageErrors({
        {{"--bogus"}, {"--bogus"}},
        {{"stray"}, {"stray"}},
        {{"--now", "2026-13-01T00:00:00"}, {"--now", "2026-13-01T00:00:00"}},
        {{"--now", "2026-02-30T10:00:00"}, {"--now", "2026-02-30T10:00:00"}},
        {{"--now", "2025-02-29T10:00:00"}, {"--now", "2025-02-29T10:00:00"}},
        {{"--now", "2026-02-28T24:00:00"}, {"--now", "2026-02-28T24:00:00"}},
        {{"--now", "2026-02-28 10:00:00"}, {"--now"}},
        {{"--now", "yesterday"}, {"--now", "yesterday"}},
        {{"--now"}, {"--now"}},
        {{"--fps", "0"}, {"--fps", "0"}},
        {{"--fps", "-30"}, {"--fps", "-30"}},
        {{"--platform", "windows"}, {"--platform", "windows"}},
        {{"--seconds", "-1"}, {"--seconds", "-1"}},
        {{"--seconds", "1", "--frames", "60"}, {"--seconds", "--frames"}},
        {{"--frames", "1.5"}, {"--frames", "1.5"}},
        {{"--frames", "-3"}, {"--frames", "-3"}},
        {{"--seed", "x"}, {"--seed", "x"}},
        {{"--script", "/nonexistent/vantoro/script.txt"}, {"--script", "/nonexistent/vantoro/script.txt"}},
        // An empty folder name would quietly keep the settings in memory only.
        {{"--data-dir", ""}, {"--data-dir", "empty"}},
        {{"--content", "/nonexistent/vantoro/content"}, {"--content"}},
        {{"--seed", "18446744073709551616"}, {"--seed", "18446744073709551616", "64 bits"}},
        {{"--seed", "99999999999999999999999"}, {"--seed", "64 bits"}},
        {{"--seed", "-1"}, {"--seed", "-1"}},
        {{"--seed", "1e3"}, {"--seed", "1e3"}},
        {{"--seed", ""}, {"--seed"}},
        // One number syntax for every option: --seed refuses 0x10, so do the others.
        {{"--frames", "0x10"}, {"--frames", "0x10", "decimal"}},
        {{"--frames", "1e3"}, {"--frames", "1e3"}},
        {{"--fps", "0x3c"}, {"--fps", "0x3c", "decimal"}},
        {{"--seconds", "0x1p3"}, {"--seconds", "0x1p3", "decimal"}},
        {{"--stats-every", "0x1"}, {"--stats-every", "0x1"}},
        {{"--screenshot", "x.png", "--window", "16384x16384"}, {"--screenshot", "16384x16384", "at most 4096 pixels a side"}},
    });
    // Decimals in every form a person writes them still read.
    EXPECT_EQ(parse({"--frames", "+16"}).options.frames, 16);
    // The exponent is applied: 2.5e1 is 2.5 times 10, so 25, and .5e2 is 50. Only the fractional
    // options take one; --frames 1e3 is refused above.
    EXPECT_DOUBLE_EQ(*parse({"--seconds", "2.5e1"}).options.seconds, 25.0);
    EXPECT_DOUBLE_EQ(parse({"--fps", ".5e2"}).options.fps, 50.0);
}

// A picture's name is checked in three places (the option, the script's
// command, the writer's own check); they agree, in any case of the ending.
TEST(CommandLine, PictureNamesAreTheSameRuleOnTheCommandLineInScriptsAndForTheWriter) {
    // The refused names each miss the rule differently: another ending, no ending, nothing before
    // the ending, a slash after it, or a letter too many.
    const struct {
        const char* name;
        bool png;
    } cases[] = {
        {"shot.png", true}, {"shot.PNG", true}, {"shot.Png", true}, {"shot.jpg", false},
        {"shot", false},    {".png", false},    {"shot.png/", false}, {"shot.pngx", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::isPngFileName(c.name), c.png);
        EXPECT_EQ(parse({"--screenshot", c.name}).status == Status::Run, c.png);
        // The script parser reports through its error text, so an empty error means the name was
        // accepted.
        EXPECT_EQ(app::parseScript(std::string("screenshot ") + c.name + "\n").error.empty(), c.png);
        if (c.png) EXPECT_FALSE(app::screenshotPathProblem(c.name));
    }
    // The sound file's ending may be in capitals too. The two names after it end correctly but
    // hold a control character, which the option and the writer's check both refuse.
    EXPECT_EQ(parse({"--audio-out", "run.WAV"}).status, Status::Run);
    EXPECT_EQ(parse({"--screenshot", "shot\x7f.png"}).status, Status::UsageError);
    EXPECT_TRUE(app::screenshotPathProblem("shot\x01.png"));
}

// NaN slips through a plain range check (every comparison with it is false)
// and would poison the clock; a run too long to count in frames has no
// defined frame count at all.
TEST(CommandLine, NumbersTheFrameLoopCannotUseAreUsageErrors) {
    // 1e300 is an ordinary finite number, but at 60 fps it asks for 6e301 frames, far beyond what
    // a 64-bit counter can hold.
    expectUsageErrors({
        {{"--fps", "nan"}, {"--fps"}},
        {{"--seconds", "nan"}, {"--seconds", "not a number"}},
        {{"--seconds", "1e300"}, {"--seconds"}},
        {{"--seconds", "inf"}, {"--seconds"}},
    });
    EXPECT_EQ(parse({"--seconds", "nan"}).message.find("below 0"), std::string::npos) << "NaN is not below 0";
}

}  // namespace
