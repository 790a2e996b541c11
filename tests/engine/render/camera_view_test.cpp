// What a camera sees, as the renderer and the scripts both work it out: where
// a point lands on the screen and which spheres lie in the view.

#include "engine/render/camera_view.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/device/screen.h"
#include "engine/render/camera.h"
#include "tests/support/engine_test.h"

namespace {

using engine::BoundingSphere;
using engine::Camera;
using engine::Vector3;

// The 800 × 400 screen gives cameras an aspect of 2, on which the expected pixels and half widths
// below depend.
class CameraViewTest : public testing_support::EngineTest {
protected:
    CameraViewTest() { engine::Screen::setSize(800, 400); }
    /// At the origin, looking down +z with a 60° view and clip planes at 0.5 and 100.
    Camera& camera() {
        auto& c = engine::GameObject::create("Main Camera").addComponent<Camera>();
        c.setFieldOfView(60);
        c.setClipPlanes(0.5f, 100);
        return c;
    }
    // A point is inside when no plane gives a negative value, so the normals point into the view
    // and the boundary itself counts as inside.
    static bool inside(const engine::Frustum& f, Vector3 p) {
        for (const auto& plane : f.planes)
            if (plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3] < 0) return false;
        return true;
    }
};

TEST_F(CameraViewTest, APointAheadLandsOnTheScreenAndOneBehindNowhere) {
    Camera& c = camera();
    auto centre = engine::worldToScreen(c, {0, 0, 10});
    // The result is empty for a point behind the camera, so it is checked before being read.
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 400, 1e-3);
    EXPECT_NEAR(centre->y, 200, 1e-3);
    auto up = engine::worldToScreen(c, {0, 2, 10});
    ASSERT_TRUE(up);
    EXPECT_LT(up->y, 200) << "y runs down the screen";
    EXPECT_FALSE(engine::worldToScreen(c, {0, 0, -10}));
}

// What counts is the distance to the slanted plane, not the height difference. A centre at y = 7,
// z = 10 is 7 · cos 30° - 10 · sin 30° ≈ 1.06 outside the upper plane, so radius 0.5 stays out and
// 1.5 reaches in.
TEST_F(CameraViewTest, SpheresInAndOutOfTheView) {
    Camera& c = camera();
    struct Case {
        const char* what;
        BoundingSphere sphere;
        bool seen;
    } cases[] = {
        {"straight ahead", {{0, 0, 10}, 0.5f}, true},
        {"behind the camera", {{0, 0, -10}, 0.5f}, false},
        {"above the view (half height tan 30° × 10 = 5.8)", {{0, 7, 10}, 0.5f}, false},
        {"its edge reaching into the view", {{0, 7, 10}, 1.5f}, true},
        {"right of a 2:1 view (half width 11.5)", {{13, 0, 10}, 0.5f}, false},
        {"inside the 2:1 view's right edge", {{10, 0, 10}, 0.5f}, true},
        {"beyond the far plane", {{0, 0, 110}, 5}, false},
        {"nearer than the near plane", {{0, 0, 0.2f}, 0.1f}, false},
    };
    for (const Case& k : cases) EXPECT_EQ(engine::inView(c, k.sphere), k.seen) << k.what;
}

// The aspect given replaces the camera's own and changes only the width; the vertical angle stays
// at 60°.
TEST_F(CameraViewTest, TheRenderersAspectWidensOrNarrowsTheSameView) {
    Camera& c = camera();
    const Vector3 right{10, 0, 10};  // half width at 10 m: 5.8 at 1:1, 11.5 at 2:1
    EXPECT_TRUE(inside(engine::Frustum(engine::viewProjection(c)), right)) << "the camera's own 800 × 400";
    EXPECT_TRUE(inside(engine::Frustum(engine::viewProjection(c, 2)), right));
    EXPECT_FALSE(inside(engine::Frustum(engine::viewProjection(c, 1)), right));
    const engine::Frustum square(engine::viewProjection(c, 1));
    // With unit normals a plane's value is a distance in world units, which can be compared
    // directly with a sphere's radius.
    for (const auto& plane : square.planes)
        EXPECT_NEAR(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2], 1, 1e-5) << "unit normals";

    // The size is half the height, so at 1:1 the view ends at 3 on either side at any depth. In
    // the 60° perspective view the half width at z = 50 would be about 28.9 and 3.1 would be well
    // inside.
    c.orthographic = true;
    c.orthographicSize = 3;
    const engine::Frustum flat(engine::viewProjection(c, 1));
    EXPECT_TRUE(inside(flat, {2.9f, -2.9f, 50}));
    EXPECT_FALSE(inside(flat, {3.1f, 0, 50})) << "an orthographic view is as wide as its size";
}

}  // namespace
