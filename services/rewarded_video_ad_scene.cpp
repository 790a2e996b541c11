#include "services/rewarded_video_ad_scene.h"

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "services/ad_controller.h"

void RewardedVideoAdScene::Awake() {
    mee = this;
    kits::ads::AdNetworkA::Initialize();
}

void RewardedVideoAdScene::Start() { LoadRewardedVideo(); }

void RewardedVideoAdScene::LoadRewardedVideo() {
    rewardedVideoAd = std::make_shared<kits::ads::RewardedVideoAd>(AdController::FBRewaID.get());
    kits::ads::RewardedVideoAd& ad = *rewardedVideoAd;
    ad.attach(gameObject());
    engine::Ref<RewardedVideoAdScene> self = this;
    ad.setLoadedHandler([self] {
        engine::Log::info("RewardedVideo ad loaded.");
        if (RewardedVideoAdScene* h = self.get()) h->isLoaded = true, h->didClose = false;
    });
    ad.setFailedHandler([](const std::string& error) {
        engine::Log::info("RewardedVideo ad failed to load with error: " + engine::printable(error));
    });
    ad.setImpressionHandler([] { engine::Log::info("RewardedVideo ad logged impression."); });
    ad.setClickedHandler([] { engine::Log::info("RewardedVideo ad clicked."); });
    ad.setServerValidatedHandler([] { engine::Log::info("Rewarded video ad validated by server"); });
    ad.setServerNotValidatedHandler(
        [] { engine::Log::info("Rewarded video ad not validated, or no response from server"); });
    ad.setClosedHandler([self] {
        engine::Log::info("Rewarded video ad did close.");
        RewardedVideoAdScene* h = self.get();
        if (!h) return;
        h->didClose = true;
        if (h->rewardedVideoAd) h->rewardedVideoAd->dispose();
    });
    ad.setActivityDestroyedHandler([self] {
        RewardedVideoAdScene* h = self.get();
        if (h && !h->didClose) {
            engine::Log::info("Rewarded video activity destroyed without being closed first.");
            engine::Log::info("Game should resume. User should not get a reward.");
        }
    });
    ad.load();
}

bool RewardedVideoAdScene::ShowRewardedVideo() {
    if (!isLoaded) return false;
    rewardedVideoAd->show();
    isLoaded = false;
    invoke("loadNextAd", 10);
    return true;
}

void RewardedVideoAdScene::loadNextAd() { LoadRewardedVideo(); }

void RewardedVideoAdScene::OnDestroy() {
    if (rewardedVideoAd) rewardedVideoAd->dispose();
    engine::Log::info("RewardedVideoAdTest was destroyed!");
}

std::span<const engine::Operation> RewardedVideoAdScene::operations() const {
    static const engine::Operation ops[] = {
        engine::op<&RewardedVideoAdScene::LoadRewardedVideo>("LoadRewardedVideo"),
        engine::op<&RewardedVideoAdScene::ShowRewardedVideo>("ShowRewardedVideo"),
        engine::op<&RewardedVideoAdScene::loadNextAd>("loadNextAd"),
    };
    return ops;
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<RewardedVideoAdScene>("RewardedVideoAdScene", "Behaviour")
        .field("isLoaded", &RewardedVideoAdScene::isLoaded)
        .field("didClose", &RewardedVideoAdScene::didClose)
        .staticField("mee", RewardedVideoAdScene::mee);
    return true;
}();
}  // namespace
