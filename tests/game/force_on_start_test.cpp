// The start push: a world force then a force in the body's own axes, for one physics step only.

#include <gtest/gtest.h>

#include "engine/core/property_registry.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/force_on_start.h"
#include "tests/support/engine_test.h"

namespace {

class ForceOnStartTest : public testing_support::EngineTest {};

TEST_F(ForceOnStartTest, PushesInWorldAndLocalAxesForOneStep) {
    auto& o = world().createObject("Crate");
    o.transform().setEulerAngles({0, 90, 0});  // local forward is world +x
    o.addComponent<engine::SphereCollider>();
    auto& body = o.addComponent<engine::Rigidbody>();
    body.setUseGravity(false);
    body.setMass(2);
    auto& push = o.addComponent<ForceOnStart>();
    std::string error;
    auto& registry = engine::PropertyRegistry::global();
    ASSERT_TRUE(registry.set(push, "force", engine::Value(engine::Vector3{0, 10, 0}), error)) << error;
    ASSERT_TRUE(registry.set(push, "relativeForce", engine::Value(engine::Vector3{0, 0, 4}), error)) << error;
    step();  // starts; the forces act in the next step
    fixedSteps(1);
    const float dt = world().fixedDeltaTime();
    const engine::Vector3 v = body.velocity();
    EXPECT_NEAR(v.x, 4 / 2.0f * dt, 1e-4);
    EXPECT_NEAR(v.y, 10 / 2.0f * dt, 1e-4);
    EXPECT_NEAR(v.z, 0, 1e-4);
    fixedSteps(5);
    EXPECT_NEAR(body.velocity().y, v.y, 1e-4) << "a continuous force lasts one step";
}

TEST_F(ForceOnStartTest, WithoutARigidBodyItIsAnErrorLine) {
    world().createObject("Loose").addComponent<ForceOnStart>();
    step();
    EXPECT_TRUE(log.contains("ForceOnStart: Loose has no rigid body"));
}

}  // namespace
