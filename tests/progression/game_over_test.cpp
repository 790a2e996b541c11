// The game-over page: rewards and keys of a completion, a failure, what
// showing and hiding the page asks, and the next button.

#include <gtest/gtest.h>

#include "services/ad_controller.h"
#include "services/ad_requests.h"
#include "tests/game/mission_fixture.h"

namespace {

using Kind = AdRequest::Kind;
using mission_test::MissionFixture;

// These tests drive the page by calling LevelCompleted and LevelFailed directly, then read the
// result from the page's texts, the settings store, the log and the list of ad requests. Each test
// builds the scene and steps it once before using the page, and whatever the store must already
// hold is written before the build.
class GameOverTest : public MissionFixture {};

TEST_F(GameOverTest, CompletionPaysRecordsAndUnlocksTheNextLevelUnlessDailyOrChainBroken) {
    struct Case {
        const char* name;
        int level;
        bool chainBroken;
        const char* unlocks;  // nullptr: nothing unlocked, and the line says so
    } cases[] = {
        {"level 0", 0, false, "LU1"},
        {"level 7", 7, false, "LU8"},
        {"level 99", 99, false, "LU100"},
        {"level 100", 100, false, nullptr},
        {"level 130", 130, false, nullptr},
        {"level 4 after a video unlock", 4, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // The broken chain is a stored key, the same one a video unlock writes, so it has to be in
        // place before the scene is built.
        if (c.chainBroken) engine::Settings::setInt("breaklevelchain", 100);
        build();
        step();
        // The level is set after the build and the step because a new manager takes its level from
        // "LastLevelWas", which would replace a value set earlier.
        M_GameManager::CurrentSelectedLevel = c.level;
        page->LevelCompleted();
        EXPECT_TRUE(page->gameObject().activeSelf());
        EXPECT_EQ(text("Canvas/GameOverPage/Title"), "Level Completed");
        EXPECT_EQ(text("Canvas/GameOverPage/Rewards"), "5000");
        EXPECT_EQ(page->rewardsForLevel, 5000);
        EXPECT_EQ(storedInt("TotalCoins"), 5000);
        // The completion key is written in every case, including those that unlock nothing: level
        // 130 still stores LC130.
        EXPECT_EQ(storedInt("LC" + std::to_string(c.level)), 100);
        if (c.unlocks) {
            EXPECT_EQ(storedInt(c.unlocks), 100);
            EXPECT_FALSE(log.contains("Can't Unlock"));
        } else {
            // Both halves are needed: the next key must be absent, and the log must say why. Level
            // 99 is the last to unlock a follower (LU100), while level 100 leaves LU101 unwritten.
            EXPECT_FALSE(stored("LU" + std::to_string(c.level + 1)));
            EXPECT_TRUE(log.has(engine::LogLevel::Info, "Played Old Level Can't Unlock next level.....!"));
        }
    }
}

// The reward is added with a ceiling at 2,147,483,647. From 2,147,480,000 only 3,647 of the 5,000
// coins fit, so the total stops at the top. A negative start needs no special case: -10,000
// becomes -5,000.
TEST_F(GameOverTest, TheCoinTotalStopsAtTheLargest32BitValueInsteadOfWrapping) {
    struct Case {
        std::int32_t before;
        std::int32_t after;
    } cases[] = {
        {0, 5000},
        {2'147'478'647, 2'147'483'647},  // lands exactly on the top
        {2'147'480'000, 2'147'483'647},  // would wrap to -2,147,482,296
        {2'147'483'647, 2'147'483'647},
        {-10'000, -5000},                // a damaged negative total still moves up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        fresh();
        engine::Settings::setInt("TotalCoins", c.before);
        build();
        step();
        M_GameManager::CurrentSelectedLevel = 3;
        page->LevelCompleted();
        EXPECT_EQ(storedInt("TotalCoins"), c.after);
        // A total already at its ceiling does not stop the rest of the completion: the level is
        // still recorded as done.
        EXPECT_EQ(storedInt("LC3"), 100);
    }
}

TEST_F(GameOverTest, FailureShowsZeroAndStoresNothing) {
    build();
    step();
    // 1234 is a marker value. The page prints "0" on a failure, and this shows that the zero is
    // only text and does not overwrite the field.
    page->rewardsForLevel = 1234;
    // Comparing the number of entries before and after catches a new key of any name, not just the
    // coin and level keys.
    auto keys = engine::Settings::store().entries().size();
    page->LevelFailed();
    EXPECT_TRUE(page->gameObject().activeSelf());
    EXPECT_EQ(text("Canvas/GameOverPage/Title"), "Level Failed");
    EXPECT_EQ(text("Canvas/GameOverPage/Rewards"), "0");
    EXPECT_EQ(page->rewardsForLevel, 1234);
    EXPECT_EQ(engine::Settings::store().entries().size(), keys);
}

TEST_F(GameOverTest, ShowingThePageHidesTheControlsAndAsksOnceRepeatsOnlyPay) {
    build();
    step();
    manager->startMission(0);
    AdController::needFBBanner = "lflc";
    // The surrounding letters show that the setting is searched for "lflc" anywhere inside it, not
    // compared as a whole.
    AdController::needFBAd = "xlflcx";
    AdRequests::clear();
    page->LevelCompleted();
    EXPECT_FALSE(active("Canvas/EquipmentWindow"));
    EXPECT_FALSE(active("FullPlayer/ShooterPoint"));
    EXPECT_FALSE(active("Canvas/AimCanvas"));
    EXPECT_EQ(AdRequests::recent(), (std::vector<AdRequest>{{Kind::ShowBottom, true}, {Kind::Video, true}}));

    // The window is switched back on by hand so that a second hiding would show. Hiding the
    // controls and asking for ads belong to the page becoming visible, not to each call.
    object("Canvas/EquipmentWindow").setActive(true);
    AdRequests::clear();
    page->LevelCompleted();
    page->LevelFailed();
    page->LevelCompleted();
    EXPECT_TRUE(active("Canvas/EquipmentWindow")) << "a visible page does not hide the controls again";
    EXPECT_TRUE(AdRequests::recent().empty()) << "nor ask again";
    // Three completions at 5,000 each make 15,000. The failure between them adds nothing, and the
    // visible page does not block the payment.
    EXPECT_EQ(storedInt("TotalCoins"), 15000);

    // No page method is called here: deactivating the object is enough to send the hide request,
    // so every way of closing the page takes the banners away.
    page->gameObject().setActive(false);
    EXPECT_EQ(AdRequests::recent(), (std::vector<AdRequest>{{Kind::HideAll, false}}));
}

TEST_F(GameOverTest, WithTheCompiledInSettingsThePageAsksForNothing) {
    build();
    step();
    // Clearing the list drops what building the scene asked for, leaving only what the page itself
    // requests.
    AdRequests::clear();
    page->LevelFailed();
    EXPECT_TRUE(AdRequests::recent().empty());
}

TEST_F(GameOverTest, NextReloadsTheMainSceneWhoseStripsReadTheNewKeys) {
    build();
    step();
    // Strip 1 must start out locked, or its unlocked look after the reload would prove nothing.
    ASSERT_TRUE(strips[1]->watchVideoButton->gameObject().activeSelf());
    manager->startMission(0);
    page->LevelCompleted();
    AdRequests::clear();
    page->NextButtonClick();
    reload();
    EXPECT_EQ(AdRequests::recent().front(), (AdRequest{Kind::HideAll, false})) << "the unloaded page hides the banners";
    EXPECT_FALSE(page->gameObject().activeSelf()) << "the new page starts hidden";
    // Completing level 0 stored LU1, and the strips of the reloaded scene read it on start. Strip
    // 1 is therefore open, while strip 2, whose key is still absent, keeps its video button.
    EXPECT_FALSE(strips[1]->watchVideoButton->gameObject().activeSelf());
    EXPECT_EQ(strips[1]->forAlpha->alpha, 1);
    EXPECT_TRUE(strips[2]->watchVideoButton->gameObject().activeSelf());
}

}  // namespace
