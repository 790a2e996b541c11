#pragma once
// The full-screen holder: keeps one network A full-screen ad loaded, shows it
// when asked and loads the next one 10 s (game time) after a show.

#include <memory>

#include "engine/core/statics.h"
#include "kits/ads/network_a.h"
#include "services/full_screen_ad_holder.h"

class InterstitialAdScene : public FullScreenAdHolder {
public:
    InterstitialAdScene();

    /// The ad held now; after a close it is the disposed one until the next load.
    std::shared_ptr<kits::ads::InterstitialAd> interstitialAd;
    static inline engine::Static<engine::Ref<InterstitialAdScene>> mee{};

    /// Makes a fresh ad for the current FBFullID and asks it to load.
    void LoadInterstitial();
    /// True when a loaded ad was asked to show; the next load follows 10 s later.
    /// (Not inline: the dispatcher's call is what links this file, and with it the class's registration.)
    bool ShowInterstitial();

    void Awake() override;
    std::span<const engine::Operation> operations() const override;

protected:
    void loadFresh() override { LoadInterstitial(); }
    kits::ads::FullScreenAd* held() const override { return interstitialAd.get(); }
};
