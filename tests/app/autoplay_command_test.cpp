// How a run turns the bot on: the --autoplay option through the run's setup,
// and the script command `autoplay on|off`.

#include <sstream>

#include "app/game_setup.h"
#include "app/options.h"
#include "app/scenario.h"
#include "kits/shooter/autoplay_bot.h"
#include "tests/kits/shooter/shooter_fixture.h"

namespace shooter_testing {
namespace {

using kits::shooter::AutoplayBot;

// The bot's switch is one static flag, AutoplayBot::autoplay, and these tests follow it from both
// of its sources within the test process. Command-line options become a GameSetup that is then
// applied; script text is parsed into commands that a ScenarioDriver runs on the fixture's world.
// Since the flag outlives a run, both tests that turn it on also turn it off at the end.
class AutoplayCommandTest : public ShooterTest {};

TEST_F(AutoplayCommandTest, TheOptionReachesTheBotThroughTheRunsSetup) {
    const char* plain[] = {"vantoro", "--headless"};
    const char* with[] = {"vantoro", "--headless", "--autoplay"};
    auto off = app::parseCommandLine(2, plain);
    auto on = app::parseCommandLine(3, with);
    ASSERT_EQ(on.status, app::ParseResult::Status::Run) << on.message;
    EXPECT_FALSE(off.options.autoplay);
    EXPECT_TRUE(on.options.autoplay);
    app::GameSetup setup = app::setupFromOptions(on.options);
    EXPECT_TRUE(setup.autoplay);
    app::applyGameSetup(setup);
    EXPECT_TRUE(AutoplayBot::autoplay);
    // Applying a setup without the option clears the flag too, so an earlier setup's choice does
    // not linger.
    app::applyGameSetup(app::setupFromOptions(off.options));
    EXPECT_FALSE(AutoplayBot::autoplay);
}

TEST_F(AutoplayCommandTest, TheScriptCommandTakesOnOrOff) {
    EXPECT_TRUE(app::parseScript("autoplay on\nautoplay off\n").error.empty());
    // A missing word, an unknown word and a surplus word are each refused.
    for (const char* bad : {"autoplay", "autoplay maybe", "autoplay on off"})
        EXPECT_FALSE(app::parseScript(bad).error.empty()) << bad;
    EXPECT_EQ(app::parseScript("autoplay yes").error, "line 1: expected 'autoplay on|off', got 'yes'");
}

TEST_F(AutoplayCommandTest, AutoplayOnHandsTheCurrentHeroToTheBot) {
    floor();
    auto& h = hero();
    step();
    std::ostringstream out;
    app::ScenarioDriver driver(world(), store(), kFrame, out);
    // The flag alone moves nobody; the two frames give the hero time to receive the bot component
    // checked below.
    auto result = driver.run(app::parseScript("autoplay on\nframes 2\n").commands);
    EXPECT_EQ(result.status, app::ScenarioResult::Status::Completed) << result.failure;
    ASSERT_NE(h.getComponent<AutoplayBot>(), nullptr);
    EXPECT_TRUE(AutoplayBot::autoplay);
    driver.run(app::parseScript("autoplay off\n").commands);
    EXPECT_FALSE(AutoplayBot::autoplay);
}

}  // namespace
}  // namespace shooter_testing
