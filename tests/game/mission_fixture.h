#pragma once
// A small main scene built in code: the menu with a few strips, the pause and
// game-over pages, the mission manager with 12 hero spawn points and a few
// enemy lists, the hero with its anchor points and animator, and enemies.

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/core/template.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "game/enemy_controller.h"
#include "game/gun_selection.h"
#include "game/m_game_manager.h"
#include "game/player_controller.h"
#include "progression/game_over.h"
#include "progression/loading_kv.h"
#include "progression/menu_page.h"
#include "progression/mission_strip.h"
#include "tests/support/engine_test.h"

namespace mission_test {

/// Hero spawn point i stands at (i, 0, 100); enemy spawn point i of level L at (L, 0, 10 + i).
inline engine::Vector3 heroSpawn(int i) { return {static_cast<float>(i), 0, 100}; }
inline engine::Vector3 enemySpawn(int level, int i) { return {static_cast<float>(level), 0, 10.0f + i}; }
/// Where enemy i stands before any level places it.
inline engine::Vector3 enemyHome(int i) { return {-50, 0, static_cast<float>(i)}; }

/// A template of one root object carrying the named behaviours.
std::shared_ptr<const engine::Template> makeTemplate(const std::string& name, std::vector<std::string> classes = {});

class MissionFixture : public testing_support::EngineTest {
protected:
    static constexpr int kLevels = 12;
    static constexpr int kStrips = 6;
    static constexpr int kEnemies = 4;
    /// Enemy spawn list lengths by level: level 1 has 3, level 2 none, the rest 2.
    static int enemiesOfLevel(int level) { return level == 1 ? 3 : level == 2 ? 0 : 2; }

    MissionFixture();

    /// Builds the scene (one batch, as a scene load does); `enemies` of them carry an EnemyController.
    void build(int enemies = kEnemies);

    M_GameManager* manager = nullptr;
    MenuPage* menu = nullptr;
    GameOver* page = nullptr;
    GunSelection* guns = nullptr;
    PlayerController* player = nullptr;
    engine::GameObject* hero = nullptr;
    engine::Animator* heroAnimator = nullptr;
    engine::GameObject* overlay = nullptr;
    std::vector<MissionStrip*> strips;
    std::vector<engine::GameObject*> enemies;
    std::shared_ptr<const engine::AnimatorController> normal, casting;

    /// Back to an empty world and a fresh process, for the next case of a table.
    void fresh() {
        for (engine::GameObject* root : world().roots()) root->destroy();
        step();
        testing_support::resetProcessState();
    }

    /// Reloads the main scene by name, as the next and main-menu buttons do, and waits for it.
    void reload() {
        engine::Scenes::LoadSceneAsync("Vantoro_scene");
        for (int i = 0; i < 10; ++i) step();
    }

    engine::GameObject& object(const std::string& path) { return *world().find(path, true); }
    bool active(const std::string& path) { return object(path).activeSelf(); }
    std::string text(const std::string& path) { return object(path).getComponent<engine::Text>()->text; }
    int storedInt(const std::string& key) { return engine::Settings::getInt(key, -1); }
    bool stored(const std::string& key) { return engine::Settings::hasKey(key); }

private:
    int m_enemyCount = kEnemies;
};

}  // namespace mission_test
