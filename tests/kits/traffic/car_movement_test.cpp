// The wheels on the deterministic clock: a car settles on its springs,
// accelerates, brakes, backs up on the held foot brake, stops on the hand
// brake and turns the way it is steered.

#include "kits/traffic/car_movement.h"

#include <cmath>

#include "tests/kits/traffic/traffic_fixture.h"

namespace traffic_testing {
namespace {

// Takes the flat ground, car() and hold() from the fixture. The four numbers after hold()'s
// seconds are accelerator, foot brake, hand brake and steering, in that order.
class CarMovementTest : public TrafficTest {};

TEST_F(CarMovementTest, AtRestItStandsOnFourWheelsAboveTheGround) {
    Car c = car({0, 0, 0});
    hold(c, 3, 0, 0, 0, 0);
    EXPECT_EQ(c.move->wheelsOnGround(), 4);
    // The fixture sets the root down 0.85 m up; after three seconds without input it must rest
    // near that height, neither sunk nor bounced away.
    const engine::Vector3 at = c.root->transform().position();
    // The body hangs on its springs: clear of the ground, no higher than the mounts allow.
    EXPECT_GT(at.y, 0.55f);
    EXPECT_LT(at.y, 0.95f);
    EXPECT_NEAR(at.x, 0, 0.02f);
    EXPECT_NEAR(at.z, 0, 0.02f);
    EXPECT_LT(c.body->velocity().magnitude(), 0.05f);
    // The up vector's y is the cosine of the tilt, so 0.999 allows about 2.6 degrees.
    EXPECT_GT(c.root->transform().up().y, 0.999f);
}

TEST_F(CarMovementTest, FullThrottleDrivesStraightAheadUpToTopSpeed) {
    Car c = car({0, 0, 0}, 90);  // facing +x
    // A second without input lets the springs settle, so the run starts from rest.
    hold(c, 1, 0, 0, 0, 0);
    hold(c, 2, 1, 0, 0, 0);
    const float afterTwo = c.move->forwardSpeed();
    EXPECT_GT(afterTwo, 8);
    EXPECT_GT(c.root->transform().position().x, 6);
    EXPECT_NEAR(c.root->transform().position().z, 0, 0.1f);
    // Ten seconds of throttle in all: faster than after two, yet less than 1 m/s above topSpeed.
    hold(c, 8, 1, 0, 0, 0);
    EXPECT_GT(c.move->forwardSpeed(), afterTwo);
    EXPECT_LT(c.move->forwardSpeed(), c.move->topSpeed + 1);
    EXPECT_GT(c.root->transform().up().y, 0.99f);
}

TEST_F(CarMovementTest, FootBrakeStopsTheCarThenBacksItUp) {
    Car c = car({0, 0, 0});
    hold(c, 1, 0, 0, 0, 0);
    hold(c, 3, 1, 0, 0, 0);
    const float fast = c.move->forwardSpeed();
    // The limits below are computed from this speed, so a car that never got going ends the test
    // here.
    ASSERT_GT(fast, 10);
    const float brakeAt = c.root->transform().position().z;
    float slowest = fast;
    int steps = 0;
    // Leaving at 0.8 m/s ends the loop before the held brake turns into reverse; the 400 steps
    // bound it if the car never slows.
    while (c.move->forwardSpeed() > 0.8f && steps < 400) {
        // Asking for one fixedDeltaTime rounds to exactly one step, which lets the speed be
        // compared step by step.
        hold(c, world().fixedDeltaTime(), 0, -1, 0, 0);
        EXPECT_LE(c.move->forwardSpeed(), slowest + 1e-3f) << "braking never speeds the car up";
        slowest = c.move->forwardSpeed();
        ++steps;
    }
    // 16 kN on 1.2 t, held back by the tyres' grip: at least 8 m/s².
    EXPECT_LT(steps * world().fixedDeltaTime(), fast / 8);
    // From v²/2a: braking at 8 m/s² from 10 m/s takes 100 / 16 = 6.25 m at most.
    EXPECT_LT(c.root->transform().position().z - brakeAt, fast * fast / (2 * 8));
    hold(c, 2, 0, -1, 0, 0);
    EXPECT_LT(c.move->forwardSpeed(), -1) << "the held brake backs up once stopped";
    EXPECT_GT(c.move->forwardSpeed(), -c.move->reverseSpeed - 1);
}

TEST_F(CarMovementTest, HandBrakeAloneStopsTheCarAndHoldsIt) {
    Car c = car({0, 0, 0});
    hold(c, 1, 0, 0, 0, 0);
    hold(c, 2, 1, 0, 0, 0);
    ASSERT_GT(c.move->forwardSpeed(), 6);
    hold(c, 4, 0, 0, 1, 0);
    EXPECT_LT(std::abs(c.move->forwardSpeed()), 0.2f);
    const float z = c.root->transform().position().z;
    // Unlike the held foot brake, the hand brake must not set a standing car moving backwards.
    hold(c, 2, 0, 0, 1, 0);
    EXPECT_NEAR(c.root->transform().position().z, z, 0.05f);
}

TEST_F(CarMovementTest, SteeringTurnsTheCarItsWay) {
    struct Case {
        float steering;
        int sign;  // of the heading change and of the sideways drift
    };
    for (const Case k : {Case{1, 1}, Case{-1, -1}, Case{0, 0}}) {
        SCOPED_TRACE(k.steering);
        // The cases start at x 40, -40 and 0, so the start offset has to be taken out of the drift
        // again.
        Car c = car({40.0f * k.steering, 0, 0}, 0, false, "Car " + std::to_string(k.sign));
        hold(c, 1, 0, 0, 0, 0);
        hold(c, 3, 0.5f, 0, 0, k.steering);
        // yawOf() answers in -180 to 180 degrees, so its sign gives the direction only while the
        // turn stays under half a circle.
        const float yaw = yawOf(c);
        const float drift = c.root->transform().position().x - 40.0f * k.steering;
        if (k.sign == 0) {
            EXPECT_NEAR(yaw, 0, 0.5f);
            EXPECT_NEAR(drift, 0, 0.1f);
        } else {
            // Multiplying by the sign folds left and right into one check: -45 * -1 = 45 passes.
            EXPECT_GT(yaw * k.sign, 30) << "heading";
            EXPECT_GT(drift * k.sign, 1) << "the car goes where it turns";
        }
        EXPECT_GT(c.root->transform().up().y, 0.98f) << "no roll-over at half throttle";
        // Removes the car so that the next case does not share the world with it.
        c.root->destroy();
        step();
    }
}

TEST_F(CarMovementTest, NoGroundNoGripAndABrokenInputReadsZero) {
    Car c = car({0, 20, 0});
    hold(c, 0.2, 1, 0, 0, 0);
    EXPECT_EQ(c.move->wheelsOnGround(), 0);
    EXPECT_NEAR(c.move->forwardSpeed(), 0, 0.01f) << "a wheel in the air does not drive";
    // Out-of-range input is limited, not passed on: NaN becomes 0, 3 becomes 1, -2 becomes 0 and
    // -7 becomes -1.
    c.move->Move(std::nanf(""), 3, -2, -7);
    EXPECT_EQ(c.move->lastAccel(), 0);
    EXPECT_EQ(c.move->lastFootbrake(), 1);
    EXPECT_EQ(c.move->lastHandbrake(), 0);
    EXPECT_EQ(c.move->lastSteering(), -1);
}

TEST_F(CarMovementTest, ACarCaughtByAWhirlIsCarriedNotDriven) {
    Car c = car({0, 0, 0});
    hold(c, 1, 0, 0, 0, 0);
    hold(c, 1, 1, 0, 0, 0);
    // This flag on the controller hands the car over: within 0.1 s of physics the body is
    // kinematic.
    c.root->getComponent<kits::traffic::CarController>()->isRotateScriptAttached = true;
    hold(c, 0.1, 1, 0, 0, 0);
    EXPECT_TRUE(c.body->isKinematic());
    // Lifted by the whirl and left there: it neither falls nor drives off.
    c.root->transform().setPosition({5, 3, 5});
    hold(c, 2, 1, 0, 0, 0);
    // Exact equality works because gravity and wheel forces do not move a kinematic body, full
    // throttle or not.
    EXPECT_EQ(c.root->transform().position(), (engine::Vector3{5, 3, 5}));
}

TEST_F(CarMovementTest, WithoutARigidBodyItIsAnErrorLine) {
    auto& o = world().createObject("Shell");
    // Move() is called before the first step and without a body; the call must return, and the log
    // line must be there three steps later.
    o.addComponent<kits::traffic::CarMovement>().Move(1, 0, 0, 0);
    fixedSteps(3);
    EXPECT_TRUE(log.contains("CarMovement: Shell has no rigid body to drive"));
}

}  // namespace
}  // namespace traffic_testing
