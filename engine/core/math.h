#pragma once
// Engine value types. Plain aggregates: game code builds them with braces and
// compares them field by field where it needs exact results.

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;
    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vector2, Vector2) = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vector3 operator*(float s, Vector3 a) { return a * s; }
    friend Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    Vector3& operator+=(Vector3 b) { return *this = *this + b; }
    Vector3& operator-=(Vector3 b) { return *this = *this - b; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    friend bool operator==(Vector3, Vector3) = default;
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    /// Unit length, or zero for a (near) zero vector.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-6f ? *this / m : Vector3{};
    }
    static float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    /// Unclamped: t outside 0..1 extrapolates.
    static Vector3 lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static float distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 zero() { return {0, 0, 0}; }
    static Vector3 one() { return {1, 1, 1}; }
    static Vector3 up() { return {0, 1, 0}; }
    static Vector3 forward() { return {0, 0, 1}; }
    static Vector3 right() { return {1, 0, 0}; }
};

/// No coordinate is infinite or NaN.
inline bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// The signed turn from angle `a` to angle `b` in degrees, in -180..180: the
/// short way round, whatever turns either has wound up.
inline float deltaAngle(float a, float b) {
    float d = std::fmod(b - a + 540.0f, 360.0f);
    if (d < 0) d += 360.0f;
    return d - 180.0f;
}

/// Unit quaternion; identity by default. Rotations compose as `a * b` = apply b, then a.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    friend bool operator==(Quaternion, Quaternion) = default;

    static Quaternion identity() { return {}; }
    /// Rotation of `degrees` about a unit `axis`.
    static Quaternion angleAxis(float degrees, Vector3 axis);
    /// Rotation from Euler angles in degrees, applied z, then x, then y.
    static Quaternion euler(Vector3 degrees);
    /// Euler angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const;

    friend Quaternion operator*(Quaternion a, Quaternion b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    friend Vector3 operator*(Quaternion q, Vector3 v);
    Quaternion inverse() const { return {-x, -y, -z, w}; }
    /// Spherical interpolation along the shorter arc; t is clamped to 0..1.
    static Quaternion slerp(Quaternion a, Quaternion b, float t);
    /// Rotation that turns +z to `forward` with +y as close to `up` as possible.
    static Quaternion lookRotation(Vector3 forward, Vector3 up = {0, 1, 0});
    Quaternion normalized() const;
};

/// 4×4 matrix, column-major (m[column * 4 + row]), acting on column vectors.
struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4x4 identity() { return {}; }
    /// Translation × rotation × scale.
    static Matrix4x4 trs(Vector3 position, Quaternion rotation, Vector3 scale);
    float operator()(int row, int column) const { return m[column * 4 + row]; }
    float& operator()(int row, int column) { return m[column * 4 + row]; }
    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    Vector3 multiplyPoint(Vector3 p) const;
    Vector3 multiplyVector(Vector3 v) const;
    /// General inverse; the zero matrix when singular.
    Matrix4x4 inverse() const;
    Vector3 position() const { return {m[12], m[13], m[14]}; }
    friend bool operator==(const Matrix4x4&, const Matrix4x4&) = default;
};

/// Colour channels from 0 to 1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    friend bool operator==(Color, Color) = default;
    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(Rect, Rect) = default;
};

/// a + b held within the 32-bit range: stored totals stop at the top instead of wrapping.
constexpr std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = std::int64_t{a} + b;
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

}  // namespace engine
