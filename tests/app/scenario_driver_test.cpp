// The driver in-process on a game with in-memory settings: what a failing
// expectation reports, without a process launch per case.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/game.h"
#include "app/scenario.h"
#include "tests/support/engine_test.h"

namespace {

// What is left of a run once its game is gone: how the script ended, and the text the driver wrote
// to its stream, such as a dump.
struct Outcome {
    app::ScenarioResult result;
    std::string out;
};

// Runs one script from start-up state. Process-wide state is reset before the game is built and
// again after it is destroyed, so neither an earlier test nor this one leaks into the next. A
// parse error is only recorded with EXPECT, since the ASSERT macros cannot be used in a function
// that returns a value.
Outcome runOnFreshGame(const std::string& source) {
    testing_support::resetProcessState();
    app::ParsedScript parsed = app::parseScript(source);
    EXPECT_EQ(parsed.error, "") << source;
    std::ostringstream out;
    Outcome outcome;
    {
        // The inner scope destroys the driver first, then the game, before the second reset below;
        // resetting while the game still lived would pull the shared state from under it.
        app::Game game(app::GameSetup{});
        EXPECT_TRUE(game.ok()) << game.error();
        app::ScenarioDriver driver(game, out);
        outcome.result = driver.run(parsed.commands);
    }
    testing_support::resetProcessState();
    outcome.out = out.str();
    return outcome;
}

struct FailingScript {
    const char* script;
    const char* failure;  ///< the result's failure, word for word
};

// Gives every case its own game, so a setting stored by one script cannot satisfy or spoil the
// next. The trace names the script, as all failures are reported from the same two lines.
void expectFailures(std::initializer_list<FailingScript> cases) {
    for (const FailingScript& c : cases) {
        SCOPED_TRACE(c.script);
        Outcome o = runOnFreshGame(c.script);
        EXPECT_EQ(o.result.status, app::ScenarioResult::Status::Failed);
        EXPECT_EQ(o.result.failure, c.failure);
    }
}

TEST(ScenarioDriver, FailedExpectationNamesTheLineAndWhatWasFound) {
    expectFailures({
        {"expect active AdManager true\n", "line 1: expect active AdManager true: found false"},
        {"wait 0.5\nexpect active AdManager false\n", "line 2: expect active AdManager false: found true"},
        {"expect active Nobody true\n", "line 1: expect active Nobody: no object of that name"},
        {"expect scene Vantoro_scene\n", "line 1: expect scene Vantoro_scene: found Loading_scene"},
        {"expect timescale 0.5\n", "line 1: expect timescale 0.5: found 1"},
        {"expect log never said\n", "line 1: expect log never said: no log line contains it"},
        {"call LoadingCanvas nope\nexpect nolog nope\n",
         "line 2: expect nolog nope: found the line 'call LoadingCanvas nope: no behaviour on LoadingCanvas has "
         "that operation'"},
        {"store set a int 3\nexpect store a 4\n", "line 2: expect store a 4: found int 3"},
        {"store set a string x y\nexpect store a x\n", "line 2: expect store a x: found string x y"},
        {"store set a float 0.5\nexpect store a 0.25\n", "line 2: expect store a 0.25: found float 0.5"},
        {"expect store missing 1\n", "line 1: expect store missing 1: the key is absent"},
        {"store set a int 3\nexpect nostore a\n", "line 2: expect nostore a: found int 3"},
        {"tap Nobody\n", "line 1: tap Nobody: no active object of that name"},
        {"tap LoadingCanvas\n", "line 1: tap LoadingCanvas: the object has no button"},
        {"tap \"LoadingCanvas\"\n", "line 1: tap LoadingCanvas: the object has no button"},
        {"call Nobody anything\n", "line 1: call Nobody: no object or class of that name"},
        {"call Loading_kv:1 hideLoading\n", "line 1: call Loading_kv:1: only 1 live Loading_kv behaviour"},
        {"expect count Loading_kv 2\n", "line 1: expect count Loading_kv 2: found 1 (LoadingCanvas)"},
        {"wait 0.3\nexpect field Loading_kv:0 mee AdManager\n",
         "line 2: expect field Loading_kv:0 mee AdManager: found LoadingCanvas:Loading_kv"},
    });
}

// The wait ends on the first frame its condition holds, and a time-out fails
// the script like the expectation it waits for, saying what was last found.
TEST(ScenarioDriver, WaitUntilEndsWhenTheConditionHoldsOrFailsAtItsTimeOut) {
    // On a fresh game AdManager is still inactive, so the first wait has to run frames. The
    // expectation after it runs with no frame between, which shows that the wait ended with its
    // condition true.
    Outcome appears = runOnFreshGame(
        "wait until active AdManager true max 5\n"
        "expect active AdManager true\n"
        "wait until active AdManager true max 0\n"  // already so: no frame, no failure
        "wait until field Loading_kv:0 mee LoadingCanvas:Loading_kv max 1\n");
    EXPECT_EQ(appears.result.status, app::ScenarioResult::Status::Completed) << appears.result.failure;

    // The seconds in the message are the limit that was given, and the brackets hold what the
    // plain expectation would have reported. A name or class index that cannot be found is not an
    // instant failure here: the wait runs to its limit, since the object may still appear. With a
    // limit of 0 the condition is looked at without waiting.
    expectFailures({
        {"wait until active AdManager true max 0\n",
         "line 1: wait until active AdManager true: still not so after 0 s (found false)"},
        {"wait 0.5\nwait until active Nobody true max 0.5\n",
         "line 2: wait until active Nobody true: still not so after 0.5 s (no object of that name)"},
        {"wait 0.3\nwait until field Loading_kv:0 mee AdManager max 0.25\n",
         "line 2: wait until field Loading_kv:0 mee AdManager: still not so after 0.25 s (found "
         "LoadingCanvas:Loading_kv)"},
        {"wait until field Loading_kv:3 mee AdManager max 0.1\n",
         "line 1: wait until field Loading_kv:3 mee AdManager: still not so after 0.1 s (only 1 live Loading_kv "
         "behaviour)"},
    });
}

// Class references on the game's own loading screen, found although its
// overlay is hidden.
TEST(ScenarioDriver, ClassReferencesReachTheGamesBehaviours) {
    // Hiding the canvas makes it inactive, yet the count stays 1 and index 0 still resolves, so
    // the later showLoading can reach the behaviour and bring the canvas back. A field that refers
    // to a component reads as the object's path, a colon and the class, as in
    // LoadingCanvas/LoadingBar:Image.
    Outcome o = runOnFreshGame(
        "wait 0.3\n"
        "expect count Loading_kv 1\n"
        "call Loading_kv:0 hideLoading\n"
        "expect active LoadingCanvas false\n"
        "expect count Loading_kv 1\n"
        "expect field Loading_kv mee LoadingCanvas:Loading_kv\n"
        "expect field LoadingCanvas filler LoadingCanvas/LoadingBar:Image\n"
        "call Loading_kv:0 showLoading\n"
        "expect active LoadingCanvas true\n");
    EXPECT_EQ(o.result.status, app::ScenarioResult::Status::Completed) << o.result.failure;
}

TEST(ScenarioDriver, RunStopsAtTheFirstFailureOrAtQuit) {
    // The dump at the end is the probe: had the script gone on past the failure, the store's
    // contents would be in the output.
    Outcome failed = runOnFreshGame("expect scene Nowhere\nstore set a int 1\ndump store\n");
    EXPECT_EQ(failed.result.failure, "line 1: expect scene Nowhere: found Loading_scene");
    EXPECT_EQ(failed.out, "") << "nothing after the failure ran";

    // Quit has a status of its own, apart from Completed. The expectation after it would fail if
    // it were reached, so the status shows that it was not.
    Outcome quit = runOnFreshGame("store set a int 1\nquit\nexpect scene Nowhere\ndump store\n");
    EXPECT_EQ(quit.result.status, app::ScenarioResult::Status::Quit);
    EXPECT_EQ(quit.out, "");
}

TEST(ScenarioDriver, StoredValuesCompareByTheirType) {
    // A float key matches its decimal text as the store rounds it; an int
    // key does not match a float spelling of the same number.
    Outcome ok = runOnFreshGame(
        "store set f float 0.1\nexpect store f 0.1\n"
        "store set i int 7\nexpect store i 7\n"
        "store set s string 7\nexpect store s 7\n"
        "store set i string now text\nexpect store i now text\n");
    // The last pair of lines also stores a string over the int key i, so a write replaces the type
    // along with the value.
    EXPECT_EQ(ok.result.status, app::ScenarioResult::Status::Completed) << ok.result.failure;

    // The int is compared as an int: 7.0 names the same number but is not the text of one, so it
    // does not match.
    Outcome typed = runOnFreshGame("store set i int 7\nexpect store i 7.0\n");
    EXPECT_EQ(typed.result.failure, "line 2: expect store i 7.0: found int 7");
}

// Too small for a float: either refused when parsed or stored as what a float
// makes of it, never an exception out of the run.
TEST(ScenarioDriver, FloatBelowTheStoredRangeDoesNotEndTheRun) {
    // The smallest positive float is about 1.4e-45, so 1e-50 becomes 0 when it is stored, which is
    // what the second line expects. If the parser refuses the value instead, there is nothing to
    // run and the test ends at the check below.
    const std::string source = "store set f float 1e-50\nexpect store f 0\n";
    if (!app::parseScript(source).error.empty()) return;
    Outcome o;
    EXPECT_NO_THROW(o = runOnFreshGame(source));
    EXPECT_EQ(o.result.status, app::ScenarioResult::Status::Completed) << o.result.failure;
}

}  // namespace

namespace {

// The parts of a finished run that the whole and the stepped form are compared on. The frame count
// is taken before the extra frame that settles the key state.
struct Ended {
    app::ScenarioResult result;
    long long frames = 0;
    bool keyHeldAfter = false;
};

// The same script run whole, or stepped by a host that calls one step a frame
// (the page), checking that no step runs more than one frame.
Ended runScript(const std::string& source, bool stepped) {
    testing_support::resetProcessState();
    app::ParsedScript parsed = app::parseScript(source);
    EXPECT_EQ(parsed.error, "") << source;
    std::ostringstream out;
    Ended ended;
    {
        app::Game game(app::GameSetup{});
        app::ScenarioDriver driver(game, out);
        if (!stepped) {
            ended.result = driver.run(parsed.commands);
        } else {
            driver.start(parsed.commands);
            // A bound instead of an endless loop: a driver that never returns a result falls out
            // after 100000 steps and fails the running() check below instead of hanging the test.
            // The scripts used here need a few hundred frames at most.
            for (int guard = 0; guard < 100000; ++guard) {
                long long before = game.world().frameCount();
                std::optional<app::ScenarioResult> result = driver.step();
                // A step may also run no frame at all, for example when it ends the script, so the
                // difference is 0 or 1.
                EXPECT_LE(game.world().frameCount() - before, 1) << source;
                if (result) {
                    ended.result = *result;
                    break;
                }
            }
            EXPECT_FALSE(driver.running());
        }
        // Read before the extra frame below, which would otherwise be counted as part of the
        // script.
        ended.frames = game.world().frameCount();
        game.frame();  // the release a key command queued reaches the key state
        ended.keyHeldAfter = game.world().input().getKey(engine::KeyCode::L);
    }
    testing_support::resetProcessState();
    return ended;
}

}  // namespace

// No expected results are written down: the whole run is the reference, and the stepped one must
// match its status, failure text and frame count. The scripts cover zero-length waits, a quit with
// commands after it, limits that run out, a condition that already holds at the start and an empty
// script.
TEST(ScenarioDriver, ASteppedRunEndsAsTheWholeRunDoesOneFrameAStep) {
    const char* scripts[] = {
        "wait 0.5\nexpect active AdManager true\n",
        "frames 3\nkey L\nhold L 0.1\nframes 2\n",
        "wait 0\nframes 0\nexpect scene Loading_scene\n",
        "wait 0.2\nexpect active AdManager false\nwait 1\n",
        "frames 2\nquit\nframes 50\n",
        "store set a int 3\nexpect store a 3\n",
        "wait until active AdManager true max 5\nframes 1\n",
        "wait until active AdManager false max 5\nframes 2\n",
        "wait until active Nobody true max 0.2\nframes 5\n",
        "wait until active AdManager true max 0\n",
        "wait until field Loading_kv:0 mee AdManager max 0.1\n",
        "",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        Ended whole = runScript(script, false);
        Ended stepped = runScript(script, true);
        EXPECT_EQ(stepped.result.status, whole.result.status);
        EXPECT_EQ(stepped.result.failure, whole.result.failure);
        EXPECT_EQ(stepped.frames, whole.frames);
        EXPECT_FALSE(stepped.keyHeldAfter);
    }
}
