#include "services/ad_controller.h"

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "services/ad_requests.h"

bool AdController::ShowAnyVideoAd(bool forLCLF) {
    AdRequests::record({AdRequest::Kind::Video, forLCLF});
    return false;
}

void AdController::Awake() {
    gameObject().markPersistent();
    if (instance->get() != nullptr) {
        engine::Log::info("already..!");
        return;
    }
    instance = this;
}

namespace {
engine::FieldType boolType() { return engine::scalarType(engine::ValueKind::Bool); }

const bool kRegistered = [] {
    using A = AdController;
    engine::PropertyRegistry::global()
        .add<A>("AdController", "Behaviour")
        .field("onExitPage", &A::onExitPage)
        .field("onTimeDone", &A::onTimeDone)
        .field("FBAdsGameObject", &A::FBAdsGameObject)
        .staticField("instance", A::instance)
        .staticField("myDynamicLink", A::myDynamicLink)
        .staticField("loadObjects", A::loadObjects)
        .staticField("FBBannerID", A::FBBannerID)
        .staticField("FBRectID", A::FBRectID)
        .staticField("FBRewaID", A::FBRewaID)
        .staticField("FBFullID", A::FBFullID)
        .staticField("LOADING_Banners", A::LOADING_Banners)
        .staticField("actr", A::actr)
        .staticField("actr_rand", A::actr_rand)
        .staticField("actr_type", A::actr_type)
        .staticField("needFBBanner", A::needFBBanner)
        .staticField("OnlineMessage", A::OnlineMessage)
        .staticField("needWatchForUnlockLevels", A::needWatchForUnlockLevels)
        .staticField("needCloseOnRate", A::needCloseOnRate)
        .staticField("StrImgSprite1", A::StrImgSprite1)
        .staticField("StrImgSprite2", A::StrImgSprite2)
        .staticField("LP_AdPlacement_ClickTo", A::LP_AdPlacement_ClickTo)
        .staticField("RP_AdPlacement_ClickTo", A::RP_AdPlacement_ClickTo)
        .staticField("adOnExit", A::adOnExit)
        .staticField("isAutoModeEnable", A::isAutoModeEnable)
        .staticField("adsSdkData", A::adsSdkData)
        .staticField("RatingPopInLevels", A::RatingPopInLevels)
        .staticField("RateDesc", A::RateDesc)
        .staticField("rateTextForToast", A::rateTextForToast)
        .staticField("ProLevelStartsDate", A::ProLevelStartsDate)
        .staticCustom(
            "firebaseInitialized", boolType(), [] { return engine::Value(static_cast<bool>(A::firebaseInitialized)); },
            [](const engine::Value& v, std::string& error) {
                auto* b = v.as<bool>();
                if (!b) return error = "expects bool, got " + v.describe(), false;
                A::firebaseInitialized = *b;
                return true;
            })
        .staticField("replyFromDeve", A::replyFromDeve)
        .staticField("canShowAds", A::canShowAds)
        .staticField("AdCounter", A::AdCounter)
        .staticField("CurrentSelectedLevel", A::CurrentSelectedLevel)
        .staticField("needFBAd", A::needFBAd)
        .staticField("needFBAdOnLCLFalso", A::needFBAdOnLCLFalso);
    return true;
}();
}  // namespace
