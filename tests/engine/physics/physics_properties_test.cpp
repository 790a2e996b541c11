// Physics and navigation components by name: scenes and the scenario driver
// set their fields through the registry; bad values are refused with a reason.

#include <gtest/gtest.h>

#include "engine/core/property_registry.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/capsule_collider.h"
#include "tests/engine/physics/physics_fixture.h"

namespace {

using engine::GameObject;
using engine::PropertyRegistry;
using physics_testing::PhysicsTest;

// Makes components and sets their fields from text, as data would, and then reads the results
// through the typed getters. The registry is the global one, and the single error string is shared
// by all calls, so it must be read right after the call that was refused.
class PhysicsPropertiesTest : public PhysicsTest {
protected:
    PropertyRegistry& registry = PropertyRegistry::global();
    std::string error;

    template <class T>
    T& create(GameObject& object, const char* cls) {
        engine::Component* c = registry.create(object, cls, error);
        EXPECT_NE(c, nullptr) << cls << ": " << error;
        // The cast to a reference throws if the registry made a component of another class than
        // the test asked for.
        return dynamic_cast<T&>(*c);
    }
};

TEST_F(PhysicsPropertiesTest, APropFromDataFallsAndRestsLikeOneBuiltInCode) {
    ground();
    // This is only the object's name; the class is chosen by the string passed to create.
    GameObject& crate = GameObject::create("Box_Collider");
    crate.transform().setPosition({0, 3, 0});
    auto& box = create<engine::BoxCollider>(crate, "BoxCollider");
    ASSERT_TRUE(registry.setText(box, "size", "(2, 0.5, 2)", error)) << error;
    // Half the height is 0.25, so a centre raised by 0.25 puts the bottom face at the object's
    // origin. That is why the crate rests at y = 0 and not at 0.25.
    ASSERT_TRUE(registry.setText(box, "center", "(0, 0.25, 0)", error)) << error;
    auto& body = create<engine::Rigidbody>(crate, "Rigidbody");
    ASSERT_TRUE(registry.setText(body, "mass", "100", error)) << error;
    EXPECT_FLOAT_EQ(body.mass(), 100);
    fixedSteps(120);
    EXPECT_NEAR(crate.transform().position().y, 0, 0.03f);

    EXPECT_FALSE(registry.setText(body, "mass", "0", error));
    EXPECT_EQ(error, "Rigidbody.mass must be above 0");
    // The refused 0 left the earlier mass in place.
    EXPECT_FLOAT_EQ(body.mass(), 100);
    EXPECT_EQ(registry.create(crate, "Collider", error), nullptr);  // abstract: only its kinds are made
}

TEST_F(PhysicsPropertiesTest, TriggersCapsulesAndAgentsByName) {
    GameObject& hazard = GameObject::create("hazard");
    auto& capsule = create<engine::CapsuleCollider>(hazard, "CapsuleCollider");
    ASSERT_TRUE(registry.setText(capsule, "isTrigger", "true", error)) << error;
    ASSERT_TRUE(registry.setText(capsule, "direction", "2", error)) << error;
    EXPECT_TRUE(capsule.isTrigger());
    EXPECT_EQ(capsule.direction(), 2);

    GameObject& enemy = GameObject::create("EnemyAI");
    auto& agent = create<engine::NavMeshAgent>(enemy, "NavMeshAgent");
    // Zero is the lowest speed allowed, unlike mass, where zero itself is refused.
    ASSERT_TRUE(registry.setText(agent, "speed", "0", error)) << error;
    EXPECT_EQ(agent.speed(), 0);
    EXPECT_FALSE(registry.setText(agent, "speed", "-2", error));
    EXPECT_EQ(error, "NavMeshAgent.speed must be 0 or more");
}

}  // namespace
