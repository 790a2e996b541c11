// Turning about the object's own up axis at 15 degrees per second of game time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "game/rotate_object.h"
#include "tests/support/engine_test.h"

namespace {

float degreesBetween(engine::Vector3 a, engine::Vector3 b) {
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z;
    const float la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z), lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    return std::acos(std::clamp(dot / (la * lb), -1.0f, 1.0f)) * 180.0f / 3.14159265f;
}

class RotateObjectTest : public testing_support::EngineTest {};

TEST_F(RotateObjectTest, TurnsAboutItsOwnUpAtFifteenDegreesPerSecond) {
    auto& o = world().createObject("Sign");
    o.transform().setEulerAngles({90, 0, 0});  // tilted: its up is not the world's
    const engine::Vector3 up = o.transform().up(), forward = o.transform().forward();
    o.addComponent<RotateObject>();
    step(60);  // 1 s
    EXPECT_NEAR(degreesBetween(o.transform().up(), up), 0, 0.01);
    EXPECT_NEAR(degreesBetween(o.transform().forward(), forward), 15, 0.05);

    engine::Time::setTimeScale(0.5f);
    step(60);  // 0.5 s of game time
    EXPECT_NEAR(degreesBetween(o.transform().forward(), forward), 22.5, 0.05);
}

}  // namespace
