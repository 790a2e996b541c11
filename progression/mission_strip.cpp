/*
 * Runs one row of the level list: it finds its level index, shows itself locked or unlocked, and
 * either starts the mission or opens the level through a video. The unlock state lives in the
 * settings store and is read again at each click, while UnlockThis and lockThis change only the
 * row's look. Start has to run before the buttons are used, because myInd decides both the key and
 * the mission.
 */
#include "progression/mission_strip.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/store/settings_store.h"
#include "game/m_game_manager.h"
#include "platform/kvtools.h"
#include "progression/game_enum.h"
#include "progression/loading_kv.h"
#include "progression/menu_page.h"
#include "services/ad_controller.h"

namespace {
void setActive(const engine::Ref<engine::Button>& button, bool active) {
    if (engine::Button* b = button.get()) b->gameObject().setActive(active);
}
}  // namespace

std::span<const engine::Operation> MissionStrip::operations() const {
    static const engine::Operation ops[] = {
        engine::op<&MissionStrip::PlayButtonClick>("PlayButtonClick"),
        engine::op<&MissionStrip::watchVideo>("watchVideo"),
        engine::op<&MissionStrip::UnlockThis>("UnlockThis"),
        engine::op<&MissionStrip::lockThis>("lockThis"),
        engine::op<&MissionStrip::delayWatchVideoBtn>("delayWatchVideoBtn"),
    };
    return ops;
}

// Level 0 is open without a key, so a new player has somewhere to start. For the others any stored
// value counts: index 4 is open once "LU4" exists.
bool MissionStrip::unlocked() const { return myInd == 0 || engine::Settings::hasKey(GameEnum::LevelKey("LU", myInd)); }

void MissionStrip::Start() {
    // Cleared first so that a value set in the scene cannot pass for a real index when the strip
    // is not in the list.
    myInd = -1;
    if (MenuPage* menu = MenuPage::mee->get()) {
        const auto& all = menu->AllLevels;
        // The position in the menu's list is the level index, so reordering that list changes
        // which level each strip opens. If a strip is listed twice, the first place counts.
        auto it = std::find(all.begin(), all.end(), engine::Ref<MissionStrip>(this));
        if (it != all.end()) myInd = static_cast<int>(it - all.begin());
    }
    if (myInd < 0) engine::Log::error("MissionStrip " + gameObject().name() + " is not in the menu's level list");
    if (unlocked())
        UnlockThis();
    else
        lockThis();
}

void MissionStrip::UnlockThis() {
    if (engine::CanvasGroup* group = forAlpha.get()) group->alpha = 1;
    setActive(watchVideoButton, false);
    if (engine::Button* play = playButton.get()) play->interactable = true;
}

// Touches only the video button; the row's alpha and the state of its play button stay as they
// were.
void MissionStrip::lockThis() { setActive(watchVideoButton, true); }

void MissionStrip::PlayButtonClick() {
    engine::Log::info("Mission Playclick=" + std::to_string(myInd));
    // A click on a locked strip starts nothing; half a second later the video button is set
    // afresh.
    if (!unlocked()) {
        invoke("delayWatchVideoBtn", 0.5);
        return;
    }
    M_GameManager* manager = M_GameManager::mee->get();
    // Tested before showLoading, so that a missing manager does not leave the overlay covering the
    // menu with no mission behind it.
    if (!manager) {
        engine::Log::error("Mission Playclick: there is no mission manager");
        return;
    }
    manager->startMission(myInd);
    Loading_kv::showLoading();
}

// Looks the state up again instead of assuming it is still locked, since the level may have been
// unlocked during the delay.
void MissionStrip::delayWatchVideoBtn() { setActive(watchVideoButton, !unlocked()); }

void MissionStrip::watchVideo() {
    // A false result leaves before anything is stored, so the strip stays locked and can be tried
    // again.
    if (!AdController::ShowAnyVideoAd(false)) {
        kvtools::ShowToast("Video Not Ready..!");
        return;
    }
    UnlockThis();
    engine::Settings::setInt(GameEnum::LevelKey("LU", myInd), 100);
    // From now on GameOver::LevelCompleted no longer opens the following level. The key is shared
    // by the whole campaign, not kept per level.
    engine::Settings::setInt("breaklevelchain", 100);
    engine::Log::info("watch video button click");
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<MissionStrip>("MissionStrip", "Behaviour")
        .field("playButton", &MissionStrip::playButton)
        .field("MissionThemeText", &MissionStrip::MissionThemeText)
        .field("myInd", &MissionStrip::myInd)
        .field("forAlpha", &MissionStrip::forAlpha)
        .field("watchVideoButton", &MissionStrip::watchVideoButton);
    return true;
}();
}  // namespace
