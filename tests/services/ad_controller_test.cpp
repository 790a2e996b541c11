// The live settings as compiled in, the key-name constants, the single
// controller, and the ad requests before any ad machinery exists.

#include <gtest/gtest.h>

#include <regex>

#include "engine/device/application.h"

#include "kits/backend/task.h"
#include "services/ad_controller.h"
#include "services/ad_requests.h"
#include "services/ad_view_scene.h"
#include "services/xml_to_firebase_remote.h"
#include "tests/support/engine_test.h"

#include "tests/services/ad_controller_probe.h"

namespace {

using testing_support::EngineTest;
using AdControllerTest = EngineTest;

// Checks the controller's static settings, its registration as the single instance and the ad
// calls, with no remote values involved. The settings are shared by the whole process, so the
// tests rely on resetProcessState() to bring the compiled-in values back after a change. A setting
// is a wrapper: * and get() give its value, and -> reaches into it, so instance->get() asks the
// held reference for its controller. Adding a controller to an active object registers it at once,
// without a frame. The last test needs no engine and compares a table of constants.
TEST_F(AdControllerTest, LiveSettingsHoldTheirCompiledInValues) {
    EXPECT_FALSE(AdController::instance->get());
    EXPECT_EQ(*AdController::myDynamicLink, "noDynamicLink");
    EXPECT_FALSE(AdControllerProbe::tempCounter());
    EXPECT_FALSE(AdController::loadObjects.get());
    EXPECT_EQ(*AdController::LOADING_Banners, "");
    EXPECT_EQ(*AdController::actr, "");
    EXPECT_EQ(AdController::actr_rand.get(), -1);
    EXPECT_EQ(AdController::actr_type.get(), -1);
    EXPECT_EQ(*AdController::needFBBanner, "yes");
    EXPECT_EQ(*AdController::OnlineMessage, "Coming Soon..!");
    EXPECT_TRUE(AdController::needWatchForUnlockLevels.get());
    EXPECT_FALSE(AdController::needCloseOnRate.get());
    EXPECT_FALSE(AdController::StrImgSprite1->get());
    EXPECT_FALSE(AdController::StrImgSprite2->get());
    EXPECT_EQ(*AdController::LP_AdPlacement_ClickTo, "");
    EXPECT_EQ(*AdController::RP_AdPlacement_ClickTo, "");
    EXPECT_FALSE(AdController::adOnExit.get());
    EXPECT_FALSE(AdController::isAutoModeEnable.get());
    EXPECT_EQ(*AdController::adsSdkData, (std::vector<std::string>{"U", "I", "iu"}));
    EXPECT_TRUE(AdController::RatingPopInLevels->empty());
    EXPECT_EQ(*AdController::RateDesc, "");
    EXPECT_EQ(*AdController::rateTextForToast, "Please give us good rating,\n Thank You..!");
    EXPECT_EQ(*AdController::ProLevelStartsDate, "STARTS 22/08/1111");
    EXPECT_FALSE(AdController::firebaseInitialized);
    EXPECT_FALSE(AdControllerProbe::isInitDone());
    EXPECT_EQ(*AdController::replyFromDeve, "");
    EXPECT_FALSE(AdController::canShowAds.get());
    EXPECT_EQ(AdController::AdCounter.get(), 0);
    EXPECT_FALSE(AdControllerProbe::firstLevelAlsoAd());
    EXPECT_FALSE(AdControllerProbe::needAdOnLCLF());
    EXPECT_EQ(AdController::CurrentSelectedLevel.get(), 0);
    EXPECT_EQ(*AdController::needFBAd, "");
    EXPECT_FALSE(AdController::needFBAdOnLCLFalso.get());

    // regex_match has to match the whole text, so each id must be digits, one underscore and
    // digits, with nothing around them. Only the shape is checked, which lets the ids change
    // without touching the test.
    const std::regex placement("[0-9]+_[0-9]+");
    for (const std::string* id : {&AdController::FBBannerID.get(), &AdController::FBRectID.get(),
                                  &AdController::FBRewaID.get(), &AdController::FBFullID.get()})
        EXPECT_TRUE(std::regex_match(*id, placement)) << *id;

    // Built on its own and not added to a game object, so no start-up runs and the members show
    // their initial values.
    AdController controller;
    EXPECT_FALSE(controller.onExitPage);
    EXPECT_FALSE(controller.onTimeDone);
}

TEST_F(AdControllerTest, ProcessResetRestoresChangedSettings) {
    // A text, a list and a flag, each moved off its compiled-in value. The list shrinks to one
    // entry, so a size of 3 afterwards shows that it was restored and not merely left alone.
    AdController::needFBAd = "gl menu";
    AdController::adsSdkData = std::vector<std::string>{"I"};
    AdController::firebaseInitialized = true;
    testing_support::resetProcessState();
    EXPECT_EQ(*AdController::needFBAd, "");
    EXPECT_EQ(AdController::adsSdkData->size(), 3u);
    EXPECT_FALSE(AdController::firebaseInitialized);
}

TEST_F(AdControllerTest, FirstControllerRegistersAndASecondOnlySaysAlready) {
    auto& first = engine::GameObject::create("AdManager").addComponent<AdController>();
    kits::backend::waitIdle();  // the dependency check logs from its own thread
    EXPECT_EQ(AdController::instance->get(), &first);
    EXPECT_TRUE(first.gameObject().persistent());
    EXPECT_FALSE(log.contains("already..!"));

    // The second controller logs "already..!" and leaves the instance as it was, but its object is
    // made persistent all the same. Both objects therefore live on, and only the first is
    // reachable through instance.
    auto& second = engine::GameObject::create("AdManager2").addComponent<AdController>();
    kits::backend::waitIdle();
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "already..!"));
    EXPECT_EQ(AdController::instance->get(), &first);
    EXPECT_TRUE(second.gameObject().persistent());
    step();
    EXPECT_NE(world().find("AdManager2"), nullptr) << "the newer controller is not removed";

    // The step lets the destruction take effect, after which the held reference no longer counts
    // as a live controller and the next one can register. The second controller is still alive,
    // and the check asks only that there is an instance, not which one it is.
    first.gameObject().destroy();
    step();
    engine::GameObject::create("AdManager3").addComponent<AdController>();
    EXPECT_NE(AdController::instance->get(), nullptr) << "a dead instance does not block a new one";
}

TEST_F(AdControllerTest, RequestsBeforeAnyAdObjectAreHarmless) {
    // With no ad object, a video request answers false on Android and iPhone and true elsewhere.
    // The argument makes no difference to that, so both values are tried on each platform.
    for (auto platform : {engine::RuntimePlatform::Android, engine::RuntimePlatform::IPhonePlayer,
                          engine::RuntimePlatform::Other}) {
        engine::Application::setPlatform(platform);
        // Off Android and iOS the editor answer stands in for the missing ad.
        const bool editor = platform == engine::RuntimePlatform::Other;
        EXPECT_EQ(AdController::ShowAnyVideoAd(false), editor);
        EXPECT_EQ(AdController::ShowAnyVideoAd(true), editor);
        // These calls return nothing to compare; the point is that they come back when there is no
        // ad object to show or hide.
        AdViewScene::show_Bottom(true);
        AdViewScene::show_Bottom(false);
        AdViewScene::hideAll();
    }
    // Still at its starting value, so none of the show calls above began a banner. It was never
    // computed, which is why an exact comparison of floats works.
    EXPECT_EQ(AdViewScene::bannerBiginningTime.get(), 0.0f);
}

// A plain TEST, since the constants need neither a world nor a store.
TEST(XmlToFirebaseRemote, FortyFiveConstantsInDeclaredOrder) {
    // Each pair is the constant's name and the key text it stands for. The two often differ, as
    // with RateInLvls and "rinlevels", so a key cannot be derived from its name, and both are
    // checked.
    const std::pair<const char*, const char*> expected[] = {
        {"RateDesc", "rtdehtml"}, {"ShareDesc", "shde"}, {"RateInLvls", "rinlevels"}, {"ShareInLvls", "sinlevels"},
        {"ThanksInLvls", "tinlevels"}, {"RateCoins", "rcoins"}, {"ShareCoins", "scoins"},
        {"DiscountPopMenu", "dipopmenu"}, {"DiscountPopUPLS", "diupls"}, {"Addelay", "Addelay"},
        {"lcaddelay", "lcaddelay"}, {"lfaddelay", "lfaddelay"}, {"prelfdelay", "prelfdelay"},
        {"upldelay", "upldelay"}, {"RotationType", "RotationType"}, {"TzrVInThisPage", "TzrVInThisPage"},
        {"XMLServerLink", "xmlServerLink"}, {"VForNextLevel", "VForNextLevel"}, {"showLockCars", "showLockCars"},
        {"showLockLvs", "showLockLvs"}, {"RotationRewardType", "RotationRewardType"}, {"AdInpages", "Ainpages"},
        {"urlFB", "urlFB"}, {"videoLink", "videoLink"}, {"videoYULink", "YULink"}, {"fexit", "fexit"},
        {"fexit2", "fexit2"}, {"fexitAd", "fexitAd"}, {"AdmobIsImpOnExit", "AdmobIsImpOnE"},
        {"onEPageShownAd", "onEPageShownAd"}, {"needUpgradeCarWatchVideo", "needUpgradeCarWatchVideo"},
        {"needtoWaitRate", "needtoWaitRate"}, {"videoYURect", "YURect"}, {"linkto", "linkto"},
        {"directLevel", "directLevel"}, {"fixedFrameUpdate", "fixedFrameUpdate"}, {"videoExitButton", "vExitBtn"},
        {"cPromoCode", "cpromocode"}, {"lPromoCode", "lpromocode"}, {"exita", "exita"},
        {"ingameWentMaxTrials", "ingameMaxTrails"}, {"ingameexita", "ingexita"}, {"aicardata", "aicardata"},
        {"PRICL", "PRICL"}, {"PLCL", "PLCL"},
    };
    // Ties the table's length to the loop's bound at compile time, so a row added or dropped here
    // without changing the count does not build.
    static_assert(std::size(expected) == 45);
    for (std::size_t i = 0; i < 45; ++i) {
        // Compares by position and by text: a constant inserted in the middle of kAll shifts those
        // behind it, and the printed index shows where the order first breaks.
        EXPECT_STREQ(XmlToFirebaseRemote::kAll[i].name, expected[i].first) << i;
        EXPECT_STREQ(XmlToFirebaseRemote::kAll[i].value, expected[i].second) << i;
    }
    // The loop reads only kAll; these two lines go through the named constants that other code
    // would use.
    EXPECT_STREQ(XmlToFirebaseRemote::RateDesc, "rtdehtml");
    EXPECT_STREQ(XmlToFirebaseRemote::RateInLvls, "rinlevels");
}

}  // namespace
