// ShowAnyVideoAd: the gate, page videos, player videos with the rotation over
// network B, network A's two holders and their 10 s reload, the events.

#include <gtest/gtest.h>

#include "engine/device/application.h"
#include "kits/ads/ad_screen.h"
#include "kits/backend/analytics.h"
#include "services/ad_controller.h"
#include "tests/services/ad_controller_probe.h"
#include "tests/services/ad_fixture.h"

namespace {

using engine::RuntimePlatform;
using kits::ads::Simulation;

// Reduces the analytics journal to its event names in recorded order. Tests compare the whole
// list, so an extra, missing or reordered event fails them too.
std::vector<std::string> eventNames() {
    std::vector<std::string> out;
    for (const auto& e : kits::backend::Analytics::journal()) out.push_back(e.name);
    return out;
}

class VideoAds : public AdObjectTest {
protected:
    /// Video ads on, level 3, network A allowed, network B ready.
    void openGate() {
        AdController::canShowAds = true;
        AdController::CurrentSelectedLevel = 3;
        AdController::needFBAd = "lflc menu";
        AdControllerProbe::setNeedAdOnLCLF(true);
    }
    void nothingReady() {
        Simulation::forcePlacement("video", false);
        Simulation::forcePlacement("rewardedVideo", false);
    }
    /// Closes whatever full-screen ad a show put up, so the next one can show.
    void closeShown() {
        // closeFullScreen tells whether it closed something, so the loop runs until the screen is
        // empty and also ends at once when no ad is up. The single frame after it runs the world
        // once before the test goes on.
        while (kits::ads::AdScreen::closeFullScreen()) {}
        step();
    }
};

TEST_F(VideoAds, TheClosedGateAnswersPerPlatform) {
    struct Case {
        RuntimePlatform platform;
        bool canShowAds;
        int level;
        bool firstLevelAlsoAd;
        bool answer;
    };
    // In the first three rows canShowAds alone closes the gate. The last two differ only in
    // platform: level 0 with firstLevelAlsoAd false gives false on Android and true on Other.
    const Case cases[] = {
        {RuntimePlatform::Android, false, 3, true, false},       // compiled-in: video ads off
        {RuntimePlatform::IPhonePlayer, false, 3, true, false},
        {RuntimePlatform::Other, false, 3, true, true},          // the editor answer
        {RuntimePlatform::Android, true, 0, false, false},       // level 0 closes it too
        {RuntimePlatform::Other, true, 0, false, true},
    };
    for (const Case& c : cases) {
        // The reset comes first because it puts registered statics back to their compiled-in
        // values; done later it could wipe the row's settings.
        testing_support::resetProcessState();
        engine::Application::setPlatform(c.platform);
        AdController::canShowAds = c.canShowAds;
        AdController::CurrentSelectedLevel = c.level;
        AdControllerProbe::setFirstLevelAlsoAd(c.firstLevelAlsoAd);
        for (bool forLCLF : {false, true}) {
            log.clear();
            EXPECT_EQ(AdController::ShowAnyVideoAd(forLCLF), c.answer) << int(c.platform) << forLCLF;
            EXPECT_TRUE(log.contains("No video network is ready"));
            // The editor line is expected exactly when the answer is true, so a true here does not
            // mean an ad was shown: the check before this one still finds no network ready.
            EXPECT_EQ(log.has(engine::LogLevel::Error, "in Editor show video."), c.answer);
        }
        EXPECT_EQ(AdController::AdCounter.get(), 0) << "the gate leaves the rotation alone";
    }
}

TEST_F(VideoAds, FourFailedPlayerVideosWalkTheCompiledInRotation) {
    wakeAds();
    openGate();
    AdController::needFBAd = "x";  // one character: network A is never tried
    nothingReady();
    engine::Application::setPlatform(RuntimePlatform::Android);
    const struct {
        const char* code;
        int counterAfter;
    } calls[] = {{"U", 1}, {"I", 2}, {"iu", 3}, {"U", 1}};
    for (const auto& c : calls) {
        log.clear();
        EXPECT_FALSE(AdController::ShowAnyVideoAd(false));
        EXPECT_TRUE(log.has(engine::LogLevel::Info, std::string("ShowAnyVideoAd Now ") + c.code)) << c.code;
        EXPECT_EQ(AdController::AdCounter.get(), c.counterAfter) << c.code;
    }
    EXPECT_TRUE(full().isLoaded) << "network A's loaded ad was left alone";
    EXPECT_TRUE(kits::ads::Journal::find("A", "interstitial", "show").empty());
    EXPECT_TRUE(eventNames().empty());
}

TEST_F(VideoAds, ANetworkBVideoShownLeavesTheRotationWhereItIs) {
    wakeAds();
    openGate();
    AdController::needFBAd = "";
    // Index 0 holds an empty code and index 1 holds U. The first call fails and moves the counter
    // to 1; the next two both show a video for U, so the counter stays at 1.
    AdController::adsSdkData = std::vector<std::string>{"", "U"};
    engine::Application::setPlatform(RuntimePlatform::Android);
    EXPECT_FALSE(AdController::ShowAnyVideoAd(false)) << "an empty code names no network";
    EXPECT_EQ(AdController::AdCounter.get(), 1);
    EXPECT_TRUE(AdController::ShowAnyVideoAd(false));
    EXPECT_EQ(kits::ads::AdScreen::fullScreen()->kind, "rewardedVideo") << "U tries the rewarded video first";
    EXPECT_EQ(AdController::AdCounter.get(), 1);
    closeShown();
    Simulation::forcePlacement("rewardedVideo", false);
    EXPECT_TRUE(AdController::ShowAnyVideoAd(false));
    EXPECT_EQ(kits::ads::AdScreen::fullScreen()->kind, "video") << "then its normal video";
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"showAnyVideoR", "showAnyVideoR"}));

    AdController::adsSdkData = std::vector<std::string>{"I"};
    // 5 lies outside a list of one code. The call starts again at index 0, uses I, fails and
    // leaves 1.
    AdController::AdCounter = 5;
    closeShown();
    EXPECT_FALSE(AdController::ShowAnyVideoAd(false));
    EXPECT_TRUE(log.contains("ShowAnyVideoAd Now I")) << "brought back to 0 before use";
    EXPECT_EQ(AdController::AdCounter.get(), 1);
}

TEST_F(VideoAds, AShownRewardedVideoFallsThroughToTheFullScreenAdForTheNextTenSeconds) {
    wakeAds();
    openGate();
    // With network B out of the way the calls use up network A's two holders in turn, the rewarded
    // one first and the full-screen one second. Each show empties its holder, so the third call
    // finds neither loaded.
    nothingReady();
    engine::Application::setPlatform(RuntimePlatform::Android);
    ASSERT_TRUE(rewarded().isLoaded);
    EXPECT_TRUE(AdController::ShowAnyVideoAd(false));
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "FBR is showing..!"));
    closeShown();
    EXPECT_TRUE(AdController::ShowAnyVideoAd(false));
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "FBN is showing..!"));
    closeShown();
    EXPECT_FALSE(AdController::ShowAnyVideoAd(false)) << "both holders wait for their next ads";
    EXPECT_EQ(AdController::AdCounter.get(), 1);
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"showAnyVideoR", "showAnyVideoR"}));

    advance(9);
    EXPECT_FALSE(rewarded().isLoaded);
    // The 9 s before this plus 1.0 s reach the reload, the latency covers the simulated load, and
    // 0.1 s is a margin of six frames.
    advance(1.0 + Simulation::settings().rewarded.latency + 0.1);
    EXPECT_TRUE(rewarded().isLoaded) << "loaded again 10 s after the show";
    EXPECT_TRUE(AdController::ShowAnyVideoAd(false));
    EXPECT_EQ(log.count("FBR is showing..!"), 2);
}

TEST_F(VideoAds, PageVideosFollowThePageSettings) {
    wakeAds();
    openGate();
    engine::Application::setPlatform(RuntimePlatform::Other);

    AdControllerProbe::setNeedAdOnLCLF(false);
    EXPECT_FALSE(AdController::ShowAnyVideoAd(true));
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "wait for Ad for LCLF needAdOnLCLF=False, forLCLFTrue"));
    AdControllerProbe::setNeedAdOnLCLF(true);

    AdController::RatingPopInLevels = std::vector<int>{3};
    EXPECT_FALSE(AdController::ShowAnyVideoAd(true)) << "a rating level waits for IsRated";
    engine::Settings::setString("IsRated", "true");
    EXPECT_TRUE(AdController::ShowAnyVideoAd(true));
    EXPECT_EQ(kits::ads::AdScreen::fullScreen()->network, "B") << "without onLCLFalso network A is skipped";
    EXPECT_TRUE(full().isLoaded);
    closeShown();

    // Network B is still ready at this point, so getting an ad from network A shows that this flag
    // puts A ahead of B on pages.
    AdController::needFBAdOnLCLFalso = true;
    EXPECT_TRUE(AdController::ShowAnyVideoAd(true));
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "Showing FB on LCLF"));
    EXPECT_EQ(kits::ads::AdScreen::fullScreen()->network, "A");
    // Each shown page video records two events, first the name with level number 3 and then the
    // plain name. Two shows give four entries, and the refused calls before them added none.
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"showAnyVideoLFLC3", "showAnyVideoLFLC", "showAnyVideoLFLC3",
                                                      "showAnyVideoLFLC"}));
    closeShown();

    nothingReady();
    log.clear();
    EXPECT_FALSE(AdController::ShowAnyVideoAd(true)) << "no ad at all: false, even off Android";
    EXPECT_FALSE(log.contains("in Editor show video."));
    EXPECT_EQ(AdController::AdCounter.get(), 0) << "page videos never move the rotation";
}

TEST_F(VideoAds, HoldersLogEveryEventAndDoNotRetryAFailedLoad) {
    // The failure has to be forced before wakeAds, because waking makes the holder request its
    // first ad.
    Simulation::force(kits::ads::Format::Interstitial, {kits::ads::ForcedOutcome::Kind::Fail, "Network Error"});
    wakeAds(false);
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "Interstitial ad failed to load with error: Network Error"));
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "RewardedVideo ad loaded."));
    // 30 s is three times the reload delay after a show; still one request means that the delay
    // follows shows, not failed loads.
    advance(30);
    EXPECT_EQ(kits::ads::Journal::find("A", "interstitial", "request").size(), 1u) << "no retry";
    EXPECT_FALSE(full().ShowInterstitial());

    ASSERT_TRUE(rewarded().ShowRewardedVideo());
    advance(0.1);
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "RewardedVideo ad logged impression."));
    advance(Simulation::settings().closeAfter);
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "Rewarded video ad validated by server"));
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "Rewarded video ad did close."));
    EXPECT_TRUE(rewarded().didClose);
    ASSERT_TRUE(rewarded().rewardedVideoAd);
    EXPECT_TRUE(rewarded().rewardedVideoAd->isDisposed()) << "the stale reference stays until the next load";
    EXPECT_FALSE(log.contains("activity destroyed without being closed first"));

    // By the end of this wait more than 10 s have passed since the show, so the rewarded holder
    // has its next ad, which the destroyed-activity check below needs.
    advance(10);
    ASSERT_TRUE(rewarded().ShowRewardedVideo());
    step();
    kits::ads::AdScreen::destroyFullScreenActivity();
    step();
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "Rewarded video activity destroyed without being closed first."));
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "Game should resume. User should not get a reward."));

    rewarded().gameObject().destroy();
    full().gameObject().destroy();
    step();
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "RewardedVideoAdTest was destroyed!"));
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "InterstitialAdTest was destroyed!"));
    EXPECT_FALSE(AdController::ShowFBNormal()) << "no holder: false";
}

}  // namespace
