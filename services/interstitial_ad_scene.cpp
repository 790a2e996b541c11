/*
 * Supplies the shared full-screen holder with its log lines and its interstitial ad object.
 * Loading builds a new ad and passes it to the inherited load, and showing goes to the inherited
 * showHeld. The class registers itself with the property registry during static initialisation.
 */
#include "services/interstitial_ad_scene.h"

#include "engine/core/property_registry.h"
#include "services/ad_controller.h"

namespace {
const FullScreenAdHolder::Lines kLines = {
    "Interstitial ad loaded.",
    "Interstitial ad failed to load with error: ",
    "Interstitial ad logged impression.",
    "Interstitial ad clicked.",
    "Interstitial ad did close.",
    {"Interstitial activity destroyed without being closed first.", "Game should resume."},
    "InterstitialAdTest was destroyed!",
};
}  // namespace

InterstitialAdScene::InterstitialAdScene() : FullScreenAdHolder(kLines) {}

// The instance that woke last is the one other code reaches through mee.
void InterstitialAdScene::Awake() { mee = this; }

void InterstitialAdScene::LoadInterstitial() {
    // The id is read at each load, so a changed FBFullID takes effect with the next ad, not the
    // one already held.
    interstitialAd = std::make_shared<kits::ads::InterstitialAd>(AdController::FBFullID.get());
    load(*interstitialAd);
}

bool InterstitialAdScene::ShowInterstitial() { return showHeld(); }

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
        .field<bool>("isLoaded", &InterstitialAdScene::isLoaded)
        .field<bool>("didClose", &InterstitialAdScene::didClose)
        .staticField("mee", InterstitialAdScene::mee);
    return true;
}();
}  // namespace
