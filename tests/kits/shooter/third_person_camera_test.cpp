#include "kits/shooter/third_person_camera.h"

#include <cmath>

#include "engine/device/screen.h"
#include "engine/render/camera.h"
#include "engine/render/camera_view.h"
#include "kits/shooter/autoplay_bot.h"
#include "tests/kits/shooter/shooter_fixture.h"

namespace shooter_testing {
namespace {

using engine::Vector3;
using kits::input::Pointer;
using kits::shooter::HeroMotor;
using kits::shooter::ThirdPersonCamera;

class ThirdPersonCameraTest : public ShooterTest {
protected:
    ThirdPersonCameraTest() { floor(); }
    /// A bare target (no colliders) at `at`, facing `yaw`.
    engine::GameObject& marker(Vector3 at = {}, float yaw = 0) {
        auto& o = engine::GameObject::create("Target");
        o.transform().setPosition(at);
        o.transform().setRotation(engine::Quaternion::euler({0, yaw, 0}));
        return o;
    }
    ThirdPersonCamera& camera(engine::GameObject& target) {
        auto& o = engine::GameObject::create("Main Camera");
        auto& c = o.addComponent<ThirdPersonCamera>();
        c.target = &target.transform();
        return c;
    }
    static Vector3 pivot(const ThirdPersonCamera& c) {
        return c.target.get()->position() + Vector3{0, c.height, 0};
    }
    static Vector3 at(const ThirdPersonCamera& c) { return c.transform().position(); }
    static void expectNear(Vector3 a, Vector3 b, float tolerance, const char* what) {
        EXPECT_NEAR(a.x, b.x, tolerance) << what;
        EXPECT_NEAR(a.y, b.y, tolerance) << what;
        EXPECT_NEAR(a.z, b.z, tolerance) << what;
    }
};

TEST_F(ThirdPersonCameraTest, EndsBehindAndAboveTheTargetAtTheSetDistanceLookingAtIt) {
    for (float facing : {0.0f, 90.0f, -135.0f}) {
        auto& t = marker({3, 0, -4}, facing);
        auto& c = camera(t);
        step(3);
        Vector3 back = engine::Quaternion::euler({c.pitch, facing, 0}) * Vector3{0, 0, -1};
        expectNear(at(c), pivot(c) + back * c.distance, 0.01f, "placed behind at once");
        EXPECT_GT(at(c).y, pivot(c).y);

        // The target walks off 3 m sideways: the camera lags, then settles behind it again.
        t.transform().setPosition(t.transform().position() + t.transform().right() * 3);
        step();
        EXPECT_GT(Vector3::distance(at(c), pivot(c) + back * c.distance), 1.0f) << facing;
        advance(2);
        expectNear(at(c), pivot(c) + back * c.distance, 0.01f, "settled");
        EXPECT_NEAR(Vector3::distance(at(c), pivot(c)), c.distance, 0.01f);
        Vector3 toPivot = (pivot(c) - at(c)).normalized();
        EXPECT_NEAR(Vector3::dot(c.transform().forward(), toPivot), 1, 1e-3f);
        t.destroy();
        c.gameObject().destroy();
        step();
    }
}

TEST_F(ThirdPersonCameraTest, FollowsAlongTheSameCurveAtAnyFrameRate) {
    Vector3 ends[2];
    float settledZ = 0;
    double frames[] = {1.0 / 30, 1.0 / 144};
    for (int i = 0; i < 2; ++i) {
        auto& t = marker();
        auto& c = camera(t);
        step(2);
        t.transform().setPosition({0, 0, 4});
        step(int(0.3 / frames[i] + 0.5), frames[i]);
        ends[i] = at(c);
        settledZ = 4 - c.distance * std::cos(c.pitch * 0.0174533f);
        t.destroy();
        c.gameObject().destroy();
        step();
    }
    EXPECT_NEAR(Vector3::distance(ends[0], ends[1]), 0, 0.02f);
    // Still on the way: 0.3 s is not enough to close 4 m.
    EXPECT_LT(ends[0].z, settledZ - 0.1f);
}

TEST_F(ThirdPersonCameraTest, TheMouseTurnsYawAndPitchWithinItsLimits) {
    auto& t = marker();
    auto& c = camera(t);
    step();
    Pointer::setSensitivity(0.5f);
    struct {
        float dx, dy;
        float yaw, pitch;
    } const cases[] = {{60, 0, 30, 6}, {120, 0, 90, 6}, {0, 20, 90, 16}, {0, 1000, 90, 65}, {0, -1000, 90, -30}};
    for (const auto& k : cases) {
        Pointer::move(k.dx, k.dy);
        step();
        EXPECT_NEAR(c.yaw, k.yaw, 1e-3f) << k.dx << " " << k.dy;
        EXPECT_NEAR(c.pitch, k.pitch, 1e-3f) << k.dx << " " << k.dy;
        EXPECT_NEAR(c.transform().eulerAngles().y, k.yaw, 0.01f);
    }
    // Turned a quarter to the right: the camera stands off the target's left (-x) side.
    advance(1);
    EXPECT_LT(at(c).x, -1);
    EXPECT_NEAR(at(c).z, 0, 0.05f);
}

TEST_F(ThirdPersonCameraTest, AWallBehindTheTargetPullsTheCameraInAndItEasesOutWhenTheWallGoes) {
    auto& t = marker();
    auto& c = camera(t);
    step(2);
    // Built behind a settled camera: it must be on this side in the very next frame.
    auto& w = wall({0, 0, -2.5f}, {10, 8, 1});  // its near face at z = -2
    step();
    EXPECT_GT(at(c).z, -2 + c.collisionRadius - 0.02f);
    EXPECT_LT(Vector3::distance(at(c), pivot(c)), 2.2f);

    // A target walking along the wall keeps the camera on this side of it every frame.
    for (int i = 0; i < 60; ++i) {
        t.transform().setPosition({i * 0.05f, 0, 0});
        step();
        ASSERT_GT(at(c).z, -2) << i;
    }

    w.destroy();
    step();
    EXPECT_LT(Vector3::distance(at(c), pivot(c)), c.distance - 0.5f);
    advance(2);
    EXPECT_NEAR(Vector3::distance(at(c), pivot(c)), c.distance, 0.02f);
}

TEST_F(ThirdPersonCameraTest, YawSteersTheHerosWalkAndTheCentreRaySetsItsAim) {
    auto& h = hero({0, 0, 0});
    auto* motor = h.getComponent<HeroMotor>();
    auto& c = camera(h);
    step(10);
    ASSERT_EQ(motor->cameraTransform.get(), &c.transform());

    // Turn a quarter to the right and walk forward: the hero goes along +x.
    Pointer::setSensitivity(0.5f);
    Pointer::move(180, 0);
    step();
    Vector3 from = h.transform().position();
    world().input().press(engine::KeyCode::W);
    advance(1);
    world().input().release(engine::KeyCode::W);
    step();
    Vector3 moved = h.transform().position() - from;
    EXPECT_NEAR(moved.x, motor->walkSpeed, 0.2f);
    EXPECT_NEAR(moved.z, 0, 0.2f);

    // A wall ahead of a level camera: the centre ray's hit on it is where the hero aims and shoots.
    // Looking at chest height, the ray and the sphere pass through the hero's own capsule.
    c.pitch = 0;
    c.height = 1.2f;
    Vector3 here = h.transform().position();
    wall({here.x + 12.5f, 0, here.z}, {1, 6, 20});
    advance(1);
    EXPECT_NEAR(Vector3::distance(at(c), pivot(c)), c.distance, 0.02f);
    ASSERT_TRUE(Pointer::aimPoint().has_value());
    EXPECT_NEAR(Pointer::aimPoint()->x, here.x + 12, 0.05f);
    EXPECT_NEAR(c.aimPoint().x, here.x + 12, 0.05f);
    Vector3 aim = guns(h).aimPoint;
    EXPECT_NEAR(aim.x, here.x + 12, 0.05f);
    EXPECT_GT(Vector3::dot(h.transform().forward(), {1, 0, 0}), 0.99f);

    // The bot plays: the aim is its own, not the camera's.
    kits::shooter::AutoplayBot::autoplay = true;
    step();
    EXPECT_FALSE(Pointer::aimPoint().has_value());
    kits::shooter::AutoplayBot::autoplay = false;

    // A camera gone takes its aim with it.
    step();
    c.gameObject().destroy();
    step();
    EXPECT_FALSE(Pointer::aimPoint().has_value());
}

TEST_F(ThirdPersonCameraTest, OverTheShoulderTheHeroStandsClearOfTheAimAndOnAnUprightScreenNearTheMiddle) {
    // Where the hero's chest lands across the screen, as a share of its width from the centre, and
    // how wide his body is there: the crosshair sits at the centre, the controls down the sides.
    struct Case {
        int width, height;
        float nearest, farthest;  // the chest's distance from the centre, in screen widths
    };
    const Case cases[] = {
        {1280, 720, 0.05f, 0.2f},  // a wide screen: over the shoulder, as ever
        {720, 1280, 0.05f, 0.2f},  // an upright phone: still beside the aim, not under the side buttons
        {412, 915, 0.05f, 0.2f},
    };
    for (const Case& k : cases) {
        engine::Screen::setSize(k.width, k.height);
        auto& h = hero({0, 0, 0});
        auto& c = camera(h);
        c.shoulder = -0.8f;
        c.gameObject().addComponent<engine::Camera>();
        step(10);
        engine::Vector3 chest = h.transform().position() + Vector3{0, 1.3f, 0};
        auto middle = engine::worldToScreen(*c.gameObject().getComponent<engine::Camera>(), chest);
        auto edge = engine::worldToScreen(*c.gameObject().getComponent<engine::Camera>(),
                                          chest + h.transform().right() * 0.25f);
        ASSERT_TRUE(middle && edge) << k.width << "x" << k.height;
        float off = std::abs(middle->x - k.width / 2.0f);
        float halfBody = std::abs(edge->x - middle->x);
        EXPECT_GT(off, halfBody) << k.width << "x" << k.height << ": the crosshair covers the hero";
        EXPECT_GT(off, k.nearest * k.width) << k.width << "x" << k.height;
        EXPECT_LT(off, k.farthest * k.width) << k.width << "x" << k.height << ": the hero stands at the side";
        // Upright, the camera stands further back, so he is no giant on a narrow screen.
        float away = Vector3::distance(at(c), h.transform().position() + Vector3{0, c.height, 0});
        if (k.height > k.width) EXPECT_GT(away, c.distance * 1.1f) << k.width << "x" << k.height;
        else EXPECT_NEAR(away, std::sqrt(c.distance * c.distance + c.shoulder * c.shoulder), 0.05f);
        h.destroy();
        c.gameObject().destroy();
        step();
    }
}

}  // namespace
}  // namespace shooter_testing
