#include "services/interstitial_ad_scene.h"

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "services/ad_controller.h"

void InterstitialAdScene::Awake() { mee = this; }

void InterstitialAdScene::Start() { LoadInterstitial(); }

void InterstitialAdScene::LoadInterstitial() {
    interstitialAd = std::make_shared<kits::ads::InterstitialAd>(AdController::FBFullID.get());
    kits::ads::InterstitialAd& ad = *interstitialAd;
    ad.attach(gameObject());
    engine::Ref<InterstitialAdScene> self = this;
    ad.setLoadedHandler([self] {
        engine::Log::info("Interstitial ad loaded.");
        if (InterstitialAdScene* h = self.get()) h->isLoaded = true, h->didClose = false;
    });
    ad.setFailedHandler([](const std::string& error) {
        engine::Log::info("Interstitial ad failed to load with error: " + engine::printable(error));
    });
    ad.setImpressionHandler([] { engine::Log::info("Interstitial ad logged impression."); });
    ad.setClickedHandler([] { engine::Log::info("Interstitial ad clicked."); });
    ad.setClosedHandler([self] {
        engine::Log::info("Interstitial ad did close.");
        InterstitialAdScene* h = self.get();
        if (!h) return;
        h->didClose = true;
        if (h->interstitialAd) h->interstitialAd->dispose();
    });
    ad.setActivityDestroyedHandler([self] {
        InterstitialAdScene* h = self.get();
        if (h && !h->didClose) {
            engine::Log::info("Interstitial activity destroyed without being closed first.");
            engine::Log::info("Game should resume.");
        }
    });
    ad.load();
}

bool InterstitialAdScene::ShowInterstitial() {
    if (!isLoaded) return false;
    interstitialAd->show();
    isLoaded = false;
    invoke("loadNextAd", 10);
    return true;
}

void InterstitialAdScene::loadNextAd() { LoadInterstitial(); }

void InterstitialAdScene::OnDestroy() {
    if (interstitialAd) interstitialAd->dispose();
    engine::Log::info("InterstitialAdTest was destroyed!");
}

std::span<const engine::Operation> InterstitialAdScene::operations() const {
    static const engine::Operation ops[] = {
        engine::op<&InterstitialAdScene::LoadInterstitial>("LoadInterstitial"),
        engine::op<&InterstitialAdScene::ShowInterstitial>("ShowInterstitial"),
        engine::op<&InterstitialAdScene::loadNextAd>("loadNextAd"),
    };
    return ops;
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<InterstitialAdScene>("InterstitialAdScene", "Behaviour")
        .field("isLoaded", &InterstitialAdScene::isLoaded)
        .field("didClose", &InterstitialAdScene::didClose)
        .staticField("mee", InterstitialAdScene::mee);
    return true;
}();
}  // namespace
