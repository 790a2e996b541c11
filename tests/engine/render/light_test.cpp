// Lights: the live ones present/ draws with.

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/render/light.h"
#include "engine/render/render_scene.h"
#include "tests/support/engine_test.h"

namespace {

using engine::GameObject;
using engine::Light;

// Checks that the render scene lists the lights whose objects are active, and how a light treats
// values out of range. scene() fetches the subsystem from the test's world.
class LightTest : public testing_support::EngineTest {
protected:
    engine::RenderScene& scene() { return world().subsystem<engine::RenderScene>(); }
};

TEST_F(LightTest, LightsFollowTheirObjectsActivity) {
    auto& sunObject = GameObject::create("sun");
    auto& sun = sunObject.addComponent<Light>();
    auto& lamp = GameObject::create("lamp").addComponent<Light>(Light::Type::Point);
    EXPECT_EQ(scene().lights(), (std::vector<Light*>{&sun, &lamp}));
    sunObject.setActive(false);
    EXPECT_EQ(scene().lights(), (std::vector<Light*>{&lamp}));
    // Waking the sun puts it at the end, behind the lamp that stayed live.
    sunObject.setActive(true);
    EXPECT_EQ(scene().lights(), (std::vector<Light*>{&lamp, &sun})) << "in the order they became live";
    // A negative intensity is raised to 0, while a range of 0 throws.
    lamp.setIntensity(-2);
    EXPECT_EQ(lamp.intensity(), 0);
    EXPECT_THROW(lamp.setRange(0), std::invalid_argument);
}

}  // namespace
