// The menu page: the overlay wait, its banner step, pause, resume and the
// main-menu button.

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "services/ad_controller.h"
#include "services/ad_requests.h"
#include "services/ad_view_scene.h"
#include "tests/game/mission_fixture.h"

namespace {

using Kind = AdRequest::Kind;
using mission_test::MissionFixture;

// The fixture supplies the built scene and pointers into it. The tests call the page's button
// methods directly and read the outcome from the time scale, the active objects and the ad request
// list, which is cleared before the step being measured.
class MenuPageTest : public MissionFixture {};

// The page picks its wait when it is enabled: 1 s if the banners started more than 5 s earlier,
// otherwise 4 s. The comparison is strict, so exactly 5 s still means 4 s, and a start time of 0
// counts as not started.
TEST_F(MenuPageTest, TheOverlayWaitsFourSecondsUnlessTheBannersStartedMoreThanFiveSecondsAgo) {
    struct Case {
        const char* name;
        double enabledAt;      // game time at which the page is enabled
        float bannersStarted;  // 0: the banner manager has not started
        double wait;
        const char* line;
    } cases[] = {
        {"banners not started", 0, 0, 4, "waitmore for Menu"},
        {"started 3 s before", 10, 7, 4, "waitmore for Menu"},
        {"started exactly 5 s before", 10, 5, 4, "waitmore for Menu"},
        {"started 6 s before", 10, 4, 1, "don't wait for Menu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // Time can only be advanced, so a clock already past the wanted moment is left alone.
        advance(c.enabledAt - engine::Time::time() > 0 ? c.enabledAt - engine::Time::time() : 0);
        // The clock only moves forward across cases: measure the banner start from now.
        const double now = engine::Time::time();
        // The start is placed the intended distance before now: for 10 and 4, that is 6 s ago.
        // Zero has to stay zero, since it marks banners that have not started rather than a moment
        // in time.
        AdViewScene::bannerBiginningTime = c.bannersStarted > 0 ? static_cast<float>(now - (c.enabledAt - c.bannersStarted)) : 0.0f;
        // The page writes its line during the build, so the log must be emptied before it, not
        // after.
        log.clear();
        build();
        EXPECT_TRUE(log.has(engine::LogLevel::Error, c.line));
        EXPECT_EQ(log.count("for Menu"), 1);
        // The two advances bracket the deadline: with a 4 s wait, the overlay is still up at 3.95
        // s and gone at 4.05 s.
        advance(c.wait - 0.05);
        EXPECT_TRUE(overlay->activeSelf());
        advance(0.1);
        EXPECT_FALSE(overlay->activeSelf());
    }
}

TEST_F(MenuPageTest, BannerStepHidesThenAsksForWhatTheLiveSettingsName) {
    struct Case {
        const char* banner;
        const char* video;
        std::vector<AdRequest> asks;  // after the two hide requests
    } cases[] = {
        {"yes", "", {}},
        {"ls", "", {{Kind::ShowBottom, true}}},
        {"", "xmenux", {{Kind::Video, true}}},
        {"gl ps lflc", "ps gl", {}},
        {"1ls2", "menu", {{Kind::ShowBottom, true}, {Kind::Video, true}}},
    };
    build();
    // The menu looks for "ls" in the banner setting and "menu" in the video setting, anywhere in
    // the text. Words that other pages react to, such as "gl", "ps" and "lflc", bring no request
    // here.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.banner) + " / " + c.video);
        AdController::needFBBanner = c.banner;
        AdController::needFBAd = c.video;
        overlay->setActive(true);
        AdRequests::clear();
        menu->ShowBanners();
        // Both hide requests must come before the show request, since a hide sent afterwards would
        // take the new banner away again.
        std::vector<AdRequest> want{{Kind::HideAll, false}, {Kind::HideAll, false}};
        want.insert(want.end(), c.asks.begin(), c.asks.end());
        EXPECT_EQ(AdRequests::recent(), want);
        EXPECT_FALSE(overlay->activeSelf());
    }
}

TEST_F(MenuPageTest, PauseFreezesTimeAndHidesTheControlsResumeBringsThemBack) {
    build();
    step();
    manager->startMission(0);
    AdController::needFBBanner = "ps";
    AdController::needFBAd = "ps";
    AdRequests::clear();
    menu->PauseButtonClick();
    EXPECT_TRUE(active("Canvas/PausePage"));
    EXPECT_FALSE(active("Canvas/EquipmentWindow"));
    EXPECT_FALSE(active("FullPlayer/ShooterPoint"));
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(AdRequests::recent(), (std::vector<AdRequest>{{Kind::ShowBottom, false}, {Kind::Video, true}}));
    double frozen = engine::Time::time();
    // At time scale 0 the game clock stands still however long the test advances, so anything
    // waiting in game time is held until the resume.
    advance(3);
    EXPECT_EQ(engine::Time::time(), frozen);

    AdRequests::clear();
    menu->ResumeButtonClick();
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(active("Canvas/PausePage"));
    EXPECT_TRUE(active("Canvas/EquipmentWindow"));
    EXPECT_TRUE(active("FullPlayer/ShooterPoint"));
    EXPECT_EQ(AdRequests::recent(), (std::vector<AdRequest>{{Kind::HideAll, false}}));

    // Resume shows the controls whatever they were before.
    object("Canvas/EquipmentWindow").setActive(false);
    // This second resume has no pause before it. It does not restore a remembered state but simply
    // switches the controls on.
    menu->ResumeButtonClick();
    EXPECT_TRUE(active("Canvas/EquipmentWindow"));
}

TEST_F(MenuPageTest, MainMenuFromPauseReloadsTheSceneAtTimeScaleOne) {
    build();
    step();
    manager->startMission(3);
    // A handle, not the address: the new page may well be built where the old one was.
    engine::Ref<MenuPage> before = menu;
    menu->PauseButtonClick();
    menu->mainmenuInPausePage();
    // The scale is checked before the reload because the button itself has to restore it. Left at
    // 0 by the pause, it would keep the new scene's game clock from moving.
    EXPECT_EQ(engine::Time::timeScale(), 1);
    reload();
    EXPECT_EQ(world().scenes().activeSceneName(), "Vantoro_scene");
    EXPECT_FALSE(before) << "the old page is gone";
    EXPECT_NE(MenuPage::mee->get(), nullptr);
    EXPECT_EQ(MenuPage::mee->get(), menu);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(active("Canvas/PausePage"));
    // The mission started above had set the level to 3. That choice does not survive the reload,
    // since it was not what "LastLevelWas" held.
    EXPECT_EQ(*M_GameManager::CurrentSelectedLevel, 0) << "a new manager reads \"LastLevelWas\" again";
}

}  // namespace
