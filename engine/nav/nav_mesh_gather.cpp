/*
 * Collects what a mesh build needs into a plain Input and reduces such an Input to one number for
 * comparison. gather() reads the physics world and transforms and copies the obstacles out as
 * corner points, which fingerprint() then hashes.
 */
#include <algorithm>
#include <cstring>

#include "engine/core/transform.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_obstacles.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {

// The bits of i pick min or max for x, y and z: i = 5 gives max x, min y, max z.
NavMesh::Box corners(Vector3 min, Vector3 max) {
    NavMesh::Box box;
    for (int i = 0; i < 8; ++i)
        box[i] = {(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
    return box;
}

}  // namespace

NavMesh::Input NavMesh::gather(PhysicsWorld& physics, const Settings& settings, const std::vector<Vector3>& cover,
                               const std::function<bool(const Collider&)>& skip) {
    Input input;
    input.settings = settings;
    input.physics = &physics;
    input.cover = cover;
    input.skip = skip;
    const auto solids = standingObstacles(physics, settings.floorY, settings.stepHeight, settings.agentHeight, skip);
    for (const auto& solid : solids) {
        if (const auto* box = dynamic_cast<const BoxCollider*>(solid.collider)) {
            // A turned wall blocks its own footprint, not the square around it.
            Vector3 half = box->size() * 0.5f;
            Vector3 c = box->center();
            Box b = corners(c - half, c + half);
            const Transform& t = box->transform();
            // The corners are made in the collider's local space, so the transform carries its
            // turn into them.
            for (Vector3& p : b) p = t.transformPoint(p);
            input.obstacles.push_back(b);
        } else {
            input.obstacles.push_back(corners(solid.bounds.min, solid.bounds.max));
        }
    }
    const auto area = groundArea(cover, solids, settings.margin);
    // Without an area `empty` stays true, and build() makes no mesh whatever obstacles were found.
    if (!area) return input;
    input.empty = false;
    input.minX = area->minX;
    input.minZ = area->minZ;
    input.maxX = area->maxX;
    input.maxZ = area->maxZ;
    return input;
}

// Hashes the floor height and then every corner in order, so the same boxes in another order give
// another number.
std::uint64_t NavMesh::fingerprint(const Input& input) {
    std::uint64_t hash = 14695981039346656037ull;
    auto add = [&](float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        // Shifting takes the low byte first whatever the machine's byte order.
        for (int i = 0; i < 4; ++i) hash = (hash ^ ((bits >> (8 * i)) & 0xff)) * 1099511628211ull;
    };
    add(input.settings.floorY);
    for (const Box& box : input.obstacles)
        for (Vector3 p : box) {
            add(p.x);
            add(p.y);
            add(p.z);
        }
    return hash;
}

}  // namespace engine
