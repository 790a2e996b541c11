/*
 * Keeps the tally that ends the mission. Start raises the manager's enemyBehaviourCount and
 * onDefeated raises the shared enemiesCount; the mission is over when the two are equal. That
 * relies on one onDefeated per enemy, and on the enemies having started before the last defeat is
 * counted.
 */
#include "game/enemy_controller.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/ui/text.h"
#include "game/m_game_manager.h"
#include "progression/game_over.h"

void EnemyController::Awake() { mee = this; }

void EnemyController::Start() {
    if (M_GameManager* manager = M_GameManager::mee->get())
        manager->enemyBehaviourCount += 1;
    else
        engine::Log::error("EnemyController: there is no mission manager to register with");
}

void EnemyController::onDefeated(kits::shooter::EnemyAI&) {
    engine::Log::info("deathhhhhhhhh");
    M_GameManager::enemiesCount = M_GameManager::enemiesCount + 1;
    M_GameManager* manager = M_GameManager::mee->get();
    if (!manager) {
        engine::Log::error("EnemyController: there is no mission manager to count the defeat");
        return;
    }
    // The page and its text are optional here: without them the count still goes up and the
    // mission can still finish.
    if (GameOver* over = manager->GameOverPage.get())
        if (engine::Text* killed = over->KilledCount.get()) killed->text = std::to_string(*M_GameManager::enemiesCount);
    // With 3 enemies registered, the first two defeats only update the count and the third ends
    // the mission.
    if (M_GameManager::enemiesCount == manager->enemyBehaviourCount) {
        manager->isGameOver = true;
        manager->invoke("delayFinish", 2.5);
    }
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<EnemyController>("EnemyController", "Behaviour")
        .field("enemyMaterialObject", &EnemyController::enemyMaterialObject)
        .staticField("mee", EnemyController::mee);
    return true;
}();
}  // namespace
