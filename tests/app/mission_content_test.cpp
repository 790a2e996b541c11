// The real main scene: the limits the missions rely on, the level list, the
// pages and every button binding.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "content/content_files.h"
#include "content/scenes.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/enemy_controller.h"
#include "game/gun_selection.h"
#include "game/hero_death_hook.h"
#include "game/m_game_manager.h"
#include "game/player_controller.h"
#include "kits/shooter/enemy_ai.h"
#include "kits/shooter/patrol_route.h"
#include "progression/game_over.h"
#include "progression/menu_page.h"
#include "progression/mission_strip.h"
#include "tests/support/content_to_come.h"
#include "tests/support/engine_test.h"

namespace {

using nlohmann::json;

// Loads the real main scene into a test world and holds it against two things: the raw JSON it was
// built from and the rules the missions depend on. The fixture loads the scene, steps one frame
// and keeps the game manager; the tests then compare the file's own field values with the live
// objects, or follow references and check where they lead. Checks that need a particular template,
// such as the hero or the city, run only when that template can be read. The last two tests start
// missions and measure where the hero and the soldiers stand and walk.
class MainSceneContentTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        world().scenes().setBuildList(content::buildList());
        // The index refers to the build list set on the line before, so the list has to be
        // installed first.
        ASSERT_TRUE(world().scenes().loadSceneNow(1));
        step();
        manager = M_GameManager::mee->get();
        ASSERT_NE(manager, nullptr);
    }
    // Has to find hidden objects as well, because the pages looked up below start inactive.
    engine::GameObject* find(const std::string& path) { return world().find(path, true); }
    // Uses EXPECT because GoogleTest's ASSERT macros only work in functions that return void.
    static json sceneFile() {
        std::string text, error;
        EXPECT_TRUE(content::readContentFile("vantoro_scene.json", text, error)) << error;
        return json::parse(text);
    }
    // Gives the manager's fields as written in the file, before any reference is resolved, so a
    // reference lost during loading shows up as a difference from the live manager. Only root
    // objects are searched. When there is no such component, the failure is recorded and an empty
    // object is returned.
    static json managerFields() {
        const json scene = sceneFile();
        for (const auto& root : scene["objects"]) {
            if (root.value("name", "") != "GameManager") continue;
            for (const auto& c : root["components"])
                if (c["class"] == "M_GameManager") return c["fields"];
        }
        ADD_FAILURE() << "no M_GameManager in the scene file";
        return json::object();
    }
    // Being unable to read the file is an answer here and not a failure, so the error text is
    // dropped.
    static bool templateExists(const char* name) {
        std::string text, error;
        return content::readContentFile(std::string("templates/") + name + ".json", text, error);
    }
    // Not owned: the manager belongs to the loaded scene and is valid only as long as that scene
    // is.
    M_GameManager* manager = nullptr;
};

TEST_F(MainSceneContentTest, BuildsWithNoErrorButTheMenuWaitAndContentStillToCome) {
    // Only error lines are judged; other levels may say anything.
    for (const auto& line : log.lines()) {
        if (line.level == engine::LogLevel::Error) {
            EXPECT_TRUE(testing_support::isExpectedMainSceneLine(line.text)) << line.text;
        }
    }
    // The menu wait is required, not just tolerated: a scene that builds without it fails too.
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "waitmore for Menu"));
}

TEST_F(MainSceneContentTest, SpawnTablesHoldOnePointPerLevelAndEnoughEnemies) {
    json fields = managerFields();
    // Both names refer into fields, which therefore has to be a local that outlives them.
    const auto& heroes = fields["PlayerSpawnPoints"];
    const auto& lists = fields["_EnemySpawnPoints"];
    ASSERT_GE(heroes.size(), 10u);
    // Every strip of the level list, the 50 daily missions too, starts at its own points.
    ASSERT_EQ(heroes.size(), 150u) << "one hero spawn point per level the list offers";
    ASSERT_EQ(lists.size(), 150u) << "one enemy spawn list per level";
    std::size_t longest = 0;
    for (std::size_t level = 0; level < lists.size(); ++level) {
        std::size_t n = lists[level]["SpwanPoint"].size();
        // Every placed soldier gets a place: none is left standing where the scene put it.
        EXPECT_EQ(n, fields["enemyRagdoll"].size()) << "level " << level;
        longest = std::max(longest, n);
    }
    EXPECT_GE(fields["enemyRagdoll"].size(), longest);
    // Equal lengths mean that loading neither dropped nor added a soldier; the loop below checks
    // that each entry is set and is really an enemy.
    EXPECT_EQ(manager->enemyRagdoll.size(), fields["enemyRagdoll"].size());
    for (const auto& enemy : manager->enemyRagdoll) {
        ASSERT_TRUE(enemy);
        EXPECT_NE(enemy->name().find("EnemyAI"), std::string::npos) << enemy->name();
        EXPECT_NE(enemy->getComponent<EnemyController>(), nullptr) << enemy->name();
        // The tag is only demanded when the enemy template can be read.
        if (templateExists("enemy")) {
            EXPECT_EQ(enemy->tag(), "Enemy") << enemy->name();
        }
    }
    // The manager's own count has to match its list, with no soldier left out or counted twice.
    EXPECT_EQ(manager->enemyBehaviourCount, static_cast<int>(manager->enemyRagdoll.size())) << "every enemy registered";
    // Resolved once the city is in the content.
    if (templateExists("city")) {
        EXPECT_EQ(manager->PlayerSpawnPoints.size(), heroes.size());
        ASSERT_EQ(manager->_EnemySpawnPoints.size(), lists.size());
        for (std::size_t l = 0; l < lists.size(); ++l)
            EXPECT_EQ(manager->_EnemySpawnPoints[l].SpwanPoint.size(), lists[l]["SpwanPoint"].size()) << l;
    }
}

TEST_F(MainSceneContentTest, TheLevelListHoldsEveryStripOnceInOrderEachWithItsOwnTitle) {
    MenuPage* menu = MenuPage::mee->get();
    ASSERT_NE(menu, nullptr);
    int strips = 0;
    // Counts the strips in the whole world without using the menu's list, so a strip that was
    // built but never listed makes the comparison below fail. Each comparison adds 1 or 0.
    for (const auto& o : world().objects()) strips += o->getComponent<MissionStrip>() != nullptr;
    ASSERT_GE(menu->AllLevels.size(), 150u);
    EXPECT_EQ(static_cast<int>(menu->AllLevels.size()), strips);
    std::set<std::string> titles;
    for (std::size_t i = 0; i < menu->AllLevels.size(); ++i) {
        MissionStrip* strip = menu->AllLevels[i].get();
        ASSERT_NE(strip, nullptr) << i;
        // Position, myInd and object name must agree: entry 7 has myInd 7 and is called "Strip 7".
        // That also rules out the same strip being listed twice.
        EXPECT_EQ(strip->myInd, static_cast<int>(i));
        EXPECT_EQ(strip->gameObject().name(), "Strip " + std::to_string(i));
        // Stops the test here, because the title is dereferenced next.
        ASSERT_TRUE(strip->MissionThemeText && strip->playButton && strip->watchVideoButton && strip->forAlpha) << i;
        EXPECT_FALSE(strip->MissionThemeText->text.empty());
        // A set drops repeats, so two strips sharing a title among 150 would leave 149 entries and
        // fail the count after the loop.
        titles.insert(strip->MissionThemeText->text);
    }
    EXPECT_EQ(titles.size(), menu->AllLevels.size()) << "titles are not shared";
}

TEST_F(MainSceneContentTest, PagesAndPublishedReferencesAreInPlace) {
    EXPECT_FALSE(find("Canvas/GameOverPage")->activeSelf()) << "the game-over page starts hidden";
    EXPECT_FALSE(find("Canvas/PausePage")->activeSelf());
    EXPECT_FALSE(find("Canvas/EquipmentWindow")->activeSelf());
    EXPECT_FALSE(find("Canvas/FadeImage")->activeSelf()) << "hidden by the menu when created";
    GameOver* page = manager->GameOverPage.get();
    ASSERT_NE(page, nullptr);
    // Compares pointers, so the page must refer to the text at exactly this path and not just to
    // some text.
    EXPECT_EQ(page->TitleText.get(), find("Canvas/GameOverPage/Title")->getComponent<engine::Text>());
    EXPECT_EQ(page->rewards.get(), find("Canvas/GameOverPage/Rewards")->getComponent<engine::Text>());
    EXPECT_EQ(page->KilledCount.get(), find("Canvas/GameOverPage/KilledCount")->getComponent<engine::Text>());
    EXPECT_TRUE(page->aimCanvas);
    EXPECT_EQ(manager->FullPlayer.get(), find("FullPlayer"));
    EXPECT_EQ(manager->trainingPage.get(), find("Canvas/TrainingPage"));
    ASSERT_NE(GunSelection::mee->get(), nullptr);
    EXPECT_EQ(GunSelection::mee->get()->equipmentWindow.get(), find("Canvas/EquipmentWindow"));
    EXPECT_NE(PlayerController::mee->get(), nullptr);
    EXPECT_NE(find("Canvas/HUD")->getComponent<HeroDeathHook>(), nullptr);
    if (templateExists("hero")) {
        // The three points on the player are only demanded when the hero template can be read.
        PlayerController* player = PlayerController::mee->get();
        EXPECT_TRUE(player->shooterPoint && player->playerFrontPosition && player->ringPosition);
    }
    if (templateExists("snow_storm")) {
        EXPECT_TRUE(manager->snowStormEffect);
    }
    if (templateExists("effect_ring")) {
        EXPECT_TRUE(manager->effectRing);
    }
}

TEST_F(MainSceneContentTest, EveryDocumentedPathExistsAndEveryButtonCallsAnOperationItsTargetHas) {
    for (const char* path : {"Main Camera", "Directional Light", "City", "FullPlayer", "Enemies/EnemyAI 0",
                             "GameManager", "Canvas/MenuPage", "Canvas/MenuPage/Levels/Strip 0/Play",
                             "Canvas/MenuPage/Levels/Strip 149/WatchVideo", "Canvas/MenuPage/Levels/Strip 5/Title", "Canvas/MenuPage/LevelView",
                             "Canvas/FadeImage", "Canvas/TrainingPage", "Canvas/AimCanvas", "Canvas/HUD/Pause",
                             "Canvas/HUD/Storm", "Canvas/HUD/HealthBoost", "Canvas/HUD/FireStorm",
                             "Canvas/HUD/Spikes", "Canvas/HUD/Hurricane", "Canvas/HUD/Blast",
                             "Canvas/HUD/Blast/Cooldown", "Canvas/EquipmentWindow",
                             "Canvas/PausePage/Resume", "Canvas/PausePage/MainMenu", "Canvas/GameOverPage/Title",
                             "Canvas/GameOverPage/Rewards", "Canvas/GameOverPage/KilledCount",
                             "Canvas/GameOverPage/Next"})
        EXPECT_NE(find(path), nullptr) << path;
    int buttons = 0;
    for (const auto& o : world().objects())
        if (auto* button = o->getComponent<engine::Button>()) {
            ++buttons;
            // A button without a binding would do nothing when pressed. The path in the message
            // tells which one it is.
            ASSERT_FALSE(button->onClick.empty()) << engine::objectPath(*o);
            for (const auto& binding : button->onClick) {
                ASSERT_TRUE(binding.target) << engine::objectPath(*o);
                // Operations are looked up by name at run time, so a renamed or misspelt one would
                // go unnoticed by the compiler and is caught here.
                EXPECT_NE(binding.target->findOperation(binding.operation), nullptr)
                    << engine::objectPath(*o) << " calls " << binding.operation;
            }
        }
    // Each of the 150 strips has a play and a watch-video button, which makes 300; the other pages
    // add at least six more.
    EXPECT_GE(buttons, 300 + 6);
}

TEST_F(MainSceneContentTest, AMissionsSoldiersWalkTheirSpawnPointsPatrolsAndTheFarSquadsSleep) {
    manager->startMission(0);
    const auto& spawns = manager->_EnemySpawnPoints[0].SpwanPoint;
    ASSERT_EQ(spawns.size(), 12u);
    // Tracks one soldier over the whole walk. furthest is the greatest distance reached from the
    // first route point, and offRoute the greatest distance from the line between the first two.
    // Both keep the maximum, since a patrolling soldier may be back at its start when the loop
    // ends.
    struct Watch {
        engine::GameObject* soldier;
        std::vector<engine::Vector3> route;
        float furthest = 0, offRoute = 0;
    };
    std::vector<Watch> watched;
    // Level 0 has three squads of four, the nearest first: the last two wait deep in the city.
    for (std::size_t i = 4; i < 12; ++i) {
        // Soldier i is placed at spawn point i, so the route found here is the one that soldier
        // must walk. Points without a route are skipped, but at least six of the eight must have
        // one.
        auto* route = spawns[i]->gameObject().getComponent<kits::shooter::PatrolRoute>();
        if (route) watched.push_back({manager->enemyRagdoll[i].get(), route->worldPoints()});
    }
    ASSERT_GE(watched.size(), 6u);
    // 60 * 12 makes 720 steps, enough for a soldier to leave its start by more than the metre
    // asked for below.
    for (int frame = 0; frame < 60 * 12; ++frame) {
        step();
        for (Watch& w : watched) {
            // Only the first two route points are used, so a route needs at least two, and they
            // must lie apart.
            engine::Vector3 p = w.soldier->transform().position(), a = w.route[0], b = w.route[1];
            // Height is left out, so uneven ground does not count as straying.
            engine::Vector3 ab{b.x - a.x, 0, b.z - a.z}, ap{p.x - a.x, 0, p.z - a.z};
            // Finds the nearest point of the segment as a fraction from a to b. With a at (0, 0),
            // b at (10, 0) and the soldier at (4, 0.5), t is 40 / 100 = 0.4, the nearest point is
            // (4, 0) and the distance 0.5 passes the 0.8 limit. Clamping makes a soldier beyond
            // either end count by its distance to that end.
            float t = std::clamp(engine::Vector3::dot(ap, ab) / ab.sqrMagnitude(), 0.0f, 1.0f);
            w.offRoute = std::max(w.offRoute, (ap - ab * t).magnitude());
            w.furthest = std::max(w.furthest, ap.magnitude());
        }
    }
    for (const Watch& w : watched) {
        const auto& ai = *w.soldier->getComponent<kits::shooter::EnemyAI>();
        EXPECT_FALSE(ai.alerted()) << w.soldier->name() << " woke with the hero 36 m or more away";
        EXPECT_EQ(ai.state(), kits::shooter::EnemyAI::State::Patrol) << w.soldier->name();
        EXPECT_GT(w.furthest, 1.0f) << w.soldier->name() << " never left its spawn point";
        EXPECT_LT(w.offRoute, 0.8f) << w.soldier->name() << " strayed from its route";
    }
}

TEST_F(MainSceneContentTest, EveryStripsMissionPlacesTheHeroAndEverySoldierAtThatLevelsOwnPoints) {
    MenuPage* menu = MenuPage::mee->get();
    ASSERT_NE(menu, nullptr);
    // Equal sizes allow a strip's number to be used directly as an index into the spawn points.
    ASSERT_EQ(menu->AllLevels.size(), manager->PlayerSpawnPoints.size());
    engine::GameObject* hero = manager->FullPlayer.get();
    ASSERT_NE(hero, nullptr);
    std::set<std::pair<int, int>> starts;
    for (const auto& strip : menu->AllLevels) {
        ASSERT_TRUE(strip);
        const int level = strip->myInd;
        SCOPED_TRACE("strip " + std::to_string(level));
        // The messages ruled out below must come from this mission's start, not from an earlier
        // one.
        log.clear();
        // All the missions start one after another in the same world without a reload, so each
        // start must also bring everyone back from where the previous mission put them. No frame
        // is stepped before the checks, so the places must be right as soon as the call returns.
        manager->startMission(level);
        EXPECT_FALSE(log.contains("no hero spawn point"));
        EXPECT_FALSE(log.contains("no enemy spawn list"));
        EXPECT_FALSE(log.contains("SetStartMission"));
        engine::GameObject* point = manager->PlayerSpawnPoints[level].get();
        ASSERT_NE(point, nullptr);
        EXPECT_LT(engine::Vector3::distance(hero->transform().position(), point->transform().position()), 1e-3f);
        // Only his place changes: he faces +z, down the open ground the city keeps ahead of each start.
        EXPECT_GT(hero->transform().forward().z, 0.999f);
        // The casts cut the coordinates to whole units, so starts that differ by only a fraction
        // usually count as one: (12.3, 40.9) and (12.8, 40.1) both become (12, 40).
        starts.insert({static_cast<int>(point->transform().position().x), static_cast<int>(point->transform().position().z)});
        const auto& spawns = manager->_EnemySpawnPoints[level].SpwanPoint;
        // Spawn points and soldiers are paired by index below, so both lists must be equally long.
        ASSERT_EQ(spawns.size(), manager->enemyRagdoll.size());
        for (std::size_t i = 0; i < spawns.size(); ++i) {
            ASSERT_TRUE(spawns[i] && manager->enemyRagdoll[i]) << i;
            EXPECT_LT(engine::Vector3::distance(manager->enemyRagdoll[i]->transform().position(),
                                                spawns[i]->transform().position()),
                      1e-3f)
                << "soldier " << i;
        }
    }
    // The daily missions are not level 0's layout again under other numbers.
    EXPECT_GT(starts.size(), 20u) << "the levels share a handful of starts";
}

}  // namespace
