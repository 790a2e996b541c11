#pragma once
// What both ways of building navigation (the mesh and the page's grid) read from
// the physics world: the solids a walker runs into and the floor area to cover.

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

namespace engine {

/// The static solids that reach into the band between a step's height and the
/// agent's head above `floorY`, except those `skip` (when given) leaves out;
/// lower kerbs are stepped over, higher signs walked under.
std::vector<PhysicsWorld::StaticSolid> standingObstacles(PhysicsWorld& physics, float floorY, float stepHeight,
                                                         float agentHeight,
                                                         const std::function<bool(const Collider&)>& skip);

/// A rectangle of the ground plane.
struct GroundArea {
    float minX, minZ, maxX, maxZ;
};

/// The rectangle round `cover` and the obstacles' bounds, widened by `margin`
/// on every side; nothing when both lists are empty.
std::optional<GroundArea> groundArea(const std::vector<Vector3>& cover,
                                     const std::vector<PhysicsWorld::StaticSolid>& obstacles, float margin);

}  // namespace engine
