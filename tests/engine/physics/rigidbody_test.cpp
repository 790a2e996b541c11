// Rigid bodies: mass, gravity, kinematic switches, forces, teleports, joining
// and leaving at the next step.

#include "engine/physics/rigidbody.h"

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "tests/engine/physics/physics_fixture.h"

namespace {

using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;
using physics_testing::ContactLog;
using physics_testing::PhysicsTest;
using Lines = std::vector<std::string>;

// Positions are compared exactly, without a tolerance: twenty steps may not disturb a resting body
// even by rounding.
TEST_F(PhysicsTest, GravityOffAndKinematicBodiesStayPut) {
    auto& floating = ball("floating", {0, 5, 0});
    floating.getComponent<Rigidbody>()->setUseGravity(false);
    auto& held = ball("held", {3, 5, 0});
    held.getComponent<Rigidbody>()->setIsKinematic(true);
    fixedSteps(20);
    EXPECT_EQ(floating.transform().position(), (Vector3{0, 5, 0}));
    EXPECT_EQ(held.transform().position(), (Vector3{3, 5, 0}));

    // Switching kinematic off lets it fall from the next step.
    held.getComponent<Rigidbody>()->setIsKinematic(false);
    // Ten steps of falling take it down 9.81 · 0.02² · 55 ≈ 0.22, to about 4.78.
    fixedSteps(10);
    EXPECT_LT(held.transform().position().y, 4.9f);
}

// With a push of 10, a mass of 2 and a step of 0.02 s, the four modes give 0.1, 0.2, 5 and 10. A
// mass other than 1 is what tells the modes that divide by it from those that don't.
TEST_F(PhysicsTest, ForcesActForOneStepAndImpulsesAtOnce) {
    struct Case {
        engine::ForceMode mode;
        float mass;
        float expectedVelocityX;
    };
    const Case cases[] = {
        {engine::ForceMode::Force, 2, 10.0f / 2 * 0.02f},
        {engine::ForceMode::Acceleration, 2, 10.0f * 0.02f},
        {engine::ForceMode::Impulse, 2, 10.0f / 2},
        {engine::ForceMode::VelocityChange, 2, 10.0f},
    };
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 4; ++i) {
        auto& o = ball("b" + std::to_string(i), {i * 3.0f, 5, 0});
        auto* b = o.getComponent<Rigidbody>();
        b->setUseGravity(false);
        b->setMass(cases[i].mass);
        bodies.push_back(b);
    }
    // Bodies join the simulation at a step, so this one makes sure the forces reach bodies already
    // taking part.
    fixedSteps(1);
    for (int i = 0; i < 4; ++i) bodies[i]->addForce({10, 0, 0}, cases[i].mode);
    fixedSteps(1);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(bodies[i]->velocity().x, cases[i].expectedVelocityX, 1e-4f) << i;
    // Nothing carries over into the next step.
    fixedSteps(3);
    // A force that stayed on would add another 0.1 in each of these steps and reach 0.4.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(bodies[i]->velocity().x, cases[i].expectedVelocityX, 1e-4f) << i;
}

TEST_F(PhysicsTest, RelativeForceFollowsTheBodysRotation) {
    auto& o = ball("b", {0, 5, 0});
    o.transform().setRotation(engine::Quaternion::euler({0, 90, 0}));  // local +z is world +x
    auto& body = *o.getComponent<Rigidbody>();
    body.setUseGravity(false);
    // The body has not been through a step yet, so the push has to be kept until the first one.
    body.addRelativeForce({0, 0, 1}, engine::ForceMode::VelocityChange);
    fixedSteps(1);
    EXPECT_NEAR(body.velocity().x, 1, 1e-4f);
    EXPECT_NEAR(body.velocity().z, 0, 1e-4f);
}

TEST_F(PhysicsTest, BadValuesAreErrorLinesAndChangeNothing) {
    auto& body = ball("b", {0, 5, 0}).addComponent<Rigidbody>();
    body.setMass(-1);
    // NaN needs its own check, because a plain test for mass <= 0 is false for it.
    body.setMass(std::nanf(""));
    EXPECT_FLOAT_EQ(body.mass(), 1.0f);
    body.addForce({std::numeric_limits<float>::infinity(), 0, 0});
    // Layer 32 is the first one out of range.
    physics().ignoreLayerCollision(3, 32);
    EXPECT_TRUE(log.contains("mass must be above 0"));
    EXPECT_TRUE(log.contains("force must be finite"));
    EXPECT_TRUE(log.contains("layers are 0 to 31"));
    // An infinite force that slipped through would show in the position only once a step has
    // integrated it.
    fixedSteps(2);
    EXPECT_TRUE(std::isfinite(body.transform().position().x));
}

// The door's front starts at x = -1.75 and the ball's near side at -0.5, so they meet after about
// 25 of the 50 moves. The last move, i = 49, puts the door at -2 + 2.45 = 0.45.
TEST_F(PhysicsTest, AKinematicBodyMovedByGameCodePushesDynamicBodies) {
    ground();
    auto& ballObject = ball("ball", {0, 0.5f, 0});
    auto& door = box("door", {-2, 1, 0}, {0.5f, 2, 2});
    door.addComponent<Rigidbody>().setIsKinematic(true);
    fixedSteps(5);
    for (int i = 0; i < 50; ++i) {
        door.transform().setPosition({-2 + i * 0.05f, 1, 0});  // 2.5 m/s
        fixedSteps(1);
    }
    EXPECT_NEAR(door.transform().position().x, 0.45f, 1e-5f);  // moved by game code only
    // Door centre, plus its half thickness of 0.25, plus the ball's radius less a leeway of 0.1.
    EXPECT_GT(ballObject.transform().position().x, 0.45f + 0.25f + 0.4f);  // pushed ahead of it
    // No velocity was ever set on the door; it has to come from 0.05 moved per step of 0.02 s.
    EXPECT_NEAR(door.getComponent<Rigidbody>()->velocity().x, 2.5f, 0.01f);
}

TEST_F(PhysicsTest, ABodyInsideABodyKeepsItsOwnPlaceWhenBothFall) {
    // Ragdoll bones: each bone a body, the child bone under the parent bone.
    ground();
    // The child's body comes first, so creation order alone would write it first.
    auto& hips = ball("hips", {0, 3, 0}, 0.3f, false);
    auto& knee = GameObject::create("knee", &hips.transform());
    knee.transform().setLocalPosition({2, 0, 0});
    knee.addComponent<engine::SphereCollider>().setRadius(0.3f);
    knee.addComponent<Rigidbody>();
    hips.addComponent<Rigidbody>();
    // Nothing sits above the twin, so it shows where the knee must be if the parent's fall is not
    // added to the knee's own movement.
    auto& free = ball("free", {5, 3, 0}, 0.3f);  // the knee's twin, on its own
    fixedSteps(5);
    knee.getComponent<Rigidbody>()->setVelocity({0, 6, 0});  // the knee flies up, the hips keep falling
    free.getComponent<Rigidbody>()->setVelocity({0, 6, 0});
    fixedSteps(10);
    // The hips fall for all 15 steps, 9.81 · 0.02² · 120 ≈ 0.47, undisturbed by the knee's new
    // velocity.
    EXPECT_NEAR(hips.transform().position().y, 3 - 9.81 * 0.02 * 0.02 * 15 * 16 / 2, 1e-3);
    EXPECT_NEAR(knee.transform().position().y, free.transform().position().y, 1e-4f);
    EXPECT_NEAR(knee.transform().position().x, 2, 1e-4f);
}

// The step starts from the new place and then integrates as usual, velocity first. After ten steps
// the speed is about -1.96; one more makes it -2.16, so the body ends near 20 - 0.043.
TEST_F(PhysicsTest, MovingATransformTeleportsTheBodyAtTheNextStepKeepingItsVelocity) {
    auto& o = ball("b", {0, 50, 0});
    auto& body = *o.getComponent<Rigidbody>();
    fixedSteps(10);
    float speed = body.velocity().y;
    o.transform().setPosition({5, 20, 0});
    fixedSteps(1);
    EXPECT_NEAR(o.transform().position().x, 5, 1e-5f);
    EXPECT_NEAR(o.transform().position().y, 20 + (speed - 9.81f * 0.02f) * 0.02f, 1e-4f);
    EXPECT_NEAR(body.velocity().y, speed - 9.81f * 0.02f, 1e-4f);
}

TEST_F(PhysicsTest, ARigidBodyAddedMidGameJoinsAtTheNextStep) {
    auto& crate = box("crate", {0, 5, 0}, {1, 1, 1});
    fixedSteps(5);
    EXPECT_EQ(crate.transform().position().y, 5);
    auto& body = crate.addComponent<Rigidbody>();
    EXPECT_FALSE(body.isSimulated());
    // Half a fixed step only fills the accumulator, so the body stays out of the simulation. The
    // second half completes 0.02 s and the step that runs takes the body in.
    step(1, 0.01);  // a frame with no fixed step
    EXPECT_EQ(crate.transform().position().y, 5);
    EXPECT_FALSE(body.isSimulated());
    step(1, 0.01);
    EXPECT_TRUE(body.isSimulated());
    EXPECT_LT(crate.transform().position().y, 5);
    EXPECT_LT(body.velocity().y, 0);
}

TEST_F(PhysicsTest, RemovingABodyLeavesItsCollidersStatic) {
    ground();
    auto& o = ball("ball", {0, 5, 0});
    fixedSteps(10);
    auto& body = *o.getComponent<Rigidbody>();
    // Disabling the body, without removing the component, is enough to take it out. Its collider
    // stays behind and still answers queries, but with no rigidbody in the hit.
    body.setEnabled(false);
    float y = o.transform().position().y;
    fixedSteps(10);
    EXPECT_EQ(o.transform().position().y, y);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, o.getComponent<engine::Collider>());
    EXPECT_EQ(hit.rigidbody, nullptr);
}

}  // namespace
