/*
 * Controls when the loading overlay leaves the menu, and pauses and resumes a running mission.
 * OnEnable only schedules ShowBanners, which lifts the overlay when the delay is over. Pausing and
 * resuming mirror each other over the time scale, the pause page and the mission's controls, so a
 * change to one usually needs its counterpart in the other. The strips and the level list reach
 * this page through mee, which Awake sets.
 */
#include "progression/menu_page.h"

#include <string_view>

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "game/gun_selection.h"
#include "game/player_controller.h"
#include "progression/loading_kv.h"
#include "progression/mission_strip.h"
#include "services/live_settings.h"
#include "services/ad_controller.h"
#include "services/ad_view_scene.h"

namespace {

using live_settings::hasToken;

// The equipment window and the aiming point of the running mission.
void showMissionControls(bool shown) {
    // The gun selection and the player are checked separately, so a missing one does not keep the
    // other from being switched.
    if (GunSelection* guns = GunSelection::mee->get()) engine::setActive(guns->equipmentWindow, shown);
    if (PlayerController* player = PlayerController::mee->get()) engine::setActive(player->shooterPoint, shown);
}

}  // namespace

std::span<const engine::Operation> MenuPage::operations() const {
    static const engine::Operation ops[] = {
        engine::op<&MenuPage::ShowBanners>("ShowBanners"),
        engine::op<&MenuPage::PauseButtonClick>("PauseButtonClick"),
        engine::op<&MenuPage::ResumeButtonClick>("ResumeButtonClick"),
        engine::op<&MenuPage::mainmenuInPausePage>("mainmenuInPausePage"),
    };
    return ops;
}

void MenuPage::Awake() {
    mee = this;
    engine::setActive(fadeImage, false);
}

void MenuPage::OnEnable() {
    const float started = AdViewScene::bannerBiginningTime;
    double delay = 4;
    // A start time of 0 or less counts as not started and keeps the long wait. With a start at 3
    // s, enabling the page at 10 s gives 7 and so a 1 s delay; at exactly 8 s the difference is 5
    // and the delay stays 4 s.
    if (started > 0 && engine::Time::time() - started > 5) {
        delay = 1;
        engine::Log::error("don't wait for Menu");
    } else {
        engine::Log::error("waitmore for Menu");
    }
    invoke("ShowBanners", delay);
}

void MenuPage::ShowBanners() {
    Loading_kv::hideLoading();
    AdViewScene::hideAll();
    if (hasToken(AdController::needFBBanner, "ls")) AdViewScene::show_Bottom(true);
    if (hasToken(AdController::needFBAd, "menu")) AdController::ShowAnyVideoAd(true);
}

void MenuPage::PauseButtonClick() {
    engine::setActive(pausePage, true);
    showMissionControls(false);
    // Stays in force until ResumeButtonClick or mainmenuInPausePage sets the scale back to 1;
    // hiding the pause page alone would leave the mission frozen.
    engine::Time::setTimeScale(0);
    if (hasToken(AdController::needFBBanner, "ps")) AdViewScene::show_Bottom(false);
    if (hasToken(AdController::needFBAd, "ps")) AdController::ShowAnyVideoAd(true);
}

void MenuPage::ResumeButtonClick() {
    engine::Time::setTimeScale(1);
    engine::setActive(pausePage, false);
    showMissionControls(true);
    AdViewScene::hideAll();
}

void MenuPage::mainmenuInPausePage() {
    // The page was opened with the scale at 0, and neither Awake nor OnEnable restores it, so the
    // scale has to be reset here for the reloaded scene to run at normal speed.
    engine::Time::setTimeScale(1);
    engine::Scenes::LoadSceneAsync("Vantoro_scene");
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<MenuPage>("MenuPage", "Behaviour")
        .field("fadeImage", &MenuPage::fadeImage)
        .field("AllLevels", &MenuPage::AllLevels)
        .field("pausePage", &MenuPage::pausePage)
        .staticField("mee", MenuPage::mee);
    return true;
}();
}  // namespace
