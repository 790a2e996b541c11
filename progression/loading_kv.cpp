/*
 * Brings the game up and then serves as its loading overlay. Start publishes the object through
 * mee and, after a short delay, dealyLoadScene activates the ad manager and begins a routine that
 * loads scene 1 while filling the bar. From then on the static showLoading and hideLoading switch
 * that same object on and off, so they depend on Start having run. Loading is a separate spinner
 * that animates its own rectangle and image.
 */
#include "progression/loading_kv.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "services/live_settings.h"
#include "services/ad_controller.h"
#include "services/ad_view_scene.h"

namespace {
using live_settings::hasToken;
}  // namespace

std::span<const engine::Operation> Loading_kv::operations() const {
    static const engine::Operation ops[] = {
        engine::op<&Loading_kv::dealyLoadScene>("dealyLoadScene"),
        engine::op<&Loading_kv::showLoading>("showLoading"),
        engine::op<&Loading_kv::hideLoading>("hideLoading"),
    };
    return ops;
}

void Loading_kv::Start() {
    mee = this;
    // Without this the object would go away with the loading scene, and showLoading would have no
    // overlay to bring back.
    gameObject().markPersistent();
    // The string is the name listed in operations(), so the two have to change together.
    invoke("dealyLoadScene", 0.1);
}

void Loading_kv::dealyLoadScene() {
    // A scene without the ad manager is broken content; the game still loads.
    if (engine::GameObject* adManager = AdManagerObj.get())
        adManager->setActive(true);
    else
        engine::Log::error("Loading_kv: the scene has no AdManagerObj; the main scene loads without it");
    startRoutine(loadRoutine());
}

// Advances once per frame until the load is done. The operation is held in a member, so it stays
// alive while the routine is suspended.
engine::Routine Loading_kv::loadRoutine() {
    m_load = engine::Scenes::LoadSceneAsync(1);
    if (!m_load) co_return;
    while (!m_load->isDone()) {
        // The bar is full at a progress of 0.9: 0.45 shows as half, and 1.0 would give 1.11, which
        // the clamp cuts to 1.
        if (engine::Image* bar = filler.get()) bar->setFillAmount(std::clamp(m_load->progress() / 0.9f, 0.0f, 1.0f));
        co_await engine::nextFrame();
    }
}

// Static, so callers such as MissionStrip need no reference to the overlay. The ads are asked for
// even when there is no overlay to show.
void Loading_kv::showLoading() {
    if (Loading_kv* overlay = mee->get())
        overlay->gameObject().setActive(true);
    else
        engine::Log::error("showLoading: there is no loading overlay");
    if (hasToken(AdController::needFBBanner, "gl")) AdViewScene::show_Bottom(false);
    if (hasToken(AdController::needFBAd, "gl")) AdController::ShowAnyVideoAd(true);
}

void Loading_kv::hideLoading() {
    if (Loading_kv* overlay = mee->get())
        overlay->gameObject().setActive(false);
    else
        engine::Log::error("errorLoading");
    AdViewScene::hideAll();
}

void Loading::Start() {
    rectComponent = gameObject().getComponent<engine::RectTransform>();
    imageComp = gameObject().getComponent<engine::Image>();
    up = true;
}

// The rotation is scaled by the frame time, while the fill moves by a fixed step per call. The two
// parts are independent: without an image the spinner still turns.
void Loading::Update() {
    if (engine::RectTransform* rect = rectComponent.get()) rect->rotate({0, 0, rotateSpeed * engine::Time::deltaTime()});
    engine::Image* image = imageComp.get();
    if (!image) return;
    float f = image->fillAmount();
    // With the default speeds the fill climbs by 0.005 a frame to about 0.3, then falls by 0.01 a
    // frame until it is below 0.02. The frame that finds a limit reached only flips the direction
    // and leaves the fill alone.
    if (up && f < 0.3f)
        image->setFillAmount(f + openSpeed);
    else if (up)
        up = false;
    else if (f >= 0.02f)
        image->setFillAmount(f - closeSpeed);
    else
        up = true;
}

namespace {
const bool kRegistered = [] {
    auto& registry = engine::PropertyRegistry::global();
    registry.add<Loading_kv>("Loading_kv", "Behaviour")
        .field("filler", &Loading_kv::filler)
        .field("AdManagerObj", &Loading_kv::AdManagerObj)
        .staticField("mee", Loading_kv::mee);
    registry.add<Loading>("Loading", "Behaviour")
        .field("rectComponent", &Loading::rectComponent)
        .field("imageComp", &Loading::imageComp)
        .field("up", &Loading::up)
        .field("rotateSpeed", &Loading::rotateSpeed)
        .field("openSpeed", &Loading::openSpeed)
        .field("closeSpeed", &Loading::closeSpeed);
    return true;
}();
}  // namespace
