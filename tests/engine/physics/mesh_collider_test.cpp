// Mesh colliders: static triangles, and bad meshes refused with a clear line.

#include "engine/physics/mesh_collider.h"

#include <gtest/gtest.h>

#include "engine/render/primitive_meshes.h"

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

TEST_F(PhysicsTest, AStaticTriangleMeshHoldsBodiesAndABadMeshIsAnErrorLine) {
    auto& floor = GameObject::create("floor");
    auto& mesh = floor.addComponent<engine::MeshCollider>();
    // Two triangles, 0-2-1 and 0-3-2, split a 10 by 10 square at y = 0. Both are wound so that
    // their normals point up, towards the falling ball. With no Rigidbody the floor stays put.
    mesh.setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    auto& o = ball("ball", {0, 2, 0});
    fixedSteps(100);
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.05f);

    auto& broken = GameObject::create("broken").addComponent<engine::MeshCollider>();
    // Index 0 fits the single vertex, so index 1 is the first one out of range and the one named
    // in the message.
    broken.setMesh({{0, 0, 0}}, {0, 1, 2});
    // All three vertices are good here, but two indices cannot form a triangle.
    broken.setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1});
    EXPECT_TRUE(log.contains("index 1 is past its 1 vertices"));
    EXPECT_TRUE(log.contains("indices are not whole triangles"));
    // Both meshes were refused whole, so the collider still has none, and the steps below run with
    // it in that state.
    EXPECT_EQ(broken.sharedMesh(), nullptr);
    fixedSteps(2);
}

TEST_F(PhysicsTest, ARenderMeshGivesItsShapeToAMeshCollider) {
    auto& floor = GameObject::create("floor");
    floor.addComponent<engine::MeshCollider>().setMesh(*engine::primitives::plane());
    auto& crate = GameObject::create("crate");
    crate.transform().setPosition({3, 2, 3});
    auto& hull = crate.addComponent<engine::MeshCollider>();
    hull.setConvex(true);
    hull.setMesh(*engine::primitives::box());
    // Only the crate gets a body, so it falls while the plane holds still; it rests at half the
    // box's height, 0.5.
    crate.addComponent<Rigidbody>();
    fixedSteps(100);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
}

}  // namespace
