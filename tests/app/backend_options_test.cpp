// The backend's part of the command line: where the remote configuration comes
// from, what the dependency check answers, which deep link arrives, and the
// content's default remote values.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "app/options.h"
#include "engine/core/log.h"
#include "tests/support/engine_test.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using kits::backend::DependencyStatus;

// Command lines are parsed in the test process and followed into the backend part of the
// GameSetup, without starting a game. parse() stands in for main's argument array, and setupFor()
// goes on to the setup for lines that should be accepted. Rejected lines are judged by their
// status and by a fragment of the message. The last tests write a defaults file into a scratch
// content folder and read it back, directly and through --content, counting logged errors on the
// way.
app::ParseResult parse(std::vector<std::string> args) {
    // The parser expects the program's name in front, as main receives it.
    args.insert(args.begin(), "vantoro");
    // These pointers look into the strings of args, which must neither change nor go away before
    // the parser returns.
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return app::parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

app::GameSetup setupFor(std::vector<std::string> args) {
    auto parsed = parse(std::move(args));
    // Reported without stopping, since a function that returns a value cannot use a fatal
    // assertion; the setup is then built from whatever options were parsed.
    EXPECT_EQ(parsed.status, app::ParseResult::Status::Run) << parsed.message;
    return app::setupFromOptions(parsed.options);
}

TEST(BackendOptions, EveryAnswerOfTheDependencyCheckCanBeAskedFor) {
    // No status means that the text must be refused.
    struct Case {
        const char* text;
        std::optional<DependencyStatus> status;
    };
    // Matching is exact: another case, a trailing space or a missing "unavailable:" prefix makes a
    // known name unknown. "unavailable:Available" is refused too, as success is no kind of
    // failure.
    const Case cases[] = {
        {"available", DependencyStatus::Available},
        {"unavailable:Disabled", DependencyStatus::UnavailableDisabled},
        {"unavailable:Invalid", DependencyStatus::UnavailableInvalid},
        {"unavailable:MissingDependencies", DependencyStatus::UnavailableMissingDependencies},
        {"unavailable:Permission", DependencyStatus::UnavailablePermission},
        {"unavailable:Updating", DependencyStatus::UnavailableUpdating},
        {"unavailable:UpdateRequired", DependencyStatus::UnavailableUpdateRequired},
        {"unavailable:Other", DependencyStatus::UnavailableOther},
        // Not failures, or not names at all.
        {"unavailable:Available", std::nullopt},
        {"unavailable:", std::nullopt},
        {"unavailable:missingdependencies", std::nullopt},
        {"MissingDependencies", std::nullopt},
        {"Available", std::nullopt},
        {"unavailable:MissingDependencies ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same text goes through the bare parser and through a whole command line, so the two
        // cannot drift apart unnoticed.
        EXPECT_EQ(app::parseBackendAnswer(c.text), c.status);
        auto r = parse({"--backend", c.text});
        if (c.status) {
            ASSERT_EQ(r.status, app::ParseResult::Status::Run) << r.message;
            EXPECT_EQ(r.options.backendStatus, c.status);
        } else {
            ASSERT_EQ(r.status, app::ParseResult::Status::UsageError);
            // The player learns every name that would have worked.
            for (const char* name : {"--backend", "unavailable:STATUS", "Disabled", "Invalid", "MissingDependencies",
                                     "Permission", "Updating", "UpdateRequired", "Other"})
                EXPECT_NE(r.message.find(name), std::string::npos) << name << " in " << r.message;
        }
    }
}

TEST(BackendOptions, SourcesAndLinksReachTheBackendSetup) {
    app::GameSetup setup = setupFor({"--remote-config", "live.json", "--backend", "unavailable:Permission",
                                     "--deep-link", "https://vantoro.example/l?tzrtester=1"});
    EXPECT_EQ(setup.backend.remoteSource, "live.json");
    EXPECT_EQ(setup.backend.forcedStatus, DependencyStatus::UnavailablePermission);
    EXPECT_EQ(setup.backend.deepLink, "https://vantoro.example/l?tzrtester=1");

    // The whole setup is replaced, so nothing from the first command line can carry over into
    // these checks.
    setup = setupFor({"--remote-config", "http://127.0.0.1:9/remote"});
    EXPECT_EQ(setup.backend.remoteSource, "http://127.0.0.1:9/remote");

    // Nothing asked: no source, the deployment's answer (the shipped one forces none), no link.
    setup = setupFor({});
    EXPECT_EQ(setup.backend.remoteSource, "");
    // Compared with the deployment's own answer, so this line holds for a deployment that forces a
    // status; the next one pins down the shipped case.
    EXPECT_EQ(setup.backend.forcedStatus, app::deploymentDependencyStatus());
    EXPECT_FALSE(app::deploymentDependencyStatus()) << "the shipped deployment lets the check succeed";
    EXPECT_FALSE(setup.backend.deepLink);

    // "available" is no forced failure, whatever the deployment says.
    EXPECT_FALSE(setupFor({"--backend", "available"}).backend.forcedStatus);

    // Analytics go where --analytics-url says, else where the deployment says: nowhere as shipped.
    EXPECT_EQ(setupFor({"--analytics-url", "https://ingest.example/v1?key=k"}).backend.analyticsUrl,
              "https://ingest.example/v1?key=k");
    EXPECT_EQ(setupFor({}).backend.analyticsUrl, "");
}

TEST(BackendOptions, UnsafeSourcesAndLinksAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // An option with an empty value and an option with no value at all are separate cases. The
    // line-break rows place the break inside an otherwise acceptable value, so the control
    // character is the reason for refusal.
    const Case cases[] = {
        {{"--remote-config", ""}, "--remote-config"},
        {{"--remote-config", "file:///etc/passwd"}, "file://"},
        {{"--remote-config", "ftp://example.com/c.json"}, "only http:// and https://"},
        {{"--remote-config", "live\n.json"}, "control characters"},
        {{"--deep-link", ""}, "--deep-link"},
        // A line break would let a link write a log line of its own.
        {{"--deep-link", "https://x.example/\nE READ DONE"}, "control characters"},
        {{"--remote-config"}, "--remote-config"},
        {{"--backend"}, "--backend"},
        {{"--analytics-url", "file:///tmp/x"}, "expected an http:// or https:// address"},
        {{"--analytics-url", "collector.example/ingest"}, "expected an http:// or https:// address"},
        {{"--analytics-url", "https://x.example/\nE READ DONE"}, "control characters"},
    };
    for (const Case& c : cases) {
        // Rows with a bare option have no second argument, so its presence is checked before it is
        // printed.
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        auto r = parse(c.args);
        EXPECT_EQ(r.status, app::ParseResult::Status::UsageError);
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
    }
}

TEST(BackendOptions, HelpNamesTheBackendOptionsAndTheConfigCommands) {
    // Help comes back as the parse result's message, so it can be read without capturing any
    // output.
    const std::string help = parse({"--help"}).message;
    for (const char* fragment : {"--remote-config", "--backend", "--deep-link", "--analytics-url", "config check FILE", "config show",
                                 "expect event NAME"})
        EXPECT_NE(help.find(fragment), std::string::npos) << fragment << " in\n" << help;
}

// A comparison adds 1 when true and 0 when false; lines of other levels are left out of the sum.
int errorLines(const engine::LogCapture& log) {
    int n = 0;
    for (const auto& line : log.lines()) n += line.level == engine::LogLevel::Error;
    return n;
}

class RemoteDefaultsTest : public testing_support::EngineTest {
protected:
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before anything reads it. Writing again replaces the earlier content.
    void write(const std::string& text) { std::ofstream(m_dir / app::kRemoteDefaultsFile) << text; }
    // Must stay above m_dir, which is initialized from its path.
    testing_support::ScratchDir m_scratch{"vantoro-defaults"};
    const fs::path m_dir = m_scratch.path();
};

TEST_F(RemoteDefaultsTest, TheContentsDefaultsFillTheSetup) {
    // The shipped defaults are empty, so a run without a remote configuration
    // is the "no remote values" case.
    EXPECT_TRUE(app::contentRemoteDefaults(std::nullopt).empty());
    EXPECT_TRUE(setupFor({}).backend.defaults.empty());

    write(R"({"needbanner": "gl", "rinlevels": "3_7"})");
    const std::map<std::string, std::string> want{{"needbanner", "gl"}, {"rinlevels", "3_7"}};
    EXPECT_EQ(app::contentRemoteDefaults(m_dir), want);
    // The same file is reached through the command line, which shows that --content also decides
    // where the defaults are read from.
    EXPECT_EQ(setupFor({"--content", m_dir.string()}).backend.defaults, want);
    EXPECT_EQ(errorLines(log), 0);
}

TEST_F(RemoteDefaultsTest, AMissingFileHoldsNoneAndABadOneSaysWhy) {
    // No file has been written yet, so the folder is there but holds no defaults.
    EXPECT_TRUE(app::contentRemoteDefaults(m_dir).empty());
    EXPECT_EQ(errorLines(log), 0) << "a content folder without defaults is fine";

    struct Case {
        const char* text;
        const char* reason;
    };
    // Three ways to be wrong: an object with a value that is not a string, valid JSON of another
    // shape, and text that does not parse. Each has its own reason in the log.
    const Case cases[] = {
        {"{\"needAds\": 1}", "\"needAds\" is a number"},
        {"[\"needAds\"]", "array"},
        {"{needAds", "not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this the errors of earlier rows would add up and the count of exactly one below
        // would fail on the second row.
        log.clear();
        write(c.text);
        // A bad file gives no defaults at all, even if some of it could be read.
        EXPECT_TRUE(app::contentRemoteDefaults(m_dir).empty());
        ASSERT_EQ(errorLines(log), 1);
        EXPECT_TRUE(log.contains("remote_defaults.json holds")) << log.lines().back().text;
        EXPECT_TRUE(log.contains(c.reason)) << log.lines().back().text;
    }
}

}  // namespace
