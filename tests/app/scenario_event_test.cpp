// `expect event NAME [PARAM=VALUE …]`: parsing, and what it finds in the
// analytics journal of a game run in-process.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/game.h"
#include "app/scenario.h"
#include "tests/support/engine_test.h"

namespace {

// The event name comes first in args and each parameter stays one NAME=VALUE text. Runs of spaces
// and tabs separate words, a value may be empty or hold further equals signs, but a parameter
// without a name is refused.
TEST(ScenarioEventParse, NameAndParametersOrAReason) {
    struct Case {
        const char* line;
        const char* error;  ///< empty: parses
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"expect event level_start", "", {"level_start"}},
        {"expect event level_start level=3", "", {"level_start", "level=3"}},
        {"expect event shown  a=1\tb=", "", {"shown", "a=1", "b="}},
        {"expect event x a=b=c", "", {"x", "a=b=c"}},
        {"expect event", "line 1: expected 'expect event NAME [PARAM=VALUE ...]'", {}},
        {"expect event level_start level", "line 1: 'level' is not PARAM=VALUE", {}},
        {"expect event level_start =3", "line 1: '=3' is not PARAM=VALUE", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        app::ParsedScript parsed = app::parseScript(std::string(c.line) + "\n");
        if (*c.error) {
            // Only the start of the message is compared, so the parser may add more after the
            // expected text; rfind from position 0 is a prefix test.
            EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
            continue;
        }
        ASSERT_EQ(parsed.error, "");
        ASSERT_EQ(parsed.commands.size(), 1u);
        EXPECT_EQ(parsed.commands[0].kind, app::Command::Kind::ExpectEvent);
        EXPECT_EQ(parsed.commands[0].args, c.args);
    }
}

// Runs the script on a game of its own between two resets of process-wide state. The result is
// declared outside the inner scope so that it outlives the game; what the driver writes to its
// stream is dropped.
app::ScenarioResult runOnFreshGame(const std::string& source) {
    testing_support::resetProcessState();
    app::ParsedScript parsed = app::parseScript(source);
    EXPECT_EQ(parsed.error, "") << source;
    std::ostringstream out;
    app::ScenarioResult result;
    {
        app::Game game(app::GameSetup{});
        EXPECT_TRUE(game.ok()) << game.error();
        app::ScenarioDriver driver(game, out);
        result = driver.run(parsed.commands);
    }
    testing_support::resetProcessState();
    return result;
}

// The backend is ready 0.5 s in; a level event then reaches the journal.
constexpr const char* kStarted = "wait 0.5\ncall AdController fireLStarted\n";

// Without a parameter the name alone is enough; with one, its value must match too, and the
// started level is 0.
TEST(ScenarioEvent, PassesOnASentEventWithItsParameters) {
    for (const char* expectation : {"expect event level_start", "expect event level_start level=0"}) {
        SCOPED_TRACE(expectation);
        auto r = runOnFreshGame(std::string(kStarted) + expectation + "\n");
        EXPECT_EQ(r.status, app::ScenarioResult::Status::Completed) << r.failure;
    }
}

TEST(ScenarioEvent, FailuresSayWhatWasSent) {
    struct Case {
        std::string script;
        const char* failure;
    };
    const Case cases[] = {
        {"expect event level_start\n", "line 1: expect event level_start: no analytics event was sent"},
        {std::string(kStarted) + "expect event level_start level=3\n",
         "line 3: expect event level_start level=3: found level_start level=0"},
        {std::string(kStarted) + "expect event level_start lvl=0\n",
         "line 3: expect event level_start lvl=0: found level_start level=0"},
        {std::string(kStarted) + "call AdController fireLFail\nexpect event level_up\n",
         "line 4: expect event level_up: no level_up event among 2 sent (level_start level=0, level_end level=0)"},
        // Before the dependency check has answered, a level event sends nothing.
        {"call AdController fireLCompleted\nexpect event level_up\n",
         "line 2: expect event level_up: no analytics event was sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto r = runOnFreshGame(c.script);
        EXPECT_EQ(r.status, app::ScenarioResult::Status::Failed);
        EXPECT_EQ(r.failure, c.failure);
    }
}

}  // namespace
