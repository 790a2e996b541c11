#include "kits/shooter/autoplay_bot.h"

#include "engine/nav/nav_mesh_agent.h"
#include "tests/kits/shooter/shooter_fixture.h"

namespace shooter_testing {
namespace {

using kits::shooter::AutoplayBot;
using kits::shooter::EnemyAI;

class AutoplayBotTest : public ShooterTest {
protected:
    /// An enemy the bot cannot kill within the test.
    engine::GameObject& tough(engine::GameObject& e) {
        health(e).maxHealth = 1e6f;
        health(e).revive();
        return e;
    }
};

TEST_F(AutoplayBotTest, ClearsThreeEnemiesSpreadAroundWalls) {
    floor();
    wall({0, 0, 8}, {6, 3, 1});
    wall({-8, 0, -4}, {1, 3, 6});
    auto& h = hero({0, 0, 0});
    engine::GameObject* enemies[] = {&enemy({0, 0, 18}), &enemy({-16, 0, -4}), &enemy({14, 0, 10})};
    AutoplayBot::setAutoplay(true);
    step();
    ASSERT_NE(h.getComponent<AutoplayBot>(), nullptr);
    double elapsed = 0;
    auto cleared = [&] {
        for (auto* e : enemies)
            if (!health(*e).isDead()) return false;
        return true;
    };
    while (!cleared() && elapsed < 120 && !health(h).isDead()) {
        run(0.5);
        elapsed += 0.5;
    }
    EXPECT_TRUE(cleared()) << "after " << elapsed << " s";
    EXPECT_FALSE(health(h).isDead());
    EXPECT_EQ(EnemyAI::defeats, 3);
}

TEST_F(AutoplayBotTest, HuntsDownEnemiesHiddenAcrossABlockOfBuildings) {
    floor(160);
    // A grid of houses with streets between them; the enemies stand out of sight, far off.
    for (int x = -2; x <= 2; ++x)
        for (int z = -2; z <= 2; ++z)
            if (x != 0 || z != 0) wall({x * 14.0f, 0, z * 14.0f}, {8, 6, 8}, "House");
    auto& h = hero({7, 0, 7});
    engine::GameObject* enemies[] = {&enemy({-35, 0, 21}), &enemy({35, 0, -35})};
    for (auto* e : enemies) ai(*e).noticeRange = 15;
    AutoplayBot::setAutoplay(true);
    double elapsed = 0;
    while ((!health(*enemies[0]).isDead() || !health(*enemies[1]).isDead()) && elapsed < 60) {
        run(1);
        elapsed += 1;
    }
    EXPECT_TRUE(health(*enemies[0]).isDead() && health(*enemies[1]).isDead()) << "after " << elapsed << " s";
    EXPECT_FALSE(health(h).isDead());
}

TEST_F(AutoplayBotTest, SideStepsWhatThePathDoesNotKnow) {
    floor();
    // A crate carried by an agent: the navigation grid leaves it out, the hero's mover does not.
    auto& crate = wall({0, 0, 4}, {2, 2, 1}, "Crate");
    crate.addComponent<engine::NavMeshAgent>().setSpeed(0);
    auto& h = hero({0, 0, 0});
    auto& e = tough(enemy({0, 0, 30}));
    ai(e).noticeRange = 0;
    AutoplayBot::setAutoplay(true);
    run(1.5);
    EXPECT_LT(h.transform().position().z, 4) << "held up by the crate";
    run(6);
    EXPECT_GT(h.transform().position().z, 8) << "past the crate";
}

TEST_F(AutoplayBotTest, TakesCoverBehindAWallWhenHurt) {
    floor();
    auto& cover = wall({3, 0, 0}, {1, 3, 4}, "Cover");
    (void)cover;
    auto& h = hero({0, 0, 0});
    auto& e = tough(enemy({-14, 0, 0}));
    ai(e).hitChance = 0;  // the test does the hurting
    AutoplayBot::setAutoplay(true);
    run(0.3);
    auto* bot = h.getComponent<AutoplayBot>();
    ASSERT_NE(bot, nullptr);
    EXPECT_EQ(bot->target(), &ai(e));
    health(h).takeDamage(bot->coverAfterDamage);
    run(0.1);
    ASSERT_TRUE(bot->inCover());
    ASSERT_TRUE(bot->coverPoint());
    EXPECT_GT(bot->coverPoint()->x, 3.5f) << "the far side of the wall from the enemy";
    run(2.5);
    EXPECT_GT(h.transform().position().x, 3.5f);
    EXPECT_FALSE(ai(e).heroInSight());
    run(1);
    EXPECT_FALSE(bot->inCover()) << "it comes out again";
}

TEST_F(AutoplayBotTest, AHeroMadeWhileAutoplayIsOnGetsTheBotWhenItStarts) {
    AutoplayBot::autoplay = true;  // --autoplay, before the main scene is built
    floor();
    auto& h = hero();
    EXPECT_EQ(h.getComponent<AutoplayBot>(), nullptr);
    step();
    ASSERT_NE(h.getComponent<AutoplayBot>(), nullptr);
    EXPECT_EQ(h.getComponents<AutoplayBot>().size(), 1u);
    AutoplayBot::setAutoplay(true);
    EXPECT_EQ(h.getComponents<AutoplayBot>().size(), 1u) << "one bot per hero";
}

TEST_F(AutoplayBotTest, TurningAutoplayOffHandsTheInputBack) {
    floor();
    auto& h = hero({0, 0, 0});
    tough(enemy({0, 0, 30}));
    AutoplayBot::setAutoplay(true);
    run(0.5);
    EXPECT_NE(kits::input::Axes::get("Vertical"), 0) << "walking toward the enemy";
    AutoplayBot::setAutoplay(false);
    step(2);
    EXPECT_EQ(kits::input::Axes::get("Vertical"), 0);
    EXPECT_FALSE(kits::input::Pointer::aimPoint());
    engine::Vector3 at = h.transform().position();
    run(0.5);
    EXPECT_EQ(h.transform().position(), at);
}

}  // namespace
}  // namespace shooter_testing
