#pragma once
// The rewarded holder: keeps one network A rewarded video loaded, shows it
// when asked and loads the next one 10 s (game time) after a show. A failed
// load is only logged: that format stays unavailable for the run.

#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/statics.h"
#include "kits/ads/network_a.h"

class RewardedVideoAdScene : public engine::Behaviour {
public:
    /// The ad held now; after a close it is the disposed one until the next load.
    std::shared_ptr<kits::ads::RewardedVideoAd> rewardedVideoAd;
    bool isLoaded = false;
    bool didClose = false;
    static inline engine::Static<engine::Ref<RewardedVideoAdScene>> mee{};

    /// Makes a fresh ad for the current FBRewaID and asks it to load.
    void LoadRewardedVideo();
    /// True when a loaded ad was asked to show; the next load follows 10 s later.
    bool ShowRewardedVideo();
    void loadNextAd();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    std::span<const engine::Operation> operations() const override;
};
