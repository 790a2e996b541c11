#pragma once
// The rewarded holder: keeps one network A rewarded video loaded, shows it
// when asked and loads the next one 10 s (game time) after a show. The
// network's answer on the reward is only logged: the holder grants nothing.

#include <memory>

#include "engine/core/statics.h"
#include "kits/ads/network_a.h"
#include "services/full_screen_ad_holder.h"

class RewardedVideoAdScene : public FullScreenAdHolder {
public:
    RewardedVideoAdScene();

    /// The ad held now; after a close it is the disposed one until the next load.
    std::shared_ptr<kits::ads::RewardedVideoAd> rewardedVideoAd;
    static inline engine::Static<engine::Ref<RewardedVideoAdScene>> mee{};

    /// Makes a fresh ad for the current FBRewaID and asks it to load.
    void LoadRewardedVideo();
    /// True when a loaded ad was asked to show; the next load follows 10 s later.
    /// (Not inline: the dispatcher's call is what links this file, and with it the class's registration.)
    bool ShowRewardedVideo();

    void Awake() override;
    std::span<const engine::Operation> operations() const override;

protected:
    void loadFresh() override { LoadRewardedVideo(); }
    kits::ads::FullScreenAd* held() const override { return rewardedVideoAd.get(); }
};
