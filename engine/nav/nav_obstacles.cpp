/*
 * Filters the world's static solids by height down to those in a walker's way, and measures the
 * ground rectangle that such a list and extra points span.
 */
#include "engine/nav/nav_obstacles.h"

#include <algorithm>
#include <limits>

namespace engine {

std::vector<PhysicsWorld::StaticSolid> standingObstacles(PhysicsWorld& physics, float floorY, float stepHeight,
                                                         float agentHeight,
                                                         const std::function<bool(const Collider&)>& skip) {
    // With a floor at 1, a step of 0.4 and a height of 1.8 the band is 1.4 to 2.8: a kerb topping
    // out at 1.3 is dropped, a wall reaching 1.5 is kept.
    const float bandLow = floorY + stepHeight, bandHigh = floorY + agentHeight;
    std::vector<PhysicsWorld::StaticSolid> out;
    for (const auto& solid : physics.staticSolids()) {
        if (solid.bounds.max.y < bandLow || solid.bounds.min.y > bandHigh) continue;
        if (skip && skip(*solid.collider)) continue;
        out.push_back(solid);
    }
    return out;
}

std::optional<GroundArea> groundArea(const std::vector<Vector3>& cover,
                                     const std::vector<PhysicsWorld::StaticSolid>& obstacles, float margin) {
    float minX = std::numeric_limits<float>::max(), minZ = minX;
    // The bounds start inside out, so the first point sets all four; with no points minX stays
    // above maxX, which the test below takes as empty.
    float maxX = -minX, maxZ = -minX;
    auto include = [&](float x, float z) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minZ = std::min(minZ, z);
        maxZ = std::max(maxZ, z);
    };
    for (Vector3 p : cover) include(p.x, p.z);
    for (const auto& o : obstacles) {
        include(o.bounds.min.x, o.bounds.min.z);
        include(o.bounds.max.x, o.bounds.max.z);
    }
    if (minX > maxX) return std::nullopt;
    return GroundArea{minX - margin, minZ - margin, maxX + margin, maxZ + margin};
}

}  // namespace engine
