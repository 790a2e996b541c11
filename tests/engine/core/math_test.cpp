// Value types: the matrix and quaternion helpers physics, animation and the
// renderer build on.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math.h"

namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// Compares axis by axis, so the tolerance bounds each component's error and not the distance
// between the points.
void expectNear(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Matrix4x4, TrsMapsPointsAsTheTransformDoes) {
    Quaternion q = Quaternion::euler({10, 70, -30});
    // The order is scale, rotate, translate. The local point (0.5, -1, 2) scales to (1, -3, 8), q
    // turns that, and (1, 2, 3) is added last.
    Matrix4x4 m = Matrix4x4::trs({1, 2, 3}, q, {2, 3, 4});
    Vector3 local{0.5f, -1, 2};
    expectNear(m.multiplyPoint(local), q * Vector3::scale(local, {2, 3, 4}) + Vector3{1, 2, 3});
    // A vector is a direction with length, so scale and rotation apply but the translation is left
    // out.
    expectNear(m.multiplyVector(local), q * Vector3::scale(local, {2, 3, 4}));
    expectNear(m.position(), {1, 2, 3});
}

TEST(Matrix4x4, ProductComposesAndInverseUndoes) {
    Matrix4x4 a = Matrix4x4::trs({1, 0, 0}, Quaternion::euler({0, 90, 0}), {1, 1, 1});
    Matrix4x4 b = Matrix4x4::trs({0, 0, 5}, Quaternion::euler({45, 0, 0}), {2, 2, 2});
    Vector3 p{1, 2, 3};
    // The right-hand factor acts first: b maps the point, then a.
    expectNear((a * b).multiplyPoint(p), a.multiplyPoint(b.multiplyPoint(p)));
    // b scales by 2, so the inverse has to undo scale as well as rotation and translation.
    expectNear((a * b).inverse().multiplyPoint((a * b).multiplyPoint(p)), p);
    Matrix4x4 identity = a * a.inverse();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(identity.m[i], Matrix4x4::identity().m[i], 1e-5f) << i;
}

TEST(Matrix4x4, ASingularMatrixInvertsToZero) {
    // A zero scale on y flattens space to a plane. The determinant is zero and no inverse exists,
    // so the all-zero matrix is the agreed answer.
    Matrix4x4 flat = Matrix4x4::trs({}, Quaternion::identity(), {1, 0, 1});
    for (float v : flat.inverse().m) EXPECT_EQ(v, 0.0f);
}

TEST(Quaternion, SlerpTakesTheShorterArcAndClampsT) {
    Quaternion a = Quaternion::angleAxis(10, {0, 1, 0});
    Quaternion b = Quaternion::angleAxis(350, {0, 1, 0});  // 20 degrees away the short way
    // 350 degrees is the same turn as -10, so halfway from 10 is 0. Going the long way would end
    // at 180 and face backwards.
    Quaternion half = Quaternion::slerp(a, b, 0.5f);
    expectNear(half * Vector3{0, 0, 1}, Quaternion::angleAxis(0, {0, 1, 0}) * Vector3{0, 0, 1});
    // t is clamped to 0..1: -3 gives a and 7 gives b.
    expectNear(Quaternion::slerp(a, b, -3) * Vector3{1, 0, 0}, a * Vector3{1, 0, 0});
    expectNear(Quaternion::slerp(a, b, 7) * Vector3{1, 0, 0}, b * Vector3{1, 0, 0});
    // Nearly equal rotations still interpolate to a unit quaternion.
    Quaternion close = Quaternion::slerp(a, Quaternion::angleAxis(10.001f, {0, 1, 0}), 0.5f);
    EXPECT_NEAR(close.x * close.x + close.y * close.y + close.z * close.z + close.w * close.w, 1.0f, 1e-5f);
}

TEST(Quaternion, LookRotationTurnsForwardOntoTheDirection) {
    // The last direction points almost straight down, nearly parallel to the up axis, where
    // building a rotation from forward and up is least stable.
    const Vector3 directions[] = {{1, 0, 0}, {0, 0, -1}, {-1, 0, -1}, {0.3f, 0.9f, 0.1f}, {0, -1, 0.001f}};
    for (Vector3 d : directions) {
        Quaternion q = Quaternion::lookRotation(d);
        expectNear(q * Vector3{0, 0, 1}, d.normalized(), 1e-3f);
    }
    Quaternion level = Quaternion::lookRotation({1, 0, 1});
    EXPECT_NEAR((level * Vector3{0, 1, 0}).y, 1.0f, 1e-4f) << "up stays up when looking level";
    // A zero vector has no direction to face, so the result is no rotation.
    EXPECT_EQ(Quaternion::lookRotation({0, 0, 0}), Quaternion::identity());
}

TEST(Angles, DeltaAngleTurnsTheShortWayFromAnyWinding) {
    struct Case {
        float from, to, turn;
    };
    // Results lie from -180 up to but not including 180, so an exact half turn comes out negative.
    // Whole turns drop out: 10 to -1090 is -1100, and adding three turns (1080) leaves -20.
    const Case cases[] = {
        {10, 30, 20},    {30, 10, -20},   {350, 10, 20},   {10, 350, -20}, {0, 180, -180},
        {-170, 170, -20}, {720, 10, 10},  {-900, 0, -180}, {10, -1090, -20}, {90, 90, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(engine::deltaAngle(c.from, c.to), c.turn, 1e-3f) << c.from << " to " << c.to;
}

TEST(Vector3, NormalizedOfZeroIsZeroNotNaN) {
    // Dividing by the zero length would give NaN in each component, so this input needs its own
    // answer.
    Vector3 n = Vector3{}.normalized();
    EXPECT_EQ(n, Vector3{});
    const Vector3 v{3, 4, 0};
    EXPECT_NEAR(v.normalized().magnitude(), 1.0f, 1e-6f);
    EXPECT_EQ(Vector3::cross({1, 0, 0}, {0, 1, 0}), (Vector3{0, 0, 1}));
}

}  // namespace
