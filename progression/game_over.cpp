/*
 * Turns a mission's outcome into the page's texts and, on success, into stored coins and level
 * records. LevelCompleted and LevelFailed set the title and activate the page's object; hiding the
 * mission's controls and asking for ads is left to OnEnable, and taking the banners down to
 * OnDisable. Both outcomes end by notifying AdController.
 */
#include "progression/game_over.h"

#include "engine/audio/sound.h"
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/property_registry.h"
#include "engine/core/scene.h"
#include "engine/store/settings_store.h"
#include "game/gun_selection.h"
#include "game/m_game_manager.h"
#include "game/player_controller.h"
#include "progression/game_enum.h"
#include "services/live_settings.h"
#include "services/ad_controller.h"
#include "services/ad_view_scene.h"

namespace {

using live_settings::hasToken;

// A label that is not set is skipped, so a page without one still stores its coins and level
// records.
void setText(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* t = label.get()) t->text = std::move(text);
}

}  // namespace

std::span<const engine::Operation> GameOver::operations() const {
    static const engine::Operation ops[] = {
        engine::op<&GameOver::LevelCompleted>("LevelCompleted"),
        engine::op<&GameOver::LevelFailed>("LevelFailed"),
        engine::op<&GameOver::NextButtonClick>("NextButtonClick"),
    };
    return ops;
}

void GameOver::OnEnable() {
    // The gun selection and the player are looked up at each showing, and either may be absent;
    // the other one's controls are still hidden.
    if (GunSelection* guns = GunSelection::mee->get()) engine::setActive(guns->equipmentWindow, false);
    if (PlayerController* player = PlayerController::mee->get()) engine::setActive(player->shooterPoint, false);
    engine::setActive(aimCanvas, false);
    if (hasToken(AdController::needFBBanner, "lflc")) AdViewScene::show_Bottom(true);
    if (hasToken(AdController::needFBAd, "lflc")) AdController::ShowAnyVideoAd(true);
}

void GameOver::OnDisable() { AdViewScene::hideAll(); }

void GameOver::LevelCompleted() {
    setText(TitleText, "Level Completed");
    gameObject().setActive(true);
    rewardsForLevel = kReward;
    setText(rewards, std::to_string(rewardsForLevel));
    engine::sound::flat("coins", 0.9f);
    const std::string& coins = GameEnum::TotalCoins;
    // Adds to the stored total: 12000 becomes 17000. The saturating sum stays at the int limit
    // instead of wrapping to a negative balance.
    engine::Settings::setInt(coins, engine::saturatingAdd(engine::Settings::getInt(coins), rewardsForLevel));
    const int level = M_GameManager::CurrentSelectedLevel;
    // Written for daily levels too, since it comes before the test below. Finishing campaign level
    // 7 stores "LC7" and, with the chain intact, "LU8".
    engine::Settings::setInt(GameEnum::LevelKey("LC", level), 100);
    // Levels from 100 up are opened by date in the daily popup, so finishing 100 must not open 101
    // here. "breaklevelchain" is set by MissionStrip::watchVideo, and its presence alone, whatever
    // its value, stops the unlocking.
    if (level >= 100 || engine::Settings::hasKey("breaklevelchain"))
        engine::Log::info("Played Old Level Can't Unlock next level.....!");
    else
        engine::Settings::setInt(GameEnum::LevelKey("LU", level + 1), 100);
    AdController::fireLCompleted();
}

// Overwrites the reward label because the same label may still show the sum of an earlier
// completion. The coin total and the level keys stay untouched.
void GameOver::LevelFailed() {
    setText(TitleText, "Level Failed");
    gameObject().setActive(true);
    setText(rewards, "0");
    AdController::fireLFail();
}

void GameOver::NextButtonClick() { engine::Scenes::LoadSceneAsync("Vantoro_scene"); }

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<GameOver>("GameOver", "Behaviour")
        .field("TitleText", &GameOver::TitleText)
        .field("rewardsForLevel", &GameOver::rewardsForLevel)
        .field("rewards", &GameOver::rewards)
        .field("KilledCount", &GameOver::KilledCount)
        .field("aimCanvas", &GameOver::aimCanvas);
    return true;
}();
}  // namespace
