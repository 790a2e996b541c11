// Cameras: the order present/ draws them in, and the target rectangle (a
// minimap in a corner of the screen).

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/device/screen.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Camera;
using engine::GameObject;
using engine::Rect;

// Reads the scene from the test's own world, where the cameras created through GameObject
// register, so list order and membership can be checked without drawing anything.
class CameraTest : public testing_support::EngineTest {
protected:
    engine::RenderScene& scene() { return world().subsystem<engine::RenderScene>(); }
};

TEST_F(CameraTest, CamerasAreDrawnByDepthThenCreationOrder) {
    auto& main = GameObject::create("Main Camera").addComponent<Camera>();
    auto& minimap = GameObject::create("minimap").addComponent<Camera>();
    auto& overlay = GameObject::create("overlay").addComponent<Camera>();
    // Equal depths leave the order of these two to creation; the main camera goes first by depth.
    minimap.depth = 1;
    overlay.depth = 1;
    main.depth = -1;
    EXPECT_EQ(scene().cameras(), (std::vector<Camera*>{&main, &minimap, &overlay}));

    minimap.setEnabled(false);
    EXPECT_EQ(scene().cameras(), (std::vector<Camera*>{&main, &overlay}));
    main.gameObject().destroy();
    // Destruction takes effect when the frame runs, so the list is read after a step.
    step();
    // Coming back on restores the minimap's place ahead of the overlay: creation counts, not the
    // moment of enabling.
    minimap.setEnabled(true);
    EXPECT_EQ(scene().cameras(), (std::vector<Camera*>{&minimap, &overlay}));
}

TEST_F(CameraTest, TheMinimapRectangleIsAFractionOfTheScreen) {
    engine::Screen::setSize(1000, 500);
    auto& minimap = GameObject::create("minimap").addComponent<Camera>();
    minimap.setRect({0.75f, 0.7f, 0.25f, 0.3f});
    EXPECT_EQ(minimap.pixelRect(), (Rect{750, 350, 250, 150}));
    EXPECT_FLOAT_EQ(minimap.aspect(), 250.0f / 150.0f);

    minimap.setRect({0.9f, -0.5f, 0.5f, 1});
    // The rectangle would reach x = 1.4 and start at y = -0.5; the parts outside 0 to 1 are cut
    // off. The width is written 1 - 0.9f because the comparison is exact and 0.1f is a different
    // float.
    EXPECT_EQ(minimap.rect(), (Rect{0.9f, 0, 1 - 0.9f, 0.5f})) << "clipped to the screen";
    minimap.setRect({2, 2, 1, 1});
    EXPECT_EQ(minimap.rect().width, 0);
    EXPECT_EQ(minimap.aspect(), 1) << "an empty rectangle has aspect 1";
}

TEST_F(CameraTest, CameraSettingsStayUsable) {
    auto& c = GameObject::create("cam").addComponent<Camera>();
    c.setFieldOfView(500);
    EXPECT_EQ(c.fieldOfView(), 179);
    c.setFieldOfView(0);
    EXPECT_EQ(c.fieldOfView(), 1);
    // NaN cannot be clamped to the range 1 to 179, so it throws instead.
    EXPECT_THROW(c.setFieldOfView(NAN), std::invalid_argument);
    EXPECT_THROW(c.setClipPlanes(0, 10), std::invalid_argument);
    EXPECT_THROW(c.setClipPlanes(5, 5), std::invalid_argument);
    c.setClipPlanes(0.1f, 50);
    EXPECT_EQ(c.nearClipPlane(), 0.1f);
    EXPECT_EQ(c.farClipPlane(), 50);
}

}  // namespace
