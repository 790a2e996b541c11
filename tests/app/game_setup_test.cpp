// One GameSetup puts the process in the state the host asked for, in one place.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/game.h"
#include "app/game_setup.h"
#include "app/options.h"
#include "content/scenes.h"
#include "engine/core/random.h"
#include "engine/core/statics.h"
#include "engine/device/local_clock.h"
#include "engine/device/system_info.h"
#include "engine/store/settings_store.h"
#include "progression/stored_moment.h"
#include "kits/android/bridge.h"
#include "kits/android/recording_bridge.h"
#include "tests/support/engine_test.h"

namespace {

// A dynamic_cast on a pointer gives null when the current bridge is of another type, so the
// conversion to bool answers the question without a throw.
bool onSimulatedPhone() { return dynamic_cast<kits::android::RecordingBridge*>(&kits::android::currentBridge()); }

// The tests here change process-wide state, so each one starts from reset statics and resets the
// process state again on the way out, even after a failed ASSERT.
class GameSetupTest : public ::testing::Test {
protected:
    GameSetupTest() { engine::Statics::resetAll(); }
    ~GameSetupTest() override { testing_support::resetProcessState(); }
};

TEST_F(GameSetupTest, EveryFieldReachesTheProcess) {
    // The reference draw is taken from seed 77 by hand, then the statics are reset before the
    // setup is applied. The same first draw from the same range afterwards shows that the setup's
    // seed reached the generator. A draw added between applyGameSetup and that check would shift
    // the sequence and break the comparison.
    engine::Random::seed(77);
    const int seededDraw = engine::Random::range(0, 1 << 30);
    engine::Statics::resetAll();

    app::GameSetup setup;
    setup.platform = engine::RuntimePlatform::Android;
    setup.localTime = engine::DateTime::parse("2026-03-01T08:00:00");
    setup.seed = 77;
    setup.identifiers = {"com.example.setup", "device-7", "Desk 7"};
    setup.contentDir = std::filesystem::path(VANTORO_SOURCE_DIR) / "content" / "data";
    app::applyGameSetup(setup);

    EXPECT_EQ(engine::Application::platform(), engine::RuntimePlatform::Android);
    EXPECT_EQ(engine::LocalClock::now().toString(), "2026-03-01T08:00:00");
    EXPECT_EQ(engine::Random::range(0, 1 << 30), seededDraw);
    EXPECT_EQ(engine::Application::identifier(), "com.example.setup");
    EXPECT_EQ(engine::SystemInfo::deviceUniqueIdentifier(), "device-7");
    EXPECT_EQ(engine::SystemInfo::deviceModel(), "Desk 7");
    EXPECT_EQ(content::dataDir(), *setup.contentDir);
    EXPECT_TRUE(onSimulatedPhone()) << "Android runs talk to the simulated phone";

    // The same setup is applied a second time with another platform. The bridge field still has
    // its default, so the platform decides, and the bridge from the first call must be replaced.
    setup.platform = engine::RuntimePlatform::Other;
    app::applyGameSetup(setup);
    EXPECT_FALSE(onSimulatedPhone()) << "and a desktop run to the desktop bridge";
    // An explicit bridge wins over the platform, which is still Other here.
    setup.bridge = app::GameSetup::Bridge::SimulatedPhone;
    app::applyGameSetup(setup);
    EXPECT_TRUE(onSimulatedPhone());
}

// The engine carries no identifier of its own; the game's come from its
// deployment settings through the setup.
TEST_F(GameSetupTest, ADefaultSetupGivesTheEngineTheDeploymentIdentifiers) {
    // This precondition rests on the fixture's reset; without it, an identifier left by an earlier
    // test could make the later checks pass or fail for the wrong reason.
    ASSERT_EQ(engine::Application::identifier(), "");
    const app::Identifiers ids = app::deploymentIdentifiers();
    EXPECT_FALSE(ids.application.empty());
    EXPECT_FALSE(ids.device.empty());
    EXPECT_FALSE(ids.deviceModel.empty());
    {
        // The setup is a temporary with no field changed, and constructing the game is enough to
        // apply it. The inner block ends the game before the fixture resets the process state.
        app::Game game(app::GameSetup{});
        ASSERT_TRUE(game.ok()) << game.error();
        EXPECT_EQ(engine::Application::identifier(), ids.application);
        EXPECT_EQ(engine::SystemInfo::deviceUniqueIdentifier(), ids.device);
        EXPECT_EQ(engine::SystemInfo::deviceModel(), ids.deviceModel);
    }
}

TEST_F(GameSetupTest, TheCommandLineFillsTheSetup) {
    const char* argv[] = {"vantoro", "--platform", "ios", "--now", "2026-12-23T10:11:12", "--seed", "5",
                          "--fps", "20", "--data-dir", "/tmp/somewhere", "--content", "/tmp"};
    app::ParseResult parsed = app::parseCommandLine(static_cast<int>(std::size(argv)), argv);
    ASSERT_EQ(parsed.status, app::ParseResult::Status::Run) << parsed.message;
    app::GameSetup setup = app::setupFromOptions(parsed.options);
    EXPECT_EQ(setup.platform, engine::RuntimePlatform::IPhonePlayer);
    ASSERT_TRUE(setup.localTime);
    EXPECT_EQ(setup.localTime->toString(), "2026-12-23T10:11:12");
    EXPECT_EQ(setup.seed, 5u);
    // The rate becomes a step length: 1 / 20 fps = 0.05 s per frame.
    EXPECT_DOUBLE_EQ(setup.frameSeconds, 0.05);
    EXPECT_EQ(setup.dataDir, "/tmp/somewhere");
    EXPECT_EQ(setup.contentDir, std::filesystem::path("/tmp"));
    EXPECT_EQ(setup.bridge, app::GameSetup::Bridge::ForPlatform);

    // With the program name alone, the optional fields stay empty and the data folder falls back
    // to the default one.
    const char* plain[] = {"vantoro"};
    setup = app::setupFromOptions(app::parseCommandLine(1, plain).options);
    EXPECT_FALSE(setup.seed) << "the compiled-in seed";
    EXPECT_FALSE(setup.localTime) << "the machine's clock";
    EXPECT_FALSE(setup.contentDir);
    EXPECT_EQ(setup.dataDir, app::defaultDataDir());
}

// The window and the page keep the day on the system's clock: a process
// stopped for a minute (no frames at all) still counts that minute, so a
// popup made a day and 34 s after the stored moment unlocks the next day.
TEST_F(GameSetupTest, APlayersClockCountsTheTimeTheProcessWasStopped) {
    const char* argv[] = {"vantoro", "--now", "2026-03-01T10:00:00"};
    app::ParseResult parsed = app::parseCommandLine(static_cast<int>(std::size(argv)), argv);
    ASSERT_EQ(parsed.status, app::ParseResult::Status::Run) << parsed.message;
    app::GameSetup setup = app::playerSetupFromOptions(parsed.options);
    ASSERT_TRUE(setup.wallClock) << "the window and the page follow the system's local time";
    EXPECT_FALSE(setup.waitForBackend);
    EXPECT_FALSE(app::setupFromOptions(parsed.options).wallClock) << "headless keeps the stepped clock";
    // The two clock readings happen at slightly different moments and in no fixed order, so one
    // second of slack is allowed.
    EXPECT_GE(setup.wallClock().ticks, engine::LocalClock::systemNow().ticks - engine::DateTime::kTicksPerSecond);

    // The system's clock, as the seam sees it: moved by hand here.
    auto wall = std::make_shared<engine::DateTime>(engine::DateTime::fromCivil(2026, 7, 1, 12, 0, 0));
    // The lambda holds its own shared_ptr to the same DateTime, so changing *wall later moves the
    // clock the game reads. Its date, in July, differs from the March start on purpose: what
    // counts is how far it moves, not its value.
    setup.wallClock = [wall] { return *wall; };
    setup.dataDir.clear();
    const engine::DateTime start = *setup.localTime;
    engine::LogCapture log;
    app::Game game(setup);
    ASSERT_TRUE(game.ok()) << game.error();
    // The last unlock was a day minus 26 s before the start.
    engine::Settings::setString("oldDate", StoredMoment::toText({start.ticks - engine::DateTime::kTicksPerDay + 26 * engine::DateTime::kTicksPerSecond}));
    game.frame();
    EXPECT_EQ(engine::LocalClock::now(), start) << "frames alone do not move a player's clock";

    // The stored moment lies 86400 - 26 = 86374 s before the start; 60 s more makes 86434 s, one
    // whole day and 34 s. Without the stopped minute the day would not be complete.
    wall->ticks += 60 * engine::DateTime::kTicksPerSecond;  // stopped (SIGSTOP, a sleeping lid) for a minute
    EXPECT_EQ(engine::LocalClock::now().ticks, start.ticks + 60 * engine::DateTime::kTicksPerSecond);
    // The limit of 120 frames keeps a scene that never loads from hanging the test; the ASSERT
    // below then reports it. The wall clock stands still during these frames.
    for (int n = 0; n < 120 && game.world().scenes().activeSceneName() != "Vantoro_scene"; ++n) game.frame();
    ASSERT_EQ(game.world().scenes().activeSceneName(), "Vantoro_scene");
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "Difference: 1"));
    EXPECT_EQ(engine::Settings::getInt("dailyCounter"), 101);
    EXPECT_TRUE(engine::Settings::hasKey("LU101"));

    // `clock +H` still moves it, on top of the wall clock.
    engine::LocalClock::advanceHours(2);
    wall->ticks += engine::DateTime::kTicksPerSecond;
    // 60 s stopped plus the 1 s just added make 61, and the two hours add 7200.
    EXPECT_EQ(engine::LocalClock::now().ticks, start.ticks + (61 + 7200) * engine::DateTime::kTicksPerSecond);
}

}  // namespace
