// Every setter that takes a point or a direction refuses NaN or infinity in any
// one coordinate, not only in x, and keeps what it had.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/mesh_collider.h"
#include "tests/engine/physics/physics_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using physics_testing::PhysicsTest;

TEST_F(PhysicsTest, ANonFiniteCoordinateAnywhereIsAnErrorLineAndChangesNothing) {
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    // Each entry spoils exactly one coordinate. A check of x alone would catch only the first and
    // the fourth and let the other four through.
    const Vector3 bad[] = {{nan, 0, 0}, {0, nan, 0}, {0, 0, nan}, {inf, 0, 0}, {0, -inf, 0}, {0, 0, inf}};
    ground();
    auto& crate = box("crate", {0, 3, 0}, {1, 1, 1});
    auto& collider = *crate.getComponent<engine::BoxCollider>();
    // A centre other than zero lets the check below tell a kept value from one that was reset to
    // zero.
    collider.setCenter({0, 0.5f, 0});
    auto& body = crate.addComponent<engine::Rigidbody>();
    auto& hero = GameObject::create("hero");
    hero.transform().setPosition({4, 0.5f, 0});
    auto& mover = hero.addComponent<engine::CharacterController>();
    auto& agent = GameObject::create("walker").addComponent<engine::NavMeshAgent>();
    auto& mesh = GameObject::create("floor").addComponent<engine::MeshCollider>();
    fixedSteps(1);

    for (Vector3 v : bad) {
        const std::string at = "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
        // Messages from the previous vector would otherwise satisfy the checks of this pass, even
        // if a setter had said nothing.
        log.clear();
        // Read afresh in each pass, since the steps in between may move the hero; only the refused
        // move must leave it where it is.
        const Vector3 feet = hero.transform().position();
        collider.setCenter(v);
        body.setVelocity(v);
        body.addForce(v);
        mover.move(v);
        EXPECT_FALSE(agent.setDestination(v)) << at;
        // The other two vertices and the indices are valid, so the bad first vertex is the only
        // ground for refusal.
        mesh.setMesh({v, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});

        EXPECT_TRUE(log.contains("centre must be finite")) << at;
        EXPECT_TRUE(log.contains("velocity must be finite")) << at;
        EXPECT_TRUE(log.contains("force must be finite")) << at;
        EXPECT_TRUE(log.contains("motion must be finite")) << at;
        EXPECT_TRUE(log.contains("destination must be finite")) << at;
        EXPECT_TRUE(log.contains("a vertex is not finite")) << at;
        EXPECT_EQ(collider.center(), (Vector3{0, 0.5f, 0})) << at;
        EXPECT_EQ(hero.transform().position(), feet) << at;
        EXPECT_EQ(mesh.sharedMesh(), nullptr) << at;
        // A bad velocity or force that had been stored would spread into the crate's position
        // during a step, so the position is checked after one.
        fixedSteps(1);
        EXPECT_TRUE(finite(crate.transform().position())) << at;
    }
}

}  // namespace
