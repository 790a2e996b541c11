/*
 * Forwards static queries to the physics subsystem of the current world. Each call looks that
 * world up again through current(), so no pointer outlives a change of world. Without a world,
 * queries find nothing and changes to layer settings are dropped.
 */
#include "engine/physics/physics.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {

PhysicsWorld* current() {
    World* world = World::currentOrNull();
    return world ? &world->subsystem<PhysicsWorld>() : nullptr;
}

}  // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t layerMask, RaycastHit& hit,
                      bool includeTriggers) {
    PhysicsWorld* physics = current();
    // Without a world the && stops early and hit keeps whatever the caller had in it.
    return physics && physics->raycast(origin, direction, maxDistance, layerMask, includeTriggers, hit);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance) {
    // Covers every layer but leaves includeTriggers at its default of false, so triggers are not
    // reported.
    return Raycast(origin, direction, maxDistance, kAllLayers, hit);
}

int Physics::RaycastMany(std::span<const PhysicsWorld::Ray> rays, std::uint32_t layerMask, std::span<RaycastHit> hits,
                         std::span<bool> found) {
    PhysicsWorld* physics = current();
    if (!physics) {
        // Callers may read the flags instead of the count, so old values must not survive: three
        // rays give three false flags and 0. The hits stay untouched.
        std::fill(found.begin(), found.end(), false);
        return 0;
    }
    return physics->raycastMany(rays, layerMask, hits, found);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            std::uint32_t layerMask, bool includeTriggers) {
    PhysicsWorld* physics = current();
    if (!physics) return {};
    return physics->raycastAll(origin, direction, maxDistance, layerMask, includeTriggers);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         std::uint32_t layerMask, bool includeTriggers) {
    PhysicsWorld* physics = current();
    return physics && physics->sphereCast(origin, radius, direction, maxDistance, layerMask, includeTriggers, hit);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, std::uint32_t layerMask,
                                              bool includeTriggers) {
    PhysicsWorld* physics = current();
    if (!physics) return {};
    return physics->overlapSphere(center, radius, layerMask, includeTriggers);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    // The setting lives in the world that is current now; without one it is not kept for a later
    // world.
    if (PhysicsWorld* physics = current()) physics->ignoreLayerCollision(a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    PhysicsWorld* physics = current();
    // False can also mean that there is no world to ask.
    return physics && physics->getIgnoreLayerCollision(a, b);
}

}  // namespace engine
