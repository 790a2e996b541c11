#pragma once
// The full-screen holder: keeps one network A full-screen ad loaded, shows it
// when asked and loads the next one 10 s (game time) after a show. A failed
// load is only logged: that format stays unavailable for the run.

#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/statics.h"
#include "kits/ads/network_a.h"

class InterstitialAdScene : public engine::Behaviour {
public:
    /// The ad held now; after a close it is the disposed one until the next load.
    std::shared_ptr<kits::ads::InterstitialAd> interstitialAd;
    bool isLoaded = false;
    bool didClose = false;
    static inline engine::Static<engine::Ref<InterstitialAdScene>> mee{};

    /// Makes a fresh ad for the current FBFullID and asks it to load.
    void LoadInterstitial();
    /// True when a loaded ad was asked to show; the next load follows 10 s later.
    bool ShowInterstitial();
    void loadNextAd();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    std::span<const engine::Operation> operations() const override;
};
