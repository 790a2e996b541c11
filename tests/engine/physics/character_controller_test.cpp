// The kinematic mover: standing, sliding along walls, climbing ledges.

#include "engine/physics/character_controller.h"

#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.h"

namespace {

using engine::CharacterController;
using engine::GameObject;
using engine::Vector3;
using physics_testing::PhysicsTest;

class MoverTest : public PhysicsTest {
protected:
    MoverTest() {
        ground();
        // A wall along z at x = 3.
        box("wall", {3.5f, 2, 0}, {1, 4, 20});
        auto& hero = GameObject::create("hero");
        hero.transform().setPosition({0, 0.5f, 0});
        mover = &hero.addComponent<CharacterController>();
        mover->setCenter({0, 1, 0});
    }
    Vector3 feet() const { return mover->transform().position(); }
    /// One frame of walking at `velocity` with gravity pulling down.
    void walk(Vector3 velocity, int frames) {
        for (int i = 0; i < frames; ++i) {
            mover->move((velocity + Vector3{0, -9.81f, 0}) * static_cast<float>(kFrame));
            step();
        }
    }
    CharacterController* mover = nullptr;
};

TEST_F(MoverTest, FallsOntoTheFloorAndStandsThere) {
    EXPECT_FALSE(mover->isGrounded());
    walk({}, 30);
    EXPECT_TRUE(mover->isGrounded());
    EXPECT_NEAR(feet().y, 0, 0.05f);
    EXPECT_GE(feet().y, 0);
    // A move straight up leaves the floor.
    mover->move({0, 1, 0});
    EXPECT_FALSE(mover->isGrounded());
}

TEST_F(MoverTest, SlidesAlongAWallInsteadOfPassingThrough) {
    walk({}, 10);
    walk({4, 0, 4}, 60);  // one second diagonally into the wall
    EXPECT_LT(feet().x, 3 - 0.5f + 0.01f);
    EXPECT_GT(feet().x, 2.3f);
    EXPECT_GT(feet().z, 3.0f);  // kept going along it
    EXPECT_TRUE(mover->collisionFlags() & CharacterController::kSides);
    EXPECT_TRUE(mover->isGrounded());
}

TEST_F(MoverTest, ClimbsLedgesUpToTheStepOffsetOnly) {
    box("kerb", {0, 0.1f, 4.5f}, {2, 0.2f, 4});  // 0.2 high: climbed
    box("crate", {-4, 0.3f, 3}, {2, 0.6f, 1});  // 0.6 high: blocks
    walk({}, 10);
    walk({0, 0, 3}, 90);
    EXPECT_GT(feet().z, 3.0f);
    EXPECT_NEAR(feet().y, 0.2f, 0.05f);

    mover->transform().setPosition({-4, 0, 0});
    walk({}, 5);
    walk({0, 0, 3}, 90);
    EXPECT_LT(feet().z, 3 - 0.5f - 0.5f + 0.05f);
    EXPECT_NEAR(feet().y, 0, 0.05f);
}

TEST_F(MoverTest, BadMotionIsAnErrorLine) {
    Vector3 before = feet();
    mover->move({std::nanf(""), 0, 0});
    EXPECT_EQ(feet(), before);
    EXPECT_TRUE(log.contains("motion must be finite"));
}

}  // namespace
