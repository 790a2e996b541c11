/*
 * Builds a camera's combined projection and view matrix and answers visibility questions from it.
 * worldToScreen and inView both start from viewProjection, so a point and a culling sphere are
 * judged by the same matrix; inView turns it into a Frustum and tests a sphere such as drawnBounds
 * returns. Matrices are column-major: row r of column c is m[c * 4 + r].
 */
#include "engine/render/camera_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/device/screen.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {

namespace {

// The squared column lengths are the squared axis scales, whatever the rotation. A scale of (1, 3,
// 2) gives 3, so a sphere grown by it still covers an unevenly scaled mesh.
float largestScale(const Matrix4x4& m) {
    float sx = m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2];
    float sy = m.m[4] * m.m[4] + m.m[5] * m.m[5] + m.m[6] * m.m[6];
    float sz = m.m[8] * m.m[8] + m.m[9] * m.m[9] + m.m[10] * m.m[10];
    return std::sqrt(std::max({sx, sy, sz}));
}

}  // namespace

Matrix4x4 viewProjection(const Camera& camera) { return viewProjection(camera, camera.aspect()); }

Matrix4x4 viewProjection(const Camera& camera, float aspect) {
    Matrix4x4 p;
    float n = camera.nearClipPlane(), f = camera.farClipPlane();
    if (camera.orthographic) {
        p.m[0] = 1 / (camera.orthographicSize * aspect);
        p.m[5] = 1 / camera.orthographicSize;
        p.m[10] = -2 / (f - n);
        p.m[14] = -(f + n) / (f - n);
    } else {
        // Degrees * pi / 360 is half the angle in radians; k is its cotangent, so 90 degrees gives
        // 1.
        float k = 1.0f / std::tan(camera.fieldOfView() * 3.14159265f / 360.0f);
        p.m[0] = k / aspect;
        p.m[5] = k;
        p.m[10] = (f + n) / (n - f);
        // Makes w the distance in front of the camera, which needs m[15] cleared as well.
        p.m[11] = -1;
        p.m[14] = 2 * f * n / (n - f);
        p.m[15] = 0;
    }
    // The engine looks down +z; GL's eye space looks down -z.
    const Transform& t = camera.gameObject().transform();
    // The camera's own scale is left out of the inverse, so a scaled object does not stretch the
    // view.
    Matrix4x4 flip;
    flip.m[10] = -1;
    return p * (flip * Matrix4x4::trs(t.position(), t.rotation(), {1, 1, 1}).inverse());
}

Frustum::Frustum(const Matrix4x4& viewProjection) {
    const float* m = viewProjection.m;
    for (int p = 0; p < 6; ++p) {
        int axis = p / 2;
        float sign = p % 2 ? -1.0f : 1.0f;
        // Adds or subtracts a matrix row and the w row: p = 0 gives w + x >= 0 (left), p = 1 gives
        // w - x >= 0 (right).
        for (int c = 0; c < 4; ++c) planes[p][c] = m[c * 4 + 3] + sign * m[c * 4 + axis];
        float len = std::sqrt(planes[p][0] * planes[p][0] + planes[p][1] * planes[p][1] + planes[p][2] * planes[p][2]);
        for (int c = 0; c < 4; ++c) planes[p][c] /= len > 0 ? len : 1;
    }
}

std::optional<Vector2> worldToScreen(const Camera& camera, Vector3 point) {
    Matrix4x4 m = viewProjection(camera);
    float x = m.m[0] * point.x + m.m[4] * point.y + m.m[8] * point.z + m.m[12];
    float y = m.m[1] * point.x + m.m[5] * point.y + m.m[9] * point.z + m.m[13];
    float w = m.m[3] * point.x + m.m[7] * point.y + m.m[11] * point.z + m.m[15];
    // Written as a negation so that a NaN w is turned away too, before the divisions below.
    if (!(w > 1e-6f)) return std::nullopt;
    Rect r = camera.pixelRect();
    float screenHeight = static_cast<float>(Screen::height());
    float px = r.x + (x / w * 0.5f + 0.5f) * r.width;
    float pyFromBottom = r.y + (y / w * 0.5f + 0.5f) * r.height;
    // With a full 800 x 600 view, x/w = 0 and y/w = 0.5 give 400 across and 450 from the bottom,
    // hence y = 150.
    return Vector2{px, screenHeight - pyFromBottom};
}

std::optional<BoundingSphere> drawnBounds(const Renderer& renderer) {
    if (const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(&renderer)) {
        const auto& mesh = skinned->sharedMesh;
        if (!mesh || mesh->triangleCount() == 0) return std::nullopt;
        const Matrix4x4& world = renderer.gameObject().transform().localToWorldMatrix();
        float meshRadius = (mesh->boundsMax() - mesh->boundsMin()).magnitude() * 0.5f * largestScale(world);
        Vector3 lo{}, hi{};
        bool first = true;
        for (const Transform* bone : skinned->resolveBones()) {
            if (!bone) continue;
            Vector3 p = bone->position();
            if (first) lo = hi = p, first = false;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        if (first || mesh->boneWeights().empty())
            return BoundingSphere{world.multiplyPoint((mesh->boundsMin() + mesh->boundsMax()) * 0.5f), meshRadius};
        // Bones lie inside the skin, so half the mesh's radius is added as a margin: a bone box
        // with diagonal 2 and a mesh radius of 1 give 1.5.
        return BoundingSphere{(lo + hi) * 0.5f, (hi - lo).magnitude() * 0.5f + meshRadius * 0.5f};
    }
    if (const auto* plain = dynamic_cast<const MeshRenderer*>(&renderer)) {
        auto mesh = plain->mesh();
        if (!mesh || mesh->triangleCount() == 0) return std::nullopt;
        const Matrix4x4& world = renderer.gameObject().transform().localToWorldMatrix();
        return BoundingSphere{world.multiplyPoint((mesh->boundsMin() + mesh->boundsMax()) * 0.5f),
                              (mesh->boundsMax() - mesh->boundsMin()).magnitude() * 0.5f * largestScale(world)};
    }
    return std::nullopt;
}

bool inView(const Camera& camera, const BoundingSphere& s) {
    Rect r = camera.pixelRect();
    if (r.width <= 0 || r.height <= 0) return false;
    const Frustum view(viewProjection(camera));
    for (const auto& plane : view.planes) {
        if (plane[0] == 0 && plane[1] == 0 && plane[2] == 0) continue;  // a degenerate view clips nothing
        // Plane normals have unit length, so this is a distance. A sphere that just touches a
        // plane counts as in view.
        if (plane[0] * s.centre.x + plane[1] * s.centre.y + plane[2] * s.centre.z + plane[3] < -s.radius) return false;
    }
    return true;
}

Camera* mainCamera(World& world) {
    Camera* best = nullptr;
    Camera* first = nullptr;
    for (Camera* c : world.subsystem<RenderScene>().cameras()) {
        if (!first) first = c;
        Rect r = c->rect();
        bool fills = r.x <= 0 && r.y <= 0 && r.width >= 1 && r.height >= 1;
        // The strict comparison keeps the earlier camera when depths are equal.
        if (!c->orthographic && fills && (!best || c->depth < best->depth)) best = c;
    }
    return best ? best : first;
}

}  // namespace engine
