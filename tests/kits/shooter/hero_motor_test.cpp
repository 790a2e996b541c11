/*
 * Drives the hero template through simulated key presses and checks walking, running, jumping,
 * shooting and the reset after death. The fixture lays a floor, places the hero at the origin and
 * lets it settle, so the tests start from a grounded motor. They press keys on the world's input,
 * advance the deterministic clock and compare positions, stamina, ammunition and animator
 * parameters with the motor's own settings. Keys stay down until letGo(), so a test that goes on
 * after a movement has to release them itself.
 */
#include "kits/shooter/hero_motor.h"

#include "engine/anim/animator.h"
#include "tests/kits/shooter/shooter_fixture.h"

namespace shooter_testing {
namespace {

using engine::KeyCode;
using kits::shooter::HeroMotor;

class HeroMotorTest : public ShooterTest {
protected:
    HeroMotorTest() {
        floor();
        h = &hero({0, 0, 0});
        motor = h->getComponent<HeroMotor>();
        step(10);  // settle on the floor
    }
    void hold(KeyCode k) { world().input().press(k); }
    void letGo(KeyCode k) { world().input().release(k); }
    engine::Vector3 at() const { return h->transform().position(); }
    engine::GameObject* h = nullptr;
    HeroMotor* motor = nullptr;
};

TEST_F(HeroMotorTest, PublishesItselfWhenCreated) {
    EXPECT_EQ(HeroMotor::instance->get(), motor);
    EXPECT_TRUE(motor->grounded());
}

TEST_F(HeroMotorTest, WalksRelativeToTheCameraYawOrItsOwnFacing) {
    // Yaw 0 faces +z and yaw 90 faces +x. In the last two rows the camera and the hero disagree,
    // and the camera's yaw must win: camera -90 with hero 180 walks toward -x.
    struct {
        float cameraYaw;  // NAN: no camera
        float heroYaw;
        engine::Vector3 direction;
    } const cases[] = {{NAN, 0, {0, 0, 1}}, {NAN, 90, {1, 0, 0}}, {90, 0, {1, 0, 0}}, {-90, 180, {-1, 0, 0}}};
    auto& camera = engine::GameObject::create("Camera");
    for (const auto& c : cases) {
        motor->cameraTransform = std::isnan(c.cameraYaw) ? nullptr : &camera.transform();
        // The 25 degree pitch must neither shorten the walk nor lift the hero, hence the full
        // walkSpeed and the height near 0 expected below.
        camera.transform().setRotation(engine::Quaternion::euler({25, std::isnan(c.cameraYaw) ? 0 : c.cameraYaw, 0}));
        h->transform().setRotation(engine::Quaternion::euler({0, c.heroYaw, 0}));
        engine::Vector3 from = at();
        hold(KeyCode::W);
        advance(1);
        letGo(KeyCode::W);
        // A frame with the key up ends this walk before the next case takes its starting position.
        step();
        engine::Vector3 moved = at() - from;
        EXPECT_NEAR(moved.x, c.direction.x * motor->walkSpeed, 0.15f) << c.cameraYaw << " " << c.heroYaw;
        EXPECT_NEAR(moved.z, c.direction.z * motor->walkSpeed, 0.15f) << c.cameraYaw << " " << c.heroYaw;
        EXPECT_NEAR(at().y, 0, 0.05f);
    }
}

TEST_F(HeroMotorTest, RunningSpendsStaminaThatComesBack) {
    engine::Vector3 from = at();
    hold(KeyCode::D);
    hold(KeyCode::LeftShift);
    advance(1);
    EXPECT_NEAR(at().x - from.x, motor->runSpeed, 0.2f);
    // One second of running costs staminaDrain once.
    EXPECT_NEAR(motor->stamina(), motor->maxStamina - motor->staminaDrain, 0.5f);
    EXPECT_NEAR(h->getComponentInChildren<engine::Animator>()->GetFloat("speed"), motor->runSpeed, 0.01f);
    advance(5);  // out of stamina after 5 s of running: walks
    EXPECT_EQ(motor->stamina(), 0);
    from = at();
    advance(1);
    EXPECT_NEAR(at().x - from.x, motor->walkSpeed, 0.2f);
    letGo(KeyCode::D);
    letGo(KeyCode::LeftShift);
    advance(2);
    // The expected value counts from zero, so the second of walking with Shift still held must
    // have restored next to nothing.
    EXPECT_NEAR(motor->stamina(), 2 * motor->staminaRegen, 0.5f);
}

TEST_F(HeroMotorTest, JumpsFromTheGroundAndLandsAgain) {
    world().input().press(KeyCode::Space);
    step(3);
    EXPECT_FALSE(motor->grounded());
    EXPECT_TRUE(motor->jumping());
    EXPECT_FALSE(h->getComponentInChildren<engine::Animator>()->GetBool("isGrounded"));
    // Frame 15 after the press, a quarter of a second in, is high enough to tell a real jump from
    // a small hop.
    step(12);
    float peak = at().y;
    EXPECT_GT(peak, 0.4f);
    advance(1);  // still holding space: one jump per press
    EXPECT_TRUE(motor->grounded());
    EXPECT_NEAR(at().y, 0, 0.05f);
    EXPECT_TRUE(h->getComponentInChildren<engine::Animator>()->GetBool("isGrounded"));
}

TEST_F(HeroMotorTest, ReinitialiseRefillsHealthAndStaminaAndResetsTheMotorState) {
    health(*h).takeDamage(1000);
    hold(KeyCode::W);
    hold(KeyCode::LeftShift);
    hold(KeyCode::Space);
    advance(0.2);
    ASSERT_TRUE(health(*h).isDead());
    // No frame runs between this call and the checks, so the reset has to be complete when the
    // call returns, even with the three keys still down.
    motor->reinitialise();
    EXPECT_FALSE(health(*h).isDead());
    EXPECT_FLOAT_EQ(health(*h).current(), health(*h).maxHealth);
    EXPECT_FLOAT_EQ(motor->stamina(), motor->maxStamina);
    EXPECT_TRUE(motor->grounded());
    EXPECT_FALSE(motor->jumping());
    EXPECT_FALSE(motor->colliding());
    EXPECT_TRUE(motor->callOperation("reinitialise"));
}

TEST_F(HeroMotorTest, ADeadHeroNeitherMovesNorShoots) {
    health(*h).takeDamage(1000);
    engine::Vector3 from = at();
    int ammo = guns(*h).current()->ammo;
    hold(KeyCode::W);
    hold(KeyCode::LeftControl);
    advance(1);
    EXPECT_EQ(at(), from);
    EXPECT_EQ(guns(*h).current()->ammo, ammo);
}

TEST_F(HeroMotorTest, FireShootsTowardTheAimPointAndSetsTheShootTrigger) {
    auto& target = enemy({6, 0, 6});
    step();
    // The aim point lies 1.3 above the enemy's origin, so the shot goes at its body and not at the
    // floor.
    kits::input::Pointer::setAimPoint("test", target.transform().position() + engine::Vector3{0, 1.3f, 0});
    hold(KeyCode::LeftControl);
    step();
    letGo(KeyCode::LeftControl);
    auto* animator = h->getComponentInChildren<engine::Animator>();
    // The animator may use up the trigger within the same frame, so being in the Shoot state, or
    // on the way to it, counts as well.
    EXPECT_TRUE(animator->isTriggerSet("shoot") || animator->currentStateName() == "Shoot" ||
                animator->nextStateName() == "Shoot");
    EXPECT_LT(health(target).current(), health(target).maxHealth);
    advance(0.5);
    // The hero turned to face what it aims at.
    EXPECT_NEAR(h->transform().eulerAngles().y, 45, 1);
}

}  // namespace
}  // namespace shooter_testing
