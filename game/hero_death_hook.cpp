/*
 * Leads from the report of the hero's death to the level-failed page, which it reaches through the
 * mission manager; if the manager or its page is missing, it logs an error and opens nothing.
 */
#include "game/hero_death_hook.h"

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "game/m_game_manager.h"
#include "progression/game_over.h"

void HeroDeathHook::onHeroDeath() {
    engine::Log::info("player dead");
    M_GameManager* manager = M_GameManager::mee->get();
    GameOver* over = manager ? manager->GameOverPage.get() : nullptr;
    if (!over) {
        engine::Log::error("HeroDeathHook: there is no game-over page");
        return;
    }
    over->LevelFailed();
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global().add<HeroDeathHook>("HeroDeathHook", "Behaviour");
    return true;
}();
}  // namespace
