#include "kits/shooter/autoplay_bot.h"

#include "tests/kits/shooter/shooter_fixture.h"

namespace shooter_testing {
namespace {

using kits::shooter::AutoplayBot;
using kits::shooter::EnemyAI;

class AutoplayBotTest : public ShooterTest {};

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
    std::printf("cleared after %.1f s, hero health %.0f at (%.1f %.1f %.1f)\n", elapsed, health(h).current(), h.transform().position().x, h.transform().position().y, h.transform().position().z);
    EXPECT_FALSE(health(h).isDead());
    EXPECT_EQ(EnemyAI::defeats, 3);
}

}  // namespace
}  // namespace shooter_testing
