// The service controller's start-up: the five states, the first-run keys, the
// failure path, the back key, the level events and the deep-link handler.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/device/input.h"
#include "engine/device/local_clock.h"
#include "engine/device/system_info.h"
#include "kits/ads/network_b.h"
#include "kits/backend/analytics.h"
#include "kits/backend/backend.h"
#include "kits/backend/remote_config.h"
#include "services/ad_controller.h"
#include "services/ad_requests.h"
#include "tests/support/house_ad_pictures.h"
#include "tests/support/engine_test.h"

namespace {

using namespace kits::backend;
namespace fs = std::filesystem;

// Starts an AdController as the loading scene does and follows it frame by frame with step().
// Results are read from the log, the controller's static settings, the analytics journal, the
// stored keys and whether the ad object became active. The backend is configured before the
// controller wakes, since the forced status, deep link and remote values given there steer the
// start-up. The static settings outlive a controller, so tests that wake more than one reset the
// process state in between. Where log lines or keys are checked without stepping, waitIdle() first
// lets the dependency check's thread finish.
class AdControllerLifecycle : public testing_support::EngineTest {
protected:
    /// The loading scene's shape: an inactive ad manager holding the inactive ad object.
    AdController& wake(BackendSetup setup = {}) {
        Backend::configure(std::move(setup));
        engine::GameObject& manager = engine::GameObject::create("AdManager");
        // Inactive while it is put together: a controller added to an active object starts at
        // once, which here would be before FBAdsGameObject is set. The setActive(true) at the end
        // is what starts it.
        manager.setActive(false);
        auto& controller = manager.addComponent<AdController>();
        engine::GameObject& ads = engine::GameObject::create("FBAds", &manager.transform());
        // Switched off in its own right, so activating the manager does not switch it on. If it is
        // active later, the controller did that.
        ads.setActive(false);
        controller.FBAdsGameObject = &ads;
        adObject = &ads;
        manager.setActive(true);
        return controller;
    }
    // The key is held for one frame and released for the next, so every call counts as a new
    // press.
    void pressBack() {
        world().input().press(engine::KeyCode::Escape);
        step();
        world().input().release(engine::KeyCode::Escape);
        step();
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& line : log.lines()) out.push_back(line.text);
        return out;
    }
    engine::GameObject* adObject = nullptr;
};

TEST_F(AdControllerLifecycle, WithoutRemoteValuesRunsTheFiveStatesInOrder) {
    AdController& controller = wake();
    EXPECT_EQ(AdController::instance->get(), &controller);
    // Waking alone does not make the backend ready; that takes later frames.
    EXPECT_FALSE(AdController::firebaseInitialized);
    step(4);
    const std::vector<std::string> expected = {"Backend ready: dependencies available", "database saved..!",
                                               "RemoteConfig done..!", "Activating the fetched remote values",
                                               "prostarts", "READ DONE"};
    // Keeps just the expected lines, in logged order and with repeats. Other log output does no
    // harm, but a swapped, missing or doubled state fails the comparison.
    std::vector<std::string> seen;
    for (const std::string& t : texts())
        if (std::find(expected.begin(), expected.end(), t) != expected.end()) seen.push_back(t);
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(controller.onTimeDone);
    EXPECT_TRUE(adObject->activeInHierarchy());
    EXPECT_EQ(*AdController::needFBBanner, "");
    EXPECT_EQ(RemoteConfig::fetchesStarted(), 1);
    EXPECT_TRUE(kits::ads::AdNetworkB::isInitialized());
    EXPECT_EQ(kits::ads::AdNetworkB::gameId(), deployment::kAdNetworkBGameIdentifier);
    step(10);
    EXPECT_EQ(log.count("READ DONE"), 1) << "never again";
}

TEST_F(AdControllerLifecycle, AFailedDependencyCheckNamesTheStatusAndNeverFetches) {
    BackendSetup setup;
    setup.forcedStatus = DependencyStatus::UnavailableMissingDependencies;
    wake(setup);
    // Well beyond the four frames in which a good start-up finishes, so a late fetch would show.
    step(10);
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "Could not resolve all backend dependencies: MissingDependencies"));
    EXPECT_EQ(RemoteConfig::fetchesStarted(), 0);
    EXPECT_FALSE(log.contains("database saved..!"));
    EXPECT_FALSE(adObject->activeSelf());
    // Before the backend is ready, each level event logs its own error and leaves the journal
    // empty. fireLFail reports itself as fireLFailed.
    AdController::fireLStarted();
    AdController::fireLCompleted();
    AdController::fireLFail();
    for (const char* line : {"fire not inited fireLStarted", "fire not inited fireLCompleted", "fire not inited fireLFailed"})
        EXPECT_TRUE(log.has(engine::LogLevel::Error, line)) << line;
    EXPECT_TRUE(Analytics::journal().empty());
}

TEST_F(AdControllerLifecycle, LevelEventsCarryTheCurrentLevelOnceReady) {
    wake();
    // Two frames are enough here: the events need a ready backend, not the finished walk through
    // the remote values.
    step(2);
    AdController::CurrentSelectedLevel = 12;
    AdController::fireLStarted();
    AdController::fireLCompleted();
    AdController::fireLFail();
    auto journal = Analytics::journal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0].name, Analytics::kEventLevelStart);
    EXPECT_EQ(journal[1].name, Analytics::kEventLevelUp);
    EXPECT_EQ(journal[2].name, Analytics::kEventLevelEnd);
    for (const auto& e : journal) {
        ASSERT_EQ(e.parameters.size(), 1u);
        EXPECT_EQ(e.parameters[0].name, Analytics::kParameterLevel);
        // The expected value is built in the parameter's own type from a 64-bit 12, so the level
        // has to be sent as a number.
        EXPECT_EQ(e.parameters[0].value, (decltype(e.parameters[0].value){std::int64_t{12}}));
    }
}

TEST_F(AdControllerLifecycle, FirstRunKeysAreWrittenOnceAndKept) {
    engine::LocalClock::setStart(engine::DateTime::fromCivil(2024, 1, 5, 9));
    wake();
    kits::backend::waitIdle();  // the dependency check logs from its own thread
    // Month and day without padding or year: 5 January gives M1D5. The second run, on 22 August,
    // would give M8D22 if it wrote the key again.
    EXPECT_EQ(engine::Settings::getString("HeatMapDate"), "M1D5");
    EXPECT_EQ(engine::Settings::getString("myHeatMapKey"), engine::SystemInfo::deviceUniqueIdentifier());
    EXPECT_EQ(engine::Settings::getString("heatmapstring"), "*");
    EXPECT_FALSE(log.contains("alreadyCountry="));

    testing_support::resetProcessState();  // a later run on another date, on the same store
    // The reset covers process-wide state, so the fixture's store is installed again; through it
    // the second run finds the first run's keys. The edits below have to come before wake(), which
    // reads them.
    engine::Settings::install(&store());
    engine::Settings::setString("heatmapstring", "edited");
    engine::Settings::setString("myCountryID", "DE");
    engine::Settings::setString("myCountryName", "Germany");
    engine::LocalClock::setStart(engine::DateTime::fromCivil(2024, 8, 22));
    wake();
    kits::backend::waitIdle();
    EXPECT_EQ(engine::Settings::getString("HeatMapDate"), "M1D5");
    EXPECT_EQ(engine::Settings::getString("heatmapstring"), "edited");
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "alreadyCountry=DE"));
}

TEST_F(AdControllerLifecycle, TheBackKeyAsksForTheExitVideoOnEveryOtherPress) {
    using K = AdRequest::Kind;
    struct Case {
        const char* needFBAd;
        const char* needFBBanner;
        std::vector<AdRequest> firstPress;
    };
    // The word "exit" counts anywhere in needFBAd, so "gl exit" asks for the video too. The banner
    // comes only along with the video: in the last row needFBBanner says "exit", but without it in
    // needFBAd nothing is requested.
    const std::vector<Case> cases = {
        {"exit", "exit", {{K::Video, true}, {K::ShowBottom, true}}},
        {"gl exit", "ls", {{K::Video, true}}},
        {"gl", "exit", {}},
    };
    for (const Case& c : cases) {
        testing_support::resetProcessState();
        // With the dependency check failing, no remote values are fetched that could replace the
        // two settings assigned below.
        AdController& controller = wake({.forcedStatus = DependencyStatus::UnavailableOther});
        step();
        AdController::needFBAd = c.needFBAd;
        AdController::needFBBanner = c.needFBBanner;
        // Drops whatever start-up requested, so that the list holds the requests of the press
        // alone.
        AdRequests::clear();
        pressBack();
        EXPECT_EQ(AdRequests::recent(), c.firstPress) << c.needFBAd << "/" << c.needFBBanner;
        AdRequests::clear();
        pressBack();
        EXPECT_TRUE(AdRequests::recent().empty()) << "the second press only clears";
        EXPECT_FALSE(controller.onExitPage);
        pressBack();
        EXPECT_EQ(AdRequests::recent(), c.firstPress) << "the third asks again";
        // The old controller has to be gone before the next case wakes its own, or both would
        // answer the back key.
        controller.gameObject().destroy();
        step();
    }
}

TEST_F(AdControllerLifecycle, ADeepLinkIsStoredBeforeItsHandlerRuns) {
    wake({.deepLink = std::string("https://vantoro.example/open?tzrtester")});
    step();
    // The part after the question mark, tzrtester, becomes a stored key with the value 1000 and a
    // user property holding the device model. The handler logs the stored link, and the next test
    // shows it logging noDynamicLink when none was stored, so the full link in the log proves that
    // storing came first.
    EXPECT_EQ(*AdController::myDynamicLink, "https://vantoro.example/open?tzrtester");
    EXPECT_EQ(engine::Settings::getInt("tzrtester"), 1000);
    EXPECT_EQ(Analytics::userProperty("tzrtester"), engine::SystemInfo::deviceModel());
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "Received dynamic link https://vantoro.example/open?tzrtester"));
}

TEST_F(AdControllerLifecycle, TheHandlerWithTheCompiledInLinkSetsNothing) {
    AdController& controller = wake();
    // A null sender and empty arguments are enough, because the handler works from myDynamicLink
    // and not from what it is passed.
    controller.OnDynamicLink(nullptr, {});
    EXPECT_FALSE(engine::Settings::hasKey("tzrtester"));
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "Received dynamic link noDynamicLink"));
}

TEST_F(AdControllerLifecycle, ATrailingUnderscoreInTheRatingLevelsKeepsTheAdObjectInactive) {
    // The process id keeps test processes running side by side from sharing the file.
    fs::path file = fs::temp_directory_path() / ("vantoro-remote-" + std::to_string(::getpid()) + ".json");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the controller reads it. After 3 and 5 the trailing underscore leaves an empty piece,
    // and the walk ends there. needAds has been applied by then and needFBAd has not, although the
    // file lists them the other way round: the controller sets the order, not the file.
    std::ofstream(file) << R"({"rinlevels": "3_5_", "needFBAd": "exit", "needAds": "yes"})";
    wake({.remoteSource = file.string()});
    step(5);
    fs::remove(file);
    EXPECT_TRUE(AdController::canShowAds.get());
    EXPECT_EQ(*AdController::RatingPopInLevels, (std::vector<int>{3, 5}));
    EXPECT_EQ(*AdController::needFBAd, "");
    EXPECT_FALSE(adObject->activeSelf());
    EXPECT_FALSE(log.contains("READ DONE"));
}

TEST_F(AdControllerLifecycle, HouseAdImagesAreBuiltRightAfterAWalkThatReachedItsEnd) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> values;
        bool built;
    };
    const std::string one = test_pictures::png3x2(), two = test_pictures::jpeg5x4();
    const Case cases[] = {
        {"walk done", {{"StrImg1", one}, {"StrImg2", two}}, true},
        {"walk stopped at the rating levels", {{"StrImg1", one}, {"StrImg2", two}, {"rinlevels", "3_"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::resetProcessState();
        // The image lines are counted per case, so those of the case before must go.
        log.clear();
        AdController& controller = wake({.defaults = c.values});
        // Stops in the very frame that sets onTimeDone, with ten frames as the limit, because the
        // first picture has to exist in that frame already. onTimeDone is set in both cases, so it
        // does not tell whether the walk reached its end.
        for (int i = 0; i < 10 && !controller.onTimeDone; ++i) step();
        ASSERT_TRUE(controller.onTimeDone);
        EXPECT_EQ(static_cast<bool>(AdController::StrImgSprite1.get()), c.built) << "in the frame of the walk";
        EXPECT_FALSE(AdController::StrImgSprite2.get());
        // The second picture is built by a delayed call, which exists only after a complete walk.
        // It is still pending here and has run once 0.55 seconds have passed.
        EXPECT_EQ(controller.isInvoking("delaySecondSprite"), c.built);
        advance(0.55);
        EXPECT_EQ(static_cast<bool>(AdController::StrImgSprite2.get()), c.built);
        EXPECT_EQ(log.count("Image REady..!"), c.built ? 2 : 0);
        controller.gameObject().destroy();
        step();
    }
}

}  // namespace
