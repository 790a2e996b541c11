#pragma once
// The banner manager: one long-lived object owning two network A banner
// views. Slot 1 (`adView`) is the 250-high rectangle for FBRectID, slot 2
// (`adView2`) the 90-high banner for FBBannerID. Pages call the two static
// requests at any time; with no manager alive (or banners switched off) they
// do nothing. A slot is hidden by disposing its view and loading a fresh one.

#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/statics.h"
#include "engine/device/screen.h"
#include "kits/ads/network_a.h"

class AdViewScene : public engine::Behaviour {
public:
    std::shared_ptr<kits::ads::BannerView> adView;
    std::shared_ptr<kits::ads::BannerView> adView2;
    engine::ScreenOrientation currentScreenOrientation = engine::ScreenOrientation::Portrait;

    static inline engine::Static<engine::Ref<AdViewScene>> mee{};
    /// Game-clock time at which the banner manager started its first load; 0 until then.
    static inline engine::Static<float> bannerBiginningTime{0.0f};
    /// The loading phase: from process start until the first hideAll.
    static inline engine::Static<bool> forTheFirstLoading{true};
    /// Shown since the last hide (set by a show request whether or not its ad has loaded).
    static inline engine::Static<bool> showing1{true};
    static inline engine::Static<bool> showing2{true};

    /// Shows the allowed banner slots at the bottom edge; `forceSmall` asks for slot 2 alone.
    static void show_Bottom(bool forceSmall);
    /// Takes every shown banner off the screen and prepares fresh ones; ends the loading phase.
    static void hideAll();
    /// Recreates and reloads the slots whose showing flag is set.
    void LoadBanner();

    void Awake() override;
    void Start() override;
    void OnRectTransformDimensionsChange() override;
    void OnDestroy() override;
    std::span<const engine::Operation> operations() const override;

private:
    void listen(std::shared_ptr<kits::ads::BannerView> AdViewScene::*slot, const char* token,
                kits::ads::Edge firstEdge, engine::Static<bool>& showing);
    void onClicked();
};
