#pragma once
// The ad object as the loading scene holds it: both video holders and the
// banner manager, woken together with network B started.

#include "engine/core/world.h"
#include "kits/ads/network_b.h"
#include "kits/ads/simulation.h"
#include "services/ad_view_scene.h"
#include "services/interstitial_ad_scene.h"
#include "services/rewarded_video_ad_scene.h"
#include "tests/support/engine_test.h"

class AdObjectTest : public testing_support::EngineTest {
protected:
    /// Wakes the ad object and runs until every first load has been answered.
    void wakeAds(bool banners = true) {
        engine::GameObject& ads = engine::GameObject::create("FBAds");
        ads.setActive(false);
        engine::GameObject::create("InterstitialAds", &ads.transform()).addComponent<InterstitialAdScene>();
        engine::GameObject::create("RewardedVideoAds", &ads.transform()).addComponent<RewardedVideoAdScene>();
        if (banners) engine::GameObject::create("BannerAds", &ads.transform()).addComponent<AdViewScene>();
        kits::ads::AdNetworkB::Initialize("test");
        ads.setActive(true);
        advance(2);
    }
    InterstitialAdScene& full() { return *InterstitialAdScene::mee->get(); }
    RewardedVideoAdScene& rewarded() { return *RewardedVideoAdScene::mee->get(); }
};
