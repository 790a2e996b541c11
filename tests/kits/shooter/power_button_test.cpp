/*
 * Checks when a power button runs its click, when it refuses, and how its shade shows the
 * remaining cool-down. power() builds a button bound to a PowerTarget, which counts its uses and
 * writes its name into a journal shared by the targets of one test. Tests reach the button by key,
 * by click, by press() or through the autoplay bot, and read the counts to see which attempts got
 * through. The hero from the fixture matters too, since keys depend on its aim marker and on its
 * being alive.
 */
#include "kits/shooter/power_button.h"

#include <string>
#include <vector>

#include "engine/core/property_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "kits/shooter/autoplay_bot.h"
#include "tests/kits/shooter/shooter_fixture.h"

namespace shooter_testing {
namespace {

using engine::KeyCode;
using kits::shooter::AutoplayBot;
using kits::shooter::PowerButton;

/// What a power button's click runs: counts, and notes the order of all uses.
class PowerTarget : public engine::Behaviour {
public:
    // Points into the running test's fixture and is null between tests; Use() checks for that
    // before writing.
    static inline std::vector<std::string>* journal = nullptr;
    void Use() {
        ++uses;
        if (journal) journal->push_back(name());
    }
    std::span<const engine::Operation> operations() const override {
        // The returned span owns nothing, so the table has to be static. The name given here is
        // the one bind() asks for in power().
        static const engine::Operation ops[] = {engine::op<&PowerTarget::Use>("Use")};
        return ops;
    }
    int uses = 0;
};

class PowerButtonTest : public ShooterTest {
protected:
    PowerButtonTest() {
        PowerTarget::journal = &journal;
        floor();
        heroObject = &hero();
    }
    // The journal dies with the fixture, so the static pointer must be cleared first.
    ~PowerButtonTest() override { PowerTarget::journal = nullptr; }

    /// A display button named `name` that runs its own PowerTarget, with its shade on the child "Cooldown".
    PowerButton& power(const std::string& name, KeyCode key, float cooldown) {
        auto& o = engine::GameObject::create(name);
        auto& target = o.addComponent<PowerTarget>();
        o.addComponent<engine::Button>().bind(target, "Use");
        auto& p = o.addComponent<PowerButton>();
        p.powerName = name;
        p.key = key;
        p.cooldown = cooldown;
        // The child must exist before step() below, because the button finds its shade by this
        // name and the tests expect it in p.fill afterwards.
        auto& shade = engine::GameObject::create("Cooldown", &o.transform());
        shade.addComponent<engine::Image>().type = engine::Image::Type::Filled;
        step();
        return p;
    }
    static int uses(PowerButton& p) { return p.gameObject().getComponent<PowerTarget>()->uses; }
    // One frame down and one frame up, so that a following tap of the same key is a new press.
    // Each tap therefore takes two frames of the cool-down.
    void tap(KeyCode key) {
        world().input().press(key);
        step();
        world().input().release(key);
        step();
    }

    engine::GameObject* heroObject = nullptr;
    std::vector<std::string> journal;
};

TEST_F(PowerButtonTest, AKeyUsesThePowerThenTheCoolDownRefusesItAndItsShadeShrinks) {
    PowerButton& p = power("Frost", KeyCode::Alpha1, 4);
    ASSERT_TRUE(p.fill) << "the child Cooldown is taken as the shade";
    EXPECT_TRUE(p.ready());
    EXPECT_FLOAT_EQ(p.fill->fillAmount(), 0);
    tap(KeyCode::Alpha1);
    EXPECT_EQ(uses(p), 1);
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "Power used: Frost"));
    EXPECT_FALSE(p.ready());
    EXPECT_FALSE(p.gameObject().getComponent<engine::Button>()->interactable);
    // Two frames out of 4 s have passed, which leaves the shade at about 0.99.
    EXPECT_GT(p.fill->fillAmount(), 0.95f);

    run(2);
    tap(KeyCode::Alpha1);
    EXPECT_FALSE(p.press());
    EXPECT_EQ(uses(p), 1);
    // A little over 2 of the 4 s are gone. The tolerance takes in the frames spent in taps, and
    // the refused attempts must not have restarted the cool-down.
    EXPECT_NEAR(p.fill->fillAmount(), 0.5f, 0.03f);

    run(2);
    EXPECT_TRUE(p.ready());
    EXPECT_FLOAT_EQ(p.fill->fillAmount(), 0);
    EXPECT_TRUE(p.press());
    EXPECT_EQ(uses(p), 2);
    tap(KeyCode::Alpha2);
    EXPECT_EQ(uses(p), 2) << "another key";
}

TEST_F(PowerButtonTest, KeysWaitForTheHeroToBeInPlayTapsForTheCoolDownAndBothForAPause) {
    PowerButton& p = power("Fire", KeyCode::Alpha2, 1);
    auto* motor = heroObject->getComponent<kits::shooter::HeroMotor>();
    ASSERT_TRUE(motor && motor->aimMarker);
    motor->aimMarker->gameObject().setActive(false);
    step();
    tap(KeyCode::Alpha2);
    EXPECT_EQ(uses(p), 0) << "the aiming point hidden: no mission";
    EXPECT_FALSE(p.ready());
    // A tap may land before the display has seen the mission start.
    EXPECT_TRUE(p.gameObject().getComponent<engine::Button>()->click());
    EXPECT_EQ(uses(p), 1);

    motor->aimMarker->gameObject().setActive(true);
    // Outlasts the 1 s cool-down started by the click, so that the refusals below can come from
    // the pause alone.
    run(1.1);
    world().setTimeScale(0);
    tap(KeyCode::Alpha2);
    EXPECT_FALSE(p.gameObject().getComponent<engine::Button>()->click());
    EXPECT_EQ(uses(p), 1) << "paused";
    world().setTimeScale(1);
    tap(KeyCode::Alpha2);
    EXPECT_EQ(uses(p), 2);
    // Again the cool-down has to be over first, or it would hide the refusal caused by the hero's
    // death.
    run(1.1);
    health(*heroObject).takeDamage(1e6f);
    step();
    tap(KeyCode::Alpha2);
    EXPECT_EQ(uses(p), 2) << "the hero is dead";
}

TEST_F(PowerButtonTest, KeysAreReadByName) {
    PowerButton& p = power("Wind", KeyCode::None, 1);
    const auto& registry = engine::PropertyRegistry::global();
    struct Case {
        engine::Value value;
        bool ok;
        KeyCode key;
        const char* error;
    } cases[] = {
        {engine::Value(std::string("4")), true, KeyCode::Alpha4, ""},
        {engine::Value(std::string("t")), true, KeyCode::T, ""},
        {engine::Value(std::string("banana")), false, KeyCode::T, "unknown key \"banana\""},
        {engine::Value(std::int64_t(4)), false, KeyCode::T, "a key is given by name"},
    };
    // The rows share one button and depend on their order: the two refused values must leave the T
    // set by the second row.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(registry.set(p, "key", c.value, error), c.ok) << error;
        EXPECT_EQ(p.key, c.key) << "a refused name keeps the key";
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST_F(PowerButtonTest, TheBotTapsEachReadyPowerInTurnAtMostOneASecond) {
    PowerButton& quick = power("Quick", KeyCode::None, 0.5f);
    power("Slow", KeyCode::None, 30);
    power("Late", KeyCode::None, 30);
    auto& e = enemy({0, 0, 10});
    health(e).maxHealth = 1e6f;
    // Raising maxHealth does not fill the pool by itself; revive() does. With this much health the
    // enemy stays alive as the bot's target for the whole run.
    health(e).revive();
    AutoplayBot::setAutoplay(true);
    // Taps fall about 0, 1, 2 and 3 s after the first sight. By the fourth, Quick has cooled down
    // from its 0.5 s while the other two still wait out their 30 s.
    run(3.5);
    // One a second from the first sight: each in turn, then the only one cooled down.
    ASSERT_GE(journal.size(), 4u);
    EXPECT_EQ(journal[0], "Quick");
    EXPECT_EQ(journal[1], "Slow");
    EXPECT_EQ(journal[2], "Late");
    EXPECT_EQ(journal[3], "Quick");
    EXPECT_LE(journal.size(), 4u);
    // Slow and Late account for one use each, so 4 entries leave 2 for Quick.
    EXPECT_EQ(uses(quick), static_cast<int>(journal.size()) - 2);
}

}  // namespace
}  // namespace shooter_testing
