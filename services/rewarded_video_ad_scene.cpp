/*
 * Supplies the network A rewarded video for the FullScreenAdHolder base. LoadRewardedVideo makes
 * the ad and passes it to the base's load, and ShowRewardedVideo leaves showing to the base's
 * showHeld. Both, along with loadNextAd, are offered as operations that can be found by name.
 */
#include "services/rewarded_video_ad_scene.h"

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "services/ad_controller.h"

namespace {
// The texts are matched to the members of Lines by position, so their order matters.
const FullScreenAdHolder::Lines kLines = {
    "RewardedVideo ad loaded.",
    "RewardedVideo ad failed to load with error: ",
    "RewardedVideo ad logged impression.",
    "RewardedVideo ad clicked.",
    "Rewarded video ad did close.",
    {"Rewarded video activity destroyed without being closed first.",
     "Game should resume. User should not get a reward."},
    "RewardedVideoAdTest was destroyed!",
};
}  // namespace

RewardedVideoAdScene::RewardedVideoAdScene() : FullScreenAdHolder(kLines) {}

void RewardedVideoAdScene::Awake() {
    // Publishes this instance; a later one that wakes takes its place.
    mee = this;
    kits::ads::AdNetworkA::Initialize();
}

void RewardedVideoAdScene::LoadRewardedVideo() {
    // Replaces the held ad, dropping this holder's share of the old one. The identifier is read at
    // each load, so a changed FBRewaID applies from the next ad.
    rewardedVideoAd = std::make_shared<kits::ads::RewardedVideoAd>(AdController::FBRewaID.get());
    // Both handlers are in place before the load starts, so no answer can come ahead of them.
    rewardedVideoAd->setServerValidatedHandler([] { engine::Log::info("Rewarded video ad validated by server"); });
    rewardedVideoAd->setServerNotValidatedHandler(
        [] { engine::Log::info("Rewarded video ad not validated, or no response from server"); });
    load(*rewardedVideoAd);
}

bool RewardedVideoAdScene::ShowRewardedVideo() { return showHeld(); }

std::span<const engine::Operation> RewardedVideoAdScene::operations() const {
    static const engine::Operation ops[] = {
        engine::op<&RewardedVideoAdScene::LoadRewardedVideo>("LoadRewardedVideo"),
        engine::op<&RewardedVideoAdScene::ShowRewardedVideo>("ShowRewardedVideo"),
        engine::op<&RewardedVideoAdScene::loadNextAd>("loadNextAd"),
    };
    return ops;
}

namespace {
// Initialising this constant registers the class, before any code looks it up by name.
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<RewardedVideoAdScene>("RewardedVideoAdScene", "Behaviour")
        .field<bool>("isLoaded", &RewardedVideoAdScene::isLoaded)
        .field<bool>("didClose", &RewardedVideoAdScene::didClose)
        .staticField("mee", RewardedVideoAdScene::mee);
    return true;
}();
}  // namespace
