// The banner manager: which slots show_Bottom shows, hideAll's reloads, the
// loading phase, the tap's delayed hide and the orientation follow.

#include <gtest/gtest.h>

#include "engine/device/screen.h"
#include "kits/ads/ad_screen.h"
#include "services/ad_controller.h"
#include "tests/services/ad_fixture.h"

namespace {

using kits::ads::AdScreen;
using kits::ads::Edge;
using kits::ads::Journal;

// The tests here call the banner manager's static requests and read the outcome from three sides:
// the edge a slot sits at on the simulated screen, network A's request journal, and the log.
// wakeAds() has to come first, because without a manager the requests do nothing. hideAll() then
// ends the loading phase, which places slots by its own rules, so that show_Bottom() can be judged
// alone. A slot without an edge reads as "hidden", which lets the tables compare plain text.
std::string where(int slot) {
    auto edge = AdScreen::bannerEdge(slot);
    return edge ? kits::ads::edgeName(*edge) : "hidden";
}

class Banners : public AdObjectTest {
protected:
    // The journal is not cleared within a test, so the expected counts are running totals: in the
    // hideAll test "banner" goes 2, 2, 3 while "rectangle" goes 1, 2, 2.
    std::size_t count(const char* kind, const char* action) { return Journal::find("A", kind, action).size(); }
};

TEST_F(Banners, ShowBottomShowsTheSlotsTheSettingsAllow) {
    struct Case {
        const char* needFBBanner;
        bool forceSmall;
        const char* slot1;
        const char* slot2;
    };
    const Case cases[] = {
        {"1", false, "hidden", "hidden"},     // shorter than 2: banners off
        {"12", false, "bottom", "bottom"},
        {"12", true, "hidden", "bottom"},     // forceSmall: slot 2 alone
        {"yes", true, "hidden", "bottom"},    // forceSmall skips the digit test
        {"yes", false, "hidden", "hidden"},
        {"ls1", false, "bottom", "hidden"},
    };
    for (const Case& c : cases) {
        // Settings and the banner flags are static and would carry over from the previous row, so
        // each row starts from a fresh process state, with its own manager and its own loading
        // phase to end.
        testing_support::resetProcessState();
        wakeAds();
        AdViewScene::hideAll();  // end the loading phase; both slots reload, nothing shown
        advance(1);
        AdController::needFBBanner = c.needFBBanner;
        log.clear();
        AdViewScene::show_Bottom(c.forceSmall);
        step();
        EXPECT_EQ(where(1), c.slot1) << c.needFBBanner << " " << c.forceSmall;
        EXPECT_EQ(where(2), c.slot2) << c.needFBBanner << " " << c.forceSmall;
        // Compared as an equality, so the line must be there when the slot is shown and must be
        // missing when it is not.
        EXPECT_EQ(log.has(engine::LogLevel::Error, "bannerrrrrrrrrrrrrrdyyna1"), std::string(c.slot1) == "bottom");
        EXPECT_EQ(log.has(engine::LogLevel::Error, "bannerrrrrrrrrrrrrr2"), std::string(c.slot2) == "bottom");
        // The row's manager goes before the next wakeAds() creates another one.
        for (auto& o : world().objects()) o->destroy();
        step();
    }
}

TEST_F(Banners, HideAllReloadsOnlyTheSlotsShownSinceTheLastHide) {
    wakeAds();
    EXPECT_GT(AdViewScene::bannerBiginningTime.get(), 0.0f);
    EXPECT_EQ(count("rectangle", "request"), 1u);
    AdViewScene::hideAll();
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "hideAllBanners True,True")) << "both flags start set";
    EXPECT_EQ(count("rectangle", "request"), 2u);
    EXPECT_EQ(count("banner", "request"), 2u);
    EXPECT_FALSE(AdViewScene::forTheFirstLoading.get());
    advance(1);

    // The first hide cleared both flags and nothing was shown since, so this one logs the bare
    // "hideAll " line and requests nothing.
    AdViewScene::hideAll();
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "hideAll "));
    EXPECT_EQ(count("banner", "request"), 2u) << "nothing shown: nothing reloaded";

    // Forcing small shows slot 2 alone, which leaves the flags at False,True: only the "banner"
    // format reloads, from 2 requests to 3.
    AdController::needFBBanner = "yes";
    AdViewScene::show_Bottom(true);
    AdViewScene::hideAll();
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "hideAllBanners False,True"));
    EXPECT_EQ(count("banner", "request"), 3u);
    EXPECT_EQ(count("rectangle", "request"), 2u) << "slot 1 keeps the ad it loaded";
    EXPECT_EQ(where(2), "hidden");
}

TEST_F(Banners, TheLoadingPhaseShowsTheNamedSlotsAsTheirAdsArrive) {
    for (const char* loading : {"12", ""}) {
        testing_support::resetProcessState();
        // Set after the reset and before waking, because the ads arrive, and the slots are placed,
        // while wakeAds() runs. Slot 2 goes to the top in this phase, where show_Bottom() puts it
        // at the bottom.
        AdController::LOADING_Banners = loading;
        wakeAds();
        const bool named = std::string(loading) == "12";
        EXPECT_EQ(where(1), named ? "bottom" : "hidden") << loading;
        EXPECT_EQ(where(2), named ? "top" : "hidden") << loading;
        for (auto& o : world().objects()) o->destroy();
        step();
    }
}

TEST_F(Banners, TwoTapsWithinASecondGiveOneHideOneSecondAfterTheSecond) {
    wakeAds();
    AdViewScene::hideAll();
    advance(1);
    AdController::needFBBanner = "12";
    AdViewScene::show_Bottom(false);
    step();
    // The hideAll above already wrote its line; clearing makes the counts below cover the taps
    // alone.
    log.clear();
    ASSERT_TRUE(AdScreen::tapBanner(2));
    advance(0.5);
    ASSERT_TRUE(AdScreen::tapBanner(1));
    // This is 1.4 s after the first tap and 0.9 s after the second. The first tap's second has run
    // out without a hide, so the second tap replaced the pending one; the next 0.2 s crosses 1.5 s
    // and the hide comes.
    advance(0.9);
    EXPECT_EQ(log.count("hideAllBanners"), 0);
    EXPECT_EQ(where(1), "bottom");
    advance(0.2);
    EXPECT_EQ(log.count("hideAllBanners True,True"), 1);
    advance(3);
    EXPECT_EQ(log.count("hideAll"), 1);
    EXPECT_EQ(where(1), "hidden");
}

TEST_F(Banners, ARotationReShowsTheShownSlotsAtTheirEdge) {
    engine::Screen::setSize(1080, 1920);
    AdController::LOADING_Banners = "2";
    wakeAds();
    ASSERT_EQ(where(2), "top");
    const float portraitWidth = AdScreen::banners().back().rect.width;

    // The width changes but the orientation does not, so the banner keeps its old width. Only the
    // turn to 1920 by 1080 below makes it follow the screen.
    engine::Screen::setSize(900, 1920);  // still portrait: nothing moves
    EXPECT_EQ(AdScreen::banners().back().rect.width, portraitWidth);
    engine::Screen::setSize(1920, 1080);
    step();
    EXPECT_EQ(where(2), "top") << "the loading phase keeps slot 2 at the top";
    EXPECT_EQ(AdScreen::banners().back().rect.width, 1920.0f);

    // With the loading phase over, slot 2 is shown at the bottom, and the next rotation has to
    // keep it there instead of returning it to the top.
    AdViewScene::hideAll();
    AdController::needFBBanner = "yes";
    AdViewScene::show_Bottom(true);
    advance(1);
    engine::Screen::setSize(1080, 1920);
    step();
    EXPECT_EQ(where(2), "bottom");
    EXPECT_EQ(AdScreen::banners().back().rect.width, 1080.0f);
}

TEST_F(Banners, RequestsWithoutAManagerAndItsEnd) {
    // The setting would allow both slots, so it is the lack of a manager that stops the calls.
    // With a manager, hideAll() would have cleared forTheFirstLoading.
    AdController::needFBBanner = "12";
    AdViewScene::show_Bottom(false);
    AdViewScene::hideAll();
    EXPECT_TRUE(AdViewScene::forTheFirstLoading.get()) << "no manager: nothing happens";
    wakeAds();
    AdViewScene::mee->get()->gameObject().destroy();
    step();
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "AdViewTest was destroyed!"));
    EXPECT_TRUE(AdScreen::banners().empty());
}

}  // namespace
