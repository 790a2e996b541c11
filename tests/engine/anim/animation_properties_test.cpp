// The animator's fields by name, as scenes and the scenario driver use them.

#include "engine/anim/animation_properties.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/humanoid_controller.h"
#include "engine/anim/humanoid_rig.h"
#include "tests/support/engine_test.h"

namespace {

using testing_support::EngineTest;

// Drives an Animator through the global property registry using only class names, property names
// and text, then checks the result on the typed object. The fixture registers the animation
// classes and puts a controller in the global asset table, because a controller property is set by
// its asset name. Refused values must return false and leave the property as it was.
class AnimationPropertiesTest : public EngineTest {
protected:
    AnimationPropertiesTest() {
        engine::detail::registerAnimationClasses(registry);
        engine::AssetTable::global().add("Pedestrian", engine::HumanoidController::pedestrian());
    }
    // The table is global and outlives the fixture, so the entry would otherwise still be there
    // for later tests.
    ~AnimationPropertiesTest() override { engine::AssetTable::global().clear(); }
    // Member initialisers run before the constructor's body, so the body can already use this.
    engine::PropertyRegistry& registry = engine::PropertyRegistry::global();
    std::string error;
};

TEST_F(AnimationPropertiesTest, AnAnimatorIsMadeAndSetUpByName) {
    auto& object = engine::GameObject::create("Walker");
    engine::HumanoidRig::build(object.transform());
    // Null when creation is refused or when the object made is not an Animator.
    auto* a = dynamic_cast<engine::Animator*>(registry.create(object, "Animator", error));
    ASSERT_NE(a, nullptr) << error;
    ASSERT_TRUE(registry.setText(*a, "runtimeAnimatorController", "Pedestrian", error)) << error;
    EXPECT_EQ(a->runtimeAnimatorController(), engine::HumanoidController::pedestrian());
    ASSERT_TRUE(registry.setText(*a, "cullingMode", "CullCompletely", error)) << error;
    EXPECT_EQ(a->cullingMode(), engine::Animator::CullingMode::CullCompletely);
    ASSERT_TRUE(registry.setText(*a, "speed", "1.5", error)) << error;
    ASSERT_TRUE(registry.setText(*a, "enabled", "false", error)) << error;
    EXPECT_FALSE(a->isLive());

    engine::Value v;
    ASSERT_TRUE(registry.get(*a, "speed", v, error)) << error;
    // Reading back gives the same text that was set.
    EXPECT_EQ(engine::formatValue(v), "1.5");
    ASSERT_TRUE(registry.get(*a, "cullingMode", v, error)) << error;
    EXPECT_EQ(engine::formatValue(v), "CullCompletely");

    EXPECT_FALSE(registry.setText(*a, "cullingMode", "Sometimes", error));
    EXPECT_FALSE(registry.setText(*a, "runtimeAnimatorController", "NoSuchController", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(a->runtimeAnimatorController(), engine::HumanoidController::pedestrian()) << "a refused value changes nothing";
}

}  // namespace
