// The mission manager: creation, the start of a mission, placement, the overlay
// timer, the snow-storm and fast-walk sequences, the hero's re-initialise and
// the developer keys.

#include <gtest/gtest.h>

#include <set>

#include "engine/anim/humanoid_controller.h"
#include "engine/core/time.h"
#include "engine/device/input.h"
#include "kits/shooter/health.h"
#include "kits/shooter/hero_motor.h"
#include "services/ad_requests.h"
#include "tests/game/mission_fixture.h"

namespace {

using mission_test::MissionFixture;

engine::Vector3 at(const engine::GameObject* o) { return o->transform().position(); }

void expectNear(engine::Vector3 a, engine::Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

class MissionManagerTest : public MissionFixture {
protected:
    // Leaves out objects already marked for destruction, which the world may still list;
    // firstNamed() makes no such check.
    int objectsNamed(const std::string& name) {
        int n = 0;
        for (const auto& o : world().objects()) n += o->name() == name && !o->destroyRequested();
        return n;
    }
    engine::GameObject* firstNamed(const std::string& name) {
        for (const auto& o : world().objects())
            if (o->name() == name) return o.get();
        return nullptr;
    }
    // Steps frames until the game clock has reached `t`.
    void until(double t) {
        while (engine::Time::time() < t - 1e-9) step();
    }
};

TEST_F(MissionManagerTest, CreationPublishesAndGivesTheStaticsTheirStartingValues) {
    struct Case {
        const char* name;
        int stored;  // -1: no "LastLevelWas"
        int level;
    } cases[] = {{"absent", -1, 0}, {"seven", 7, 7}, {"zero", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // Stored before build(), because the level is read when the manager is created.
        if (c.stored >= 0) engine::Settings::setInt("LastLevelWas", c.stored);
        // Values that no case expects, so the checks fail if creation leaves the statics as they
        // were.
        M_GameManager::CurrentSelectedLevel = 42;
        M_GameManager::enemiesCount = 5;
        build();
        // No step comes between build() and the checks: all of this must already hold when
        // creation is over.
        EXPECT_EQ(M_GameManager::mee->get(), manager);
        EXPECT_EQ(*M_GameManager::CurrentSelectedLevel, c.level);
        EXPECT_EQ(*M_GameManager::enemiesCount, 0);
        EXPECT_EQ(manager->enemyBehaviourCount, 0);
        EXPECT_TRUE(manager->isGameOver);
        EXPECT_FALSE(active("Canvas/FadeImage")) << "the menu hides its fade image when created";
        EXPECT_FALSE(active("FullPlayer/ShooterPoint")) << "the hero hides its aiming point when created";
    }
}

TEST_F(MissionManagerTest, FirstStartPlacesTheHeroAtTheLevelsPointAndBringsUpTheControls) {
    build();
    step();
    // This test stores no "LP" key for these levels, so each start is a first play and uses the
    // hero point with the level's own number.
    for (int level : {0, 5, 11}) {
        SCOPED_TRACE(level);
        log.clear();
        manager->startMission(level);
        EXPECT_EQ(*M_GameManager::CurrentSelectedLevel, level);
        expectNear(at(hero), mission_test::heroSpawn(level));
        EXPECT_TRUE(log.has(engine::LogLevel::Info, "new level play-----------------" + std::to_string(level)));
        EXPECT_FALSE(log.contains("extinig play"));
        EXPECT_TRUE(active("Canvas/FadeImage"));
        EXPECT_FALSE(active("Canvas/TrainingPage"));
        EXPECT_TRUE(active("Canvas/EquipmentWindow"));
        EXPECT_TRUE(active("FullPlayer/ShooterPoint"));
    }
}

TEST_F(MissionManagerTest, ReplayStartsAtOneOfTheFirstTenPointsWhateverTheLevel) {
    build();
    step();
    // This key, "LP" and the level number, is what makes the start of level 11 a replay.
    engine::Settings::setInt("LP11", 100);
    std::set<int> used;
    for (int draw = 0; draw < 60; ++draw) {
        log.clear();
        manager->startMission(11);
        EXPECT_TRUE(log.has(engine::LogLevel::Info, "extinig play-------------------"));
        EXPECT_FALSE(log.contains("new level play"));
        engine::Vector3 p = at(hero);
        // The fixture's hero points have z 100 and their index as x, so the position tells which
        // point was drawn.
        ASSERT_EQ(p.z, 100) << "not a hero spawn point";
        int index = static_cast<int>(p.x);
        EXPECT_GE(index, 0);
        EXPECT_LE(index, 9) << "a replay never uses points beyond the tenth";
        used.insert(index);
    }
    // 60 even draws among ten points almost surely touch more than five of them, so chance does
    // not fail this.
    EXPECT_GT(used.size(), 5u) << "the point is drawn, not fixed";
    // Another level without its own key is a first play.
    manager->startMission(4);
    expectNear(at(hero), mission_test::heroSpawn(4));
}

TEST_F(MissionManagerTest, OnlyTheLevelsListedEnemiesMoveAndOnlyTheirPositions) {
    struct Case {
        int level;
        // How many enemies the level lists. They are taken from the front of the enemy array, each
        // going to the spawn of the same index, and the rest must stay at home.
        int moved;
    } cases[] = {{1, 3}, {0, 2}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        fresh();
        build();
        // A turn that is not the default, so a start that also set the rotation would show.
        engine::Quaternion turned = engine::Quaternion::euler({0, 45, 0});
        for (auto* enemy : enemies) enemy->transform().setRotation(turned);
        manager->startMission(c.level);
        for (int i = 0; i < kEnemies; ++i) {
            SCOPED_TRACE(i);
            expectNear(at(enemies[i]), i < c.moved ? mission_test::enemySpawn(c.level, i) : mission_test::enemyHome(i));
            EXPECT_NEAR(enemies[i]->transform().rotation().y, turned.y, 1e-5);
        }
    }
}

TEST_F(MissionManagerTest, LevelOutsideTheSpawnTablesIsAnErrorNotACrash) {
    build();
    step();
    engine::Vector3 before = at(hero);
    // The first level past the end, one far beyond it and a negative one. Both errors are expected
    // each time, so a missing hero point does not keep the enemy list from being checked.
    for (int level : {kLevels, 500, -1}) {
        SCOPED_TRACE(level);
        log.clear();
        manager->startMission(level);
        EXPECT_TRUE(log.has(engine::LogLevel::Error, "SetStartMission: no hero spawn point " + std::to_string(level) +
                                                         " (the scene has 12)"));
        EXPECT_TRUE(log.has(engine::LogLevel::Error, "SetStartMission: no enemy spawn list for level " +
                                                         std::to_string(level)));
        expectNear(at(hero), before);
    }
    // A spawn list longer than the enemies of the scene places those there are.
    manager->enemyRagdoll.resize(2);
    log.clear();
    manager->startMission(1);
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "SetStartMission: level 1 lists 3 enemies, the scene has 2"));
    expectNear(at(enemies[1]), mission_test::enemySpawn(1, 1));
}

TEST_F(MissionManagerTest, OverlayGoesTwoSecondsOfGameTimeAfterTheStartThenTheBanners) {
    struct Case {
        const char* name;
        double pausedFor;
    } cases[] = {{"unpaused", 0}, {"paused at once for 5 s", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        build();
        step();
        manager->startMission(0);
        // The overlay is put up after the start, and the requests recorded up to here are dropped,
        // so that the last comparison sees just those that come with the hiding.
        Loading_kv::showLoading();
        AdRequests::clear();
        if (c.pausedFor > 0) {
            menu->PauseButtonClick();
            // These 5 s pass while the game is paused and do not count: the overlay still needs
            // its full 2 s after the resume.
            advance(c.pausedFor);
            EXPECT_TRUE(overlay->activeSelf()) << "a paused game keeps the overlay";
            menu->ResumeButtonClick();
            AdRequests::clear();
        }
        // This and the next advance reach 1.95 s and 2.05 s of running game, either side of the 2
        // s limit.
        advance(1.95);
        EXPECT_TRUE(overlay->activeSelf());
        EXPECT_TRUE(AdRequests::recent().empty());
        advance(0.1);
        EXPECT_FALSE(overlay->activeSelf());
        // hideLoading hides the banners, then the manager asks once more.
        EXPECT_EQ(AdRequests::recent(), (std::vector<AdRequest>{{AdRequest::Kind::HideAll, false},
                                                                {AdRequest::Kind::HideAll, false}}));
    }
}

TEST_F(MissionManagerTest, TwoSnowStormsOneSecondApartMakeTwoRingsAndTwoStormsAndRestoreTwice) {
    build();
    step();
    hero->transform().setPosition({3, 0, 4});
    const double t0 = engine::Time::time();
    // Each sequence makes its ring after 0.5 s and its storm after 0.6 s, and restores the
    // controller after 3.6 s. The second starts at 1 s, so its steps fall at 1.5, 1.6 and 4.6 s.
    // The moments lie 0.05 s either side of these.
    struct Moment {
        double at;
        int rings, storms;
        bool casting;
    } moments[] = {
        {0.45, 0, 0, true},  {0.55, 1, 0, true},  {0.65, 1, 1, true},  {1.45, 1, 1, true},
        {1.55, 2, 1, true},  {1.65, 2, 2, true},  {3.55, 2, 2, true},  {3.65, 2, 2, false},
        {4.55, 2, 2, false}, {4.65, 2, 2, false},
    };
    manager->SpecialEffect_snowStorm();
    EXPECT_EQ(heroAnimator->runtimeAnimatorController(), casting);
    bool second = false;
    for (const auto& m : moments) {
        // The first moment past 1 s is 1.45, so the clock is brought to 1.0 before it and the
        // second storm is started there; the flag keeps it to one start.
        if (!second && m.at > 1.0) {
            until(t0 + 1.0);
            manager->SpecialEffect_snowStorm();
            second = true;
        }
        until(t0 + m.at);
        SCOPED_TRACE(m.at);
        EXPECT_EQ(objectsNamed("EffectRing"), m.rings);
        EXPECT_EQ(objectsNamed("SnowStorm"), m.storms);
        EXPECT_EQ(heroAnimator->runtimeAnimatorController(), m.casting ? casting : normal);
    }
    // The second sequence swapped to casting at 1 s and back at 4.6 s: normal
    // throughout 3.6..4.6 because the swap at 4.6 s sets what is already there.
    engine::GameObject* ring = firstNamed("EffectRing");
    engine::GameObject* storm = firstNamed("SnowStorm");
    ASSERT_TRUE(ring && storm);
    expectNear(at(ring), player->ringPosition->position());
    expectNear(at(storm), player->playerFrontPosition->transform().position());
    EXPECT_TRUE(ring->activeSelf());
    EXPECT_NEAR(ring->transform().rotation().y, engine::Quaternion::euler({0, 90, 0}).y, 1e-5) << "the template's rotation";
    EXPECT_EQ(ring->transform().parent(), nullptr) << "made at the scene root";
}

TEST_F(MissionManagerTest, FastWalkFiresSevenNowAndThreeTwentySecondsLater) {
    build();
    step();
    // Disabled animators keep their triggers, so the test sees what was fired.
    std::vector<engine::Animator*> walkers;
    for (int i = 0; i < 2; ++i) {
        auto& a = world().createObject("Walker " + std::to_string(i)).addComponent<engine::Animator>(
            engine::HumanoidController::pedestrian());
        a.setEnabled(false);
        manager->fastwalk.emplace_back(&a);
        walkers.push_back(&a);
    }
    manager->walkFast();
    for (auto* a : walkers) {
        EXPECT_TRUE(a->isTriggerSet("isheat7"));
        EXPECT_FALSE(a->isTriggerSet("isheat3"));
    }
    // 19.95 s and then 20.05 s, either side of the 20 s wait.
    advance(19.95);
    for (auto* a : walkers) EXPECT_FALSE(a->isTriggerSet("isheat3"));
    advance(0.1);
    for (auto* a : walkers) EXPECT_TRUE(a->isTriggerSet("isheat3"));
}

TEST_F(MissionManagerTest, HealthIncreaseReinitialisesTheHerosMotor) {
    build();
    auto& health = hero->addComponent<kits::shooter::Health>();
    // Set before the first step, so that the health starts from 80 and 50 damage leaves 30.
    health.maxHealth = 80;
    hero->addComponent<kits::shooter::HeroMotor>();
    step();
    health.takeDamage(50);
    ASSERT_FLOAT_EQ(health.current(), 30);
    manager->HealthIncrease();
    EXPECT_FLOAT_EQ(health.current(), 80);
    health.takeDamage(500);
    ASSERT_TRUE(health.isDead());
    // The same call must also bring back a dead hero, with full health.
    manager->HealthIncrease();
    EXPECT_FALSE(health.isDead());
    EXPECT_FLOAT_EQ(health.current(), 80);

    // The step lets the destruction take effect, after which the manager finds no motor and logs
    // an error instead.
    hero->destroy();
    step();
    manager->HealthIncrease();
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "HealthIncrease: there is no hero motor"));
}

TEST_F(MissionManagerTest, DeveloperKeysOpenTheOutcomeEveryFrameTheyAreHeld) {
    struct Case {
        const char* name;
        std::vector<engine::KeyCode> keys;
        int frames;
        // Each frame with L held pays 5000, so three frames give 15000. The -1 stands for no
        // stored "TotalCoins", as a failure alone stores none.
        int coins;
        // With both keys in one frame the completion comes first and pays its 5000, then the
        // failure replaces the title.
        const char* title;
    } cases[] = {
        {"L three frames", {engine::KeyCode::L}, 3, 15000, "Level Completed"},
        {"F two frames", {engine::KeyCode::F}, 2, -1, "Level Failed"},
        {"both: completion first", {engine::KeyCode::L, engine::KeyCode::F}, 1, 5000, "Level Failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        build();
        step();
        for (auto key : c.keys) world().input().press(key);
        step(c.frames);
        for (auto key : c.keys) world().input().release(key);
        // Further frames with the keys up, so coins paid after the release would show in the
        // total.
        step(3);
        EXPECT_EQ(storedInt("TotalCoins"), c.coins);
        EXPECT_TRUE(page->gameObject().activeSelf());
        EXPECT_EQ(text("Canvas/GameOverPage/Title"), c.title);
    }
}

}  // namespace
