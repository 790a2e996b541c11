// Enemy registration, the defeat hook inside the kit's death step, the
// completion timer, the hero death hook and a second mission after a reload.

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "game/hero_death_hook.h"
#include "kits/shooter/enemy_ai.h"
#include "kits/shooter/health.h"
#include "kits/shooter/shooter_hud.h"
#include "tests/game/mission_fixture.h"

namespace {

using kits::shooter::EnemyAI;
using kits::shooter::Health;
using mission_test::MissionFixture;

// Runs whole missions on a built scene and checks how defeats become a count, and the count an
// outcome page. Enemies register with the manager in their first frame, so the tests step once
// after building before they shoot. A kill updates the static count and the page text at once, and
// the kill that brings the count to the registered number starts a 2.5 second timer that opens the
// completed page. The hero's death opens the failed page through a separate hook and leaves that
// timer running.
class OutcomeTest : public MissionFixture {
protected:
    Health& health(int i) { return *enemies[i]->getComponent<Health>(); }
    EnemyAI& ai(int i) { return *enemies[i]->getComponent<EnemyAI>(); }
    // The damage is large enough to kill in one call, and the tests read the results straight
    // after it without a frame in between.
    void shoot(int i) { health(i).takeDamage(1000); }
    std::string killed() { return page->KilledCount->text; }
    bool completed() { return page->gameObject().activeSelf() && page->TitleText->text == "Level Completed"; }
};

TEST_F(OutcomeTest, EveryEnemyThatStartsRegistersOnceAndOnlyThose) {
    build(3);
    // Switched off before its first frame, the third enemy does not start, so the count stays at 2
    // until it is activated below.
    enemies[2]->setActive(false);
    EXPECT_EQ(manager->enemyBehaviourCount, 0) << "enemies register when they start, not when created";
    step();
    EXPECT_EQ(manager->enemyBehaviourCount, 2);
    step(5);
    EXPECT_EQ(manager->enemyBehaviourCount, 2);
    enemies[2]->setActive(true);
    step();
    EXPECT_EQ(manager->enemyBehaviourCount, 3);
    EXPECT_EQ(EnemyController::mee->get(), enemies[2]->getComponent<EnemyController>()) << "the last one created";
}

TEST_F(OutcomeTest, ThreeEnemiesCountOneTwoThreeAndTheCompletedPageOpensTwoAndAHalfSecondsAfterTheThird) {
    build(3);
    step();
    manager->startMission(0);
    const char* counts[] = {"1", "2", "3"};
    for (int i = 0; i < 3; ++i) {
        shoot(i);
        EXPECT_EQ(killed(), counts[i]);
        EXPECT_EQ(*M_GameManager::enemiesCount, i + 1);
        EXPECT_TRUE(ai(i).deathStepDone());
        // There is no wait after the third kill, so the time measured below begins exactly at the
        // kill that completes the mission.
        if (i < 2) advance(1);
    }
    EXPECT_EQ(log.count("deathhhhhhhhh"), 3);
    EXPECT_TRUE(manager->isGameOver);
    // 2.45 s falls short of the 2.5 s delay, and the further 0.1 s makes 2.55 s, so the two checks
    // bracket the moment the page opens.
    advance(2.45);
    EXPECT_FALSE(page->gameObject().activeSelf());
    advance(0.1);
    EXPECT_TRUE(completed());
    EXPECT_EQ(storedInt("TotalCoins"), 5000);
    // Mission 0 was started, so one key carries its own index and the other the next index, 1.
    EXPECT_EQ(storedInt("LC0"), 100);
    EXPECT_EQ(storedInt("LU1"), 100);
}

TEST_F(OutcomeTest, CompletionComesAlthoughTheKitRemovesTheDefeatedEnemysParts) {
    struct Case {
        const char* name;
        bool destroyObject;
    } cases[] = {{"ragdoll death removes the AI at once", false}, {"the whole enemy is gone", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        build(1);
        step();
        ai(0).deathMode = EnemyAI::DeathMode::Ragdoll;
        ai(0).removeComponentsAfterDeath = true;
        engine::Ref<EnemyAI> enemyAI = &ai(0);
        shoot(0);
        // The enemy is destroyed after the shot, so its defeat has been counted and what is tested
        // is whether the timer outlives it.
        if (c.destroyObject) enemies[0]->destroy();
        step();
        EXPECT_FALSE(enemyAI) << "the AI is gone, and any timer it held with it";
        advance(2.5);
        EXPECT_TRUE(completed());
    }
}

TEST_F(OutcomeTest, AnEnemyCaughtByAHazardAndThenShotCountsOnce) {
    build(2);
    step();
    // The death step runs without any damage, so Health still counts the enemy as alive. The shot
    // then brings the kit's own death, and a third call repeats the step, yet the count must stay
    // at 1.
    ai(0).deathStep();  // what a hazard does
    EXPECT_FALSE(health(0).isDead());
    shoot(0);
    ai(0).deathStep();
    EXPECT_EQ(*M_GameManager::enemiesCount, 1);
    EXPECT_EQ(killed(), "1");
    advance(5);
    EXPECT_FALSE(page->gameObject().activeSelf()) << "one of two enemies completes nothing";
}

TEST_F(OutcomeTest, ACountPastTheRegisteredNumberCompletesNothing) {
    build(2);
    step();
    // The two shots raise the count from 1 to 2 and then 3, so it is never equal to the registered
    // 1 at a kill, and passing that number must not start the timer.
    M_GameManager::enemiesCount = 1;  // a count that skipped equality
    manager->enemyBehaviourCount = 1;
    shoot(0);
    shoot(1);
    EXPECT_EQ(*M_GameManager::enemiesCount, 3);
    advance(5);
    EXPECT_FALSE(page->gameObject().activeSelf());
}

class HeroDeathTest : public OutcomeTest {
protected:
    // Adds a hero that can die and a HUD that reads its health. The hook sits on the HUD's object
    // and is given no pointer here. The final step lets the new components start before a test
    // deals damage.
    void buildWithHud() {
        build(2);
        heroHealth = &hero->addComponent<Health>();
        engine::GameObject& hud = engine::createUIObject("HUD", &object("Canvas").transform());
        hud.addComponent<kits::shooter::ShooterHUD>().heroHealth = heroHealth;
        hud.addComponent<HeroDeathHook>();
        step();
    }
    Health* heroHealth = nullptr;
};

TEST_F(HeroDeathTest, TheHerosDeathOpensTheFailedPageInTheSameFrameAndStoresNothing) {
    buildWithHud();
    manager->startMission(0);
    shoot(0);
    // Taken after the enemy's shot, so any key added by the hero's death would show as a larger
    // store.
    auto keysBefore = engine::Settings::store().entries().size();
    heroHealth->takeDamage(1000);
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "player dead"));
    EXPECT_TRUE(page->gameObject().activeSelf());
    EXPECT_EQ(page->TitleText->text, "Level Failed");
    EXPECT_EQ(page->rewards->text, "0");
    EXPECT_EQ(killed(), "1");
    EXPECT_EQ(engine::Settings::store().entries().size(), keysBefore);
    EXPECT_FALSE(stored("TotalCoins"));
}

TEST_F(HeroDeathTest, ADeathWhileTheCompletionTimerRunsIsOverwrittenByTheCompletion) {
    buildWithHud();
    shoot(0);
    shoot(1);
    advance(1);
    heroHealth->takeDamage(1000);
    EXPECT_EQ(page->TitleText->text, "Level Failed");
    // 1 + 1.6 = 2.6 s since the last kill, just past the delay, so the timer started before the
    // hero died has run out.
    advance(1.6);
    EXPECT_TRUE(completed()) << "the outcomes are not ordered against each other";
    EXPECT_EQ(storedInt("TotalCoins"), 5000);
}

TEST_F(OutcomeTest, ASecondMissionAfterAReloadCountsFromZero) {
    build(3);
    step();
    manager->startMission(0);
    shoot(0);
    shoot(1);
    ASSERT_EQ(*M_GameManager::enemiesCount, 2);
    page->NextButtonClick();
    reload();
    ASSERT_EQ(M_GameManager::mee->get(), manager) << "the fixture's pointers are the new scene's";
    // The count is static and does not go away with the scene's objects, so the 2 from the first
    // mission would carry over if it were not reset.
    EXPECT_EQ(*M_GameManager::enemiesCount, 0);
    EXPECT_EQ(manager->enemyBehaviourCount, 3) << "only the new scene's enemies";
    manager->startMission(0);
    // The enemies fall in the order 2, 0, 1 this time, since the page shows how many are down and
    // not which.
    shoot(2);
    EXPECT_EQ(killed(), "1");
    shoot(0);
    shoot(1);
    advance(2.6);
    EXPECT_TRUE(completed());
}

}  // namespace
