#pragma once
// Game-facing queries on the current world's physics (engine/physics/physics_world.h).
// Queries first bring pending joins and moves into the simulation, so they see
// what game code just built or moved. Directions need not be unit length; a
// zero direction or a negative or non-finite distance finds nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

class Collider;

class Physics {
public:
    static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
    static constexpr float kInfinity = 1e30f;

    /// The closest hit along the ray within maxDistance on the layers of layerMask.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t layerMask,
                        RaycastHit& hit, bool includeTriggers = false);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity);
    /// Rays cast together, one broadphase pass for all (see PhysicsWorld::raycastMany).
    static int RaycastMany(std::span<const PhysicsWorld::Ray> rays, std::uint32_t layerMask,
                           std::span<RaycastHit> hits, std::span<bool> found);
    /// Every hit along the ray, closest first (one per collider).
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                                              std::uint32_t layerMask = kAllLayers, bool includeTriggers = false);
    /// The first collider a sphere of `radius` meets moving from origin along direction.
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = kInfinity, std::uint32_t layerMask = kAllLayers,
                           bool includeTriggers = false);
    /// Colliders touching the sphere, in creation order.
    static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, std::uint32_t layerMask = kAllLayers,
                                                bool includeTriggers = false);
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
};

}  // namespace engine
