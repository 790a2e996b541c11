/*
 * Checks how a health component loses, refuses and regains points, and how it tells its death
 * subscribers. make() builds a character, runs one frame and returns the component; the tests then
 * call it directly and compare current(), isDead() and a record of the callbacks.
 */
#include "kits/shooter/health.h"

#include "tests/support/engine_test.h"

namespace {

using kits::shooter::Health;

class HealthTest : public testing_support::EngineTest {
protected:
    Health& make(float max, bool fill = true) {
        Health* h = nullptr;
        {
            engine::World::Batch batch(world());  // fields set before Awake, as content does
            h = &engine::GameObject::create("Character").addComponent<Health>();
            h->maxHealth = max;
            h->fillOnStart = fill;
        }
        step();
        return *h;
    }
};

TEST_F(HealthTest, DeathIsReachedOnceAndLaterDamageChangesNothing) {
    Health& h = make(50);
    EXPECT_FLOAT_EQ(h.current(), 50);
    std::vector<std::string> told;
    h.subscribeDeath([&] { told.push_back("first"); });
    int second = h.subscribeDeath([&] { told.push_back("second"); });
    h.takeDamage(20);
    // Negative and NaN damage must leave the value alone, so 50 - 20 still reads 30 below.
    h.takeDamage(-100);
    h.takeDamage(NAN);
    EXPECT_FLOAT_EQ(h.current(), 30);
    EXPECT_TRUE(told.empty());
    // 45 exceeds the 30 left, and the result stops at 0.
    h.takeDamage(45);
    EXPECT_TRUE(h.isDead());
    EXPECT_EQ(h.current(), 0);
    h.takeDamage(10);
    h.refill();
    EXPECT_EQ(told, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(h.isDead()) << "a refill does not raise the dead";

    h.revive();
    h.unsubscribeDeath(second);
    EXPECT_FLOAT_EQ(h.current(), 50);
    // Exactly the full 50 kills too. The dropped second subscriber adds no entry to the record.
    h.takeDamage(50);
    EXPECT_EQ(told, (std::vector<std::string>{"first", "second", "first"}));
}

TEST_F(HealthTest, FillOnStartDecidesTheStartingHealth) {
    EXPECT_FLOAT_EQ(make(80, true).current(), 80);
    EXPECT_FLOAT_EQ(make(80, false).current(), 0);
}

TEST_F(HealthTest, ASubscriberMayDestroyTheCharacterWhileTheEventGoesOut) {
    Health& h = make(10);
    int told = 0;
    h.subscribeDeath([&] { h.gameObject().destroy(); ++told; });
    h.subscribeDeath([&] { ++told; });
    // Both callbacks must run although the first destroys the object they are subscribed on.
    h.takeDamage(10);
    step();
    EXPECT_EQ(told, 2);
}

}  // namespace
