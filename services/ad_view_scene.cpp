/*
 * Loads, shows and replaces the two banner views of a single manager object that the static
 * requests reach through mee. Both showing flags start true, so the load made in Start creates
 * both slots, and their loaded handlers may show them while the loading phase lasts. After that
 * show_Bottom puts views on screen and sets their flags, and hideAll uses the flags to decide
 * which views LoadBanner throws away and loads again. The flags are static, so they outlive the
 * manager.
 */
#include "services/live_settings.h"
#include "services/ad_view_scene.h"

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "services/ad_controller.h"
#include "services/ad_requests.h"
#include "services/remote_config_reader.h"

namespace {
using live_settings::hasToken;
const char* trueFalse(bool v) { return v ? "True" : "False"; }
}  // namespace

void AdViewScene::Awake() {
    mee = this;
    // Under the persistent service controller it survives already, and stays
    // under the ad object; anywhere else it must be kept itself.
    engine::Transform* root = &transform();
    while (root->parent()) root = root->parent();
    if (!root->gameObject().persistent()) gameObject().markPersistent();
    // The manager's rectangle is the whole screen, so every resize and rotation reaches it.
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&transform())) {
        rect->setAnchorMin({0, 0});
        rect->setAnchorMax({1, 1});
        rect->setSizeDelta({0, 0});
    }
}

void AdViewScene::Start() {
    LoadBanner();
    bannerBiginningTime = static_cast<float>(gameObject().world()->time());
}

void AdViewScene::LoadBanner() {
    using kits::ads::BannerSize;
    using kits::ads::BannerView;
    // The old view is disposed before its pointer is overwritten. A slot whose flag is clear keeps
    // its view, which has not been shown since the last hide and can serve the next request.
    if (showing1 && adView) adView->dispose();
    if (showing2 && adView2) adView2->dispose();
    if (showing1) adView = std::make_shared<BannerView>(AdController::FBRectID.get(), BannerSize::Rectangle250);
    if (showing2) adView2 = std::make_shared<BannerView>(AdController::FBBannerID.get(), BannerSize::Banner90);
    if (showing1) adView->attach(gameObject());
    if (showing2) adView2->attach(gameObject());

    // Handlers go on before loadAd, so the answer to the load finds them in place. The test here
    // is on the view and not the flag, so a kept view has its handlers set again.
    if (adView) listen(&AdViewScene::adView, "1", kits::ads::Edge::Bottom, showing1);
    if (adView2) listen(&AdViewScene::adView2, "2", kits::ads::Edge::Top, showing2);
    if (showing1) adView->loadAd();
    if (showing2) adView2->loadAd();
}

// During the loading phase a slot the loading settings name shows as soon as it
// has loaded, the banner at the top; later ones wait for a page to ask.
void AdViewScene::listen(std::shared_ptr<kits::ads::BannerView> AdViewScene::*slot, const char* token,
                         kits::ads::Edge firstEdge, engine::Static<bool>& showing) {
    // The handlers can run after the manager is gone, so they hold a Ref and check it instead of
    // capturing this. Capturing showing by reference is sound because it is one of the static
    // flags.
    engine::Ref<AdViewScene> self = this;
    (this->*slot)->setLoadedHandler([self, slot, token, firstEdge, &showing] {
        AdViewScene* m = self.get();
        if (!m) return;
        m->currentScreenOrientation = engine::Screen::orientation();
        if (forTheFirstLoading && hasToken(AdController::LOADING_Banners, token)) {
            if (m->*slot) (m->*slot)->show(firstEdge);
            showing = true;
        }
    });
    (this->*slot)->setClickedHandler([self] {
        if (AdViewScene* m = self.get()) m->onClicked();
    });
}

// A tapped banner is replaced 1 s after the last tap.
void AdViewScene::onClicked() {
    // Cancelling first restarts the wait: taps at 0 s and 0.6 s lead to one hideAll at 1.6 s.
    cancelInvoke("hideAll");
    invoke("hideAll", 1);
}

void AdViewScene::show_Bottom(bool forceSmall) {
    // Recorded before the checks, so a request that shows nothing still appears in the list.
    AdRequests::record({AdRequest::Kind::ShowBottom, forceSmall});
    AdViewScene* m = mee->get();
    if (!m || RemoteConfigReader::utf16Length(AdController::needFBBanner.get()) < 2) return;
    const std::string& banner = AdController::needFBBanner;
    // With forceSmall and a slot 2 view, the token tests are skipped and slot 2 shows even if the
    // setting does not name it. Without that view, forceSmall falls back to the ordinary path. On
    // that path both slots can show in one call.
    if (!(forceSmall && m->adView2)) {
        if (hasToken(banner, "1") && m->adView) {
            engine::Log::error("bannerrrrrrrrrrrrrrdyyna1");
            m->adView->show(kits::ads::Edge::Bottom);
            showing1 = true;
        }
        if (!hasToken(banner, "2") || !m->adView2) return;
    }
    engine::Log::error("bannerrrrrrrrrrrrrr2");
    m->adView2->show(kits::ads::Edge::Bottom);
    showing2 = true;
}

void AdViewScene::hideAll() {
    AdRequests::record({AdRequest::Kind::HideAll, false});
    AdViewScene* m = mee->get();
    if (!m) return;
    // Cleared ahead of the early return, so the first call with a manager ends the loading phase
    // even when nothing is showing, and ahead of LoadBanner, so the fresh views do not show
    // themselves once loaded.
    forTheFirstLoading = false;
    if (!showing1 && !showing2) {
        engine::Log::error("hideAll ");
        return;
    }
    engine::Log::error(std::string("hideAllBanners ") + trueFalse(showing1) + "," + trueFalse(showing2));
    // Must run before the flags are cleared: LoadBanner replaces only flagged slots, and with both
    // flags false the old banners would stay on screen.
    m->LoadBanner();
    showing1 = false;
    showing2 = false;
}

void AdViewScene::OnRectTransformDimensionsChange() {
    if (!adView) return;
    const engine::ScreenOrientation now = engine::Screen::orientation();
    // A resize that keeps the orientation needs nothing; after a rotation the shown views are
    // asked to show again at the edge they had.
    if (now == currentScreenOrientation) return;
    if (showing1) adView->show(kits::ads::Edge::Bottom);
    if (adView2 && showing2) adView2->show(forTheFirstLoading ? kits::ads::Edge::Top : kits::ads::Edge::Bottom);
    currentScreenOrientation = now;
}

void AdViewScene::OnDestroy() {
    // Disposed whatever the flags say, since a slot that is not showing still holds a view.
    if (adView) adView->dispose();
    if (adView2) adView2->dispose();
    engine::Log::info("AdViewTest was destroyed!");
}

std::span<const engine::Operation> AdViewScene::operations() const {
    // Static because the returned span points into this array and must stay valid after the call.
    static const engine::Operation ops[] = {
        engine::op<&AdViewScene::hideAll>("hideAll"),
        engine::op<&AdViewScene::show_Bottom>("show_Bottom"),
        engine::op<&AdViewScene::LoadBanner>("LoadBanner"),
    };
    return ops;
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<AdViewScene>("AdViewScene", "Behaviour")
        .field("currentScreenOrientation", &AdViewScene::currentScreenOrientation,
               engine::enumType({"Portrait", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight"}))
        .staticField("mee", AdViewScene::mee)
        .staticField("bannerBiginningTime", AdViewScene::bannerBiginningTime)
        .staticField("forTheFirstLoading", AdViewScene::forTheFirstLoading)
        .staticField("showing1", AdViewScene::showing1)
        .staticField("showing2", AdViewScene::showing2);
    return true;
}();
}  // namespace
