// Ad network A, simulated: answers after the latency on unscaled time, events
// through the host, forced outcomes, what is drawn, and the full-screen cycle.

#include <gtest/gtest.h>

#include "engine/device/screen.h"
#include "kits/ads/ad_screen.h"
#include "kits/ads/network_a.h"
#include "tests/support/engine_test.h"

namespace {

using namespace kits::ads;

// Drives simulated banners, interstitials and rewarded videos through load, show, close and
// disposal, and checks the events they report. An ad is attached to the host object and given
// handlers before it loads; time is then advanced so that its answer can arrive. AdScreen stands
// for the display: it tells what is drawn and takes taps and closes, while Simulation supplies the
// delays and forced outcomes. Checks on timing advance to just before a delay ends and then just
// past it, so they follow the settings instead of fixed numbers.
class NetworkA : public testing_support::EngineTest {
protected:
    // Created after the EngineTest base is constructed, as members follow their base class. The
    // ads' events travel through this object, so destroying it silences them.
    engine::GameObject& host = engine::GameObject::create("Host");
    std::vector<std::string> events;
};

TEST_F(NetworkA, ABannerLoadsWhileTheGameIsPausedAndAppearsAtItsEdgeOnceLoaded) {
    // Game time stands still from here on, so the banner can load only if its latency runs on
    // unscaled time.
    world().setTimeScale(0);
    BannerView view("1_2", BannerSize::Banner90);
    view.attach(host);
    view.setLoadedHandler([&] { events.push_back("loaded"); });
    view.setImpressionHandler([&] { events.push_back("impression"); });
    view.loadAd();
    // Asked for before the ad has arrived: the request is remembered, and the banner appears on
    // loading without a second show().
    view.show(Edge::Top);
    EXPECT_FALSE(AdScreen::bannerEdge(2)) << "nothing to draw before the ad arrives";
    // Stops 0.1 s short of the latency; the next advance ends 0.1 s past it, and both events must
    // fall in between.
    advance(Simulation::settings().banner.latency - 0.1);
    EXPECT_TRUE(events.empty());
    advance(0.2);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "impression"}));
    ASSERT_EQ(AdScreen::bannerEdge(2), Edge::Top);
    auto drawn = AdScreen::banners();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].rect, (engine::Rect{0, 0, float(engine::Screen::width()), 90}));

    // Showing a loaded banner at another edge moves it. Its top goes to the screen height minus
    // 90, for example 630 on a screen 720 high, and no further impression is counted.
    view.show(Edge::Bottom);
    step();
    EXPECT_EQ(AdScreen::banners()[0].rect.y, float(engine::Screen::height() - 90));
    EXPECT_EQ(std::count(events.begin(), events.end(), "impression"), 1) << "one impression per loaded ad";
    view.dispose();
    EXPECT_FALSE(AdScreen::bannerEdge(2));
    EXPECT_TRUE(AdScreen::banners().empty());
}

TEST_F(NetworkA, ATapReachesTheClickHandlerThroughTheHostAndOnlyOnAShownBanner) {
    BannerView view("9_9", BannerSize::Rectangle250);
    view.attach(host);
    // The handlers add different amounts so the total tells which one ran: 1 for the first alone,
    // 11 for both, 10 for the replacement alone.
    int clicks = 0;
    view.setClickedHandler([&] { ++clicks; });
    view.setClickedHandler([&] { clicks += 10; });  // replaces the first
    view.loadAd();
    advance(1);
    EXPECT_FALSE(AdScreen::tapBanner(1)) << "loaded but not shown";
    view.show(Edge::Bottom);
    EXPECT_TRUE(AdScreen::tapBanner(1));
    EXPECT_EQ(clicks, 0) << "events arrive in a later frame, on the main thread";
    step();
    EXPECT_EQ(clicks, 10);
    EXPECT_FALSE(AdScreen::tapBanner(2));
}

TEST_F(NetworkA, ForcedOutcomesDecideEveryFormat) {
    struct Case {
        ForcedOutcome outcome;
        bool loaded;
        std::string error;
    };
    const Case cases[] = {
        {{ForcedOutcome::Kind::Fill, ""}, true, ""},
        {{ForcedOutcome::Kind::NoFill, ""}, false, "No fill"},
        {{ForcedOutcome::Kind::Fail, "Network Error"}, false, "Network Error"},
    };
    for (const Case& c : cases) {
        for (Format f : {Format::Banner, Format::Interstitial, Format::Rewarded}) Simulation::force(f, c.outcome);
        // Declared before the ads, so it outlives them; their handlers hold it by reference.
        std::vector<std::string> answers;
        BannerView banner("b", BannerSize::Banner90);
        InterstitialAd full("f");
        RewardedVideoAd rewarded("r");
        banner.attach(host);
        full.attach(host);
        rewarded.attach(host);
        banner.setLoadedHandler([&] { answers.push_back("loaded"); });
        full.setLoadedHandler([&] { answers.push_back("loaded"); });
        rewarded.setLoadedHandler([&] { answers.push_back("loaded"); });
        banner.setFailedHandler([&](const std::string& e) { answers.push_back(e); });
        full.setFailedHandler([&](const std::string& e) { answers.push_back(e); });
        rewarded.setFailedHandler([&](const std::string& e) { answers.push_back(e); });
        banner.loadAd();
        full.load();
        rewarded.load();
        advance(1);
        const std::string want = c.loaded ? "loaded" : c.error;
        // Exactly three equal entries means that each format answered once, with either its loaded
        // or its failed handler. The order among the formats is not checked because the strings
        // are the same.
        EXPECT_EQ(answers, (std::vector<std::string>(3, want)));
        EXPECT_EQ(full.isLoaded(), c.loaded);
        // show() reports whether an ad was put up, so it is true just in the Fill round.
        EXPECT_EQ(full.show(), c.loaded);
        full.dispose();
    }
    EXPECT_FALSE(Journal::find("A", "interstitial", "failed").empty());
}

TEST_F(NetworkA, AShownFullScreenAdClosesAfterItsTimeThenTheActivityEnds) {
    InterstitialAd ad("7_7");
    ad.attach(host);
    ad.setImpressionHandler([&] { events.push_back("impression"); });
    // Disposing from inside the handler must be possible while the ad is still delivering its
    // events, and must not cut off the activity event that follows.
    ad.setClosedHandler([&] {
        events.push_back("closed");
        ad.dispose();  // the game disposes in its closed handler
    });
    ad.setActivityDestroyedHandler([&] { events.push_back("activity destroyed"); });
    EXPECT_FALSE(ad.show()) << "nothing loaded yet";
    ad.load();
    advance(1);
    // Paused after loading, so the automatic close that comes next has to run on unscaled time.
    world().setTimeScale(0);
    ASSERT_TRUE(ad.show());
    EXPECT_FALSE(ad.show()) << "an ad shows once";
    auto drawn = AdScreen::fullScreen();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->network, "A");
    EXPECT_GT(drawn->closeControl.width, 0);
    // Just before the close time the impression is the sole event. Another 0.2 s crosses that time
    // and leaves room for the two closing events, whose order is fixed: closed, then activity
    // destroyed.
    advance(Simulation::settings().closeAfter - 0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"impression"}));
    advance(0.2);
    EXPECT_EQ(events, (std::vector<std::string>{"impression", "closed", "activity destroyed"}));
    EXPECT_FALSE(AdScreen::fullScreen());
}

TEST_F(NetworkA, ARewardedVideoIsValidatedWhenWatchedToTheEndAndNotWhenClosedEarly) {
    for (bool early : {false, true}) {
        RewardedVideoAd ad("r");
        ad.attach(host);
        std::vector<std::string> seen;
        ad.setServerValidatedHandler([&] { seen.push_back("validated"); });
        ad.setServerNotValidatedHandler([&] { seen.push_back("not validated"); });
        ad.setClosedHandler([&] { seen.push_back("closed"); });
        ad.load();
        advance(1);
        ASSERT_TRUE(ad.show());
        if (early) {
            EXPECT_TRUE(AdScreen::closeFullScreen());
        }
        // After an early close 0.1 s is enough to deliver the waiting events; otherwise the video
        // has to run past its full time. In both rounds the verdict on the reward comes before the
        // closed event.
        advance(early ? 0.1 : Simulation::settings().closeAfter + 0.1);
        EXPECT_EQ(seen, (std::vector<std::string>{early ? "not validated" : "validated", "closed"}));
        EXPECT_FALSE(AdScreen::closeFullScreen()) << "nothing left to close";
    }
}

TEST_F(NetworkA, AnActivityTakenDownWithoutACloseSaysOnlyThat) {
    InterstitialAd ad("x");
    ad.attach(host);
    ad.setClosedHandler([&] { events.push_back("closed"); });
    ad.setActivityDestroyedHandler([&] { events.push_back("activity destroyed"); });
    ad.load();
    advance(1);
    ASSERT_TRUE(ad.show());
    EXPECT_TRUE(AdScreen::destroyFullScreenActivity());
    // Runs well past the normal close time to show that the pending close was dropped along with
    // the activity and never reports.
    advance(Simulation::settings().closeAfter + 1);
    EXPECT_EQ(events, (std::vector<std::string>{"activity destroyed"}));
}

TEST_F(NetworkA, ADisposedOrHostlessAdSaysNothingAndTheHostTakesItsEventsAlong) {
    BannerView hostless("h", BannerSize::Banner90);
    hostless.loadAd();
    EXPECT_TRUE(log.contains("without a host object"));

    auto view = std::make_unique<BannerView>("d", BannerSize::Banner90);
    view->attach(host);
    view->setLoadedHandler([&] { events.push_back("loaded"); });
    view->loadAd();
    // The load is still pending at this point. The handler writes to the fixture's list, which
    // stays alive, so a late answer would show up there.
    view.reset();  // destroyed without dispose: disposed then
    InterstitialAd ad("g");
    ad.attach(host);
    ad.setLoadedHandler([&] { events.push_back("late"); });
    ad.load();
    // The interstitial itself lives on, but its pending answer has no host left to arrive through.
    // One second is enough for an answer in the other tests, so two seconds of silence covers both
    // ads.
    host.destroy();
    advance(2);
    EXPECT_TRUE(events.empty());
}

}  // namespace
