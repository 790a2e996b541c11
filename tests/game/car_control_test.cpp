// Joystick driving: the named axes reach the car movement every physics step.

#include <gtest/gtest.h>

#include "game/car_control.h"
#include "kits/input/axes.h"
#include "kits/traffic/car_movement.h"
#include "tests/support/engine_test.h"

namespace {

// Feeds virtual joystick axes to a car and checks what its movement component last received and
// how often it was called. Values set on the axes stay in force until changed, so one setting
// serves several physics steps.
class CarControlTest : public testing_support::EngineTest {
protected:
    // The axis source is static and outlives the test, so it is cleared here to keep its last
    // values from steering a later one.
    ~CarControlTest() override { kits::input::Axes::clearSource("joystick"); }
};

TEST_F(CarControlTest, VerticalDrivesAndBrakesHorizontalSteersOncePerStep) {
    struct Case {
        float h, v;
    };
    const Case cases[] = {{0.5f, -0.25f}, {-1, 1}, {0, 0}};
    auto& o = world().createObject("Car");
    auto& car = o.addComponent<kits::traffic::CarMovement>();
    o.addComponent<CarControl>();
    step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        kits::input::Axes::setVirtual("joystick", "Horizontal", c.h);
        kits::input::Axes::setVirtual("joystick", "Vertical", c.v);
        // The counter runs on through all cases, so only the difference shows one move per physics
        // step.
        const int before = car.moves();
        fixedSteps(3);
        EXPECT_EQ(car.moves() - before, 3);
        // Vertical goes unchanged to both acceleration and footbrake, sign included: -0.25 arrives
        // as -0.25 in each.
        EXPECT_FLOAT_EQ(car.lastAccel(), c.v);
        EXPECT_FLOAT_EQ(car.lastFootbrake(), c.v);
        EXPECT_FLOAT_EQ(car.lastHandbrake(), 0);
        EXPECT_FLOAT_EQ(car.lastSteering(), c.h);
    }
}

TEST_F(CarControlTest, WithoutCarMovementItIsAnErrorLineAndNoFault) {
    world().createObject("Shell").addComponent<CarControl>();
    fixedSteps(2);
    EXPECT_TRUE(log.contains("CarControl: Shell has no car movement"));
}

}  // namespace
