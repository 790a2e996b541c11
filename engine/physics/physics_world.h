#pragma once
// The physics world: one per World (world.subsystem<PhysicsWorld>()), stepped
// once per fixed step (0.02 s of game time) right after FixedUpdate.
//
// What a step does, in this order:
//  1. Pending changes join the simulation: colliders and rigid bodies that went
//     live or stopped being live since the last step, changed shapes, triggers,
//     kinematic switches, masses and layers. Until then the simulation runs on
//     as it was; "takes effect at the next step" means exactly this.
//  2. Objects that game code moved (their Transform::version() changed) are
//     teleported there; kinematic bodies follow their transforms.
//  3. Forces and impulses added since the last step are applied (a force added
//     with ForceMode::Force acts for this one step), then Bullet steps.
//  4. Dynamic bodies write their placement back to their transforms.
//  5. The touching pairs of this step are compared with the last step's. Exits
//     are dispatched first, then enters, each in order of the pair's two
//     collider sequences (lower first); within a pair the side whose collider
//     was created first is told first. Each side tells the behaviours of the
//     collider's object and then, when the collider sits on a child of a rigid
//     body, the behaviours of the body's object. Only live behaviours hear.
//     A collider that stops being live leaves its pairs without exit events.
//
// Ownership: every collider belongs to the nearest live Rigidbody on its own
// object or above it; those colliders form one compound body. A collider with
// no body above it is static (it may still be moved by game code). Triggers
// detect every other collider, static ones included; solid pairs collide when
// at least one side is a dynamic (non-kinematic) body. Layers 0..31 decide which
// pairs meet (ignoreLayerCollision); a compound body uses its body object's layer.
//
// Joints (CharacterJoint) join after the bodies they hold are built, and let go
// before either body is rebuilt (a kinematic switch rebuilds a body); a joint
// whose bodies are both kinematic is left out.
//
// Same scene, same inputs, same order of creation: the same state after any
// number of steps (stateHash()).

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/subsystem.h"

class btDiscreteDynamicsWorld;

namespace engine {

class CharacterJoint;
class Collider;
class Rigidbody;
class World;
struct RaycastHit;

/// An axis-aligned box in world space.
struct Bounds {
    Vector3 min;
    Vector3 max;
};

class PhysicsWorld : public Subsystem {
public:
    PhysicsWorld();
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// (0, -9.81, 0) unless changed.
    Vector3 gravity() const;
    void setGravity(Vector3 gravity);

    /// Whether colliders on layers a and b meet (both 0..31). Out-of-range layers
    /// are an error line and change nothing. Takes effect at the next step.
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool getIgnoreLayerCollision(int a, int b) const;

    /// Runs one step of `seconds` (the world calls it with fixedDeltaTime).
    void fixedStep(float seconds) override;
    /// Steps run so far.
    std::uint64_t stepCount() const;

    /// A hash of every body's position, rotation and velocities, in creation order.
    std::uint64_t stateHash() const;
    /// Bodies currently in the simulation (rigid bodies, static colliders, triggers).
    int simulatedObjectCount() const;
    /// Joints currently holding bodies in the simulation.
    int simulatedJointCount() const;
    /// Bullet's world beneath, for benchmarks that set our step beside Bullet's
    /// bare one; what is changed in it directly is outside every promise here.
    btDiscreteDynamicsWorld& bulletWorld();
    /// Structure passes run so far (bodies, colliders or joints joined, left or
    /// changed since the pass before); moving things runs none.
    std::uint64_t structurePassCount() const;

    // Queries (engine/physics/physics.h is the game-facing form). Masks are layer
    // bit masks; hits come closest first.
    bool raycast(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t layerMask,
                 bool includeTriggers, RaycastHit& hit);
    std::vector<RaycastHit> raycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                       std::uint32_t layerMask, bool includeTriggers);
    struct Ray {
        Vector3 origin, direction;
        float maxDistance;
    };
    /// Several short rays at once with one pass through the broadphase for all
    /// of them (a car's four wheels): found[i] and hits[i] are what raycast
    /// gives for rays[i] alone (solid colliders only). Returns how many hit.
    int raycastMany(std::span<const Ray> rays, std::uint32_t layerMask, std::span<RaycastHit> hits,
                    std::span<bool> found);
    bool sphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, std::uint32_t layerMask,
                    bool includeTriggers, RaycastHit& hit);
    /// Colliders touching the sphere, in creation order.
    std::vector<Collider*> overlapSphere(Vector3 center, float radius, std::uint32_t layerMask, bool includeTriggers);
    struct StaticSolid {
        Collider* collider;
        Bounds bounds;
    };
    /// Every static solid collider with its world bounds, in creation order
    /// (navigation builds its grid from them).
    std::vector<StaticSolid> staticSolids();
    /// Whether the axis-aligned box touches this one collider (false when it is not simulated).
    bool boxTouches(const Collider& collider, Vector3 center, Vector3 halfExtents);
    /// Changes whenever static solid colliders join, leave or change shape (not when they move).
    std::uint64_t staticVersion() const;

    /// Sweeps a vertical capsule (total height, radius) from `from` by `motion`
    /// against solid colliders, ignoring `self`. Returns the fraction of the motion
    /// that is free (1 when nothing is hit), the hit normal and point.
    float sweepCapsule(const Collider* self, Vector3 from, float radius, float height, Vector3 motion,
                       std::uint32_t layerMask, Vector3& normal, Vector3& point);

    // Called by the components themselves.
    void colliderJoined(Collider& collider);
    void colliderLeft(Collider& collider);
    void colliderChanged(Collider& collider);
    void rigidbodyJoined(Rigidbody& body);
    void rigidbodyLeft(Rigidbody& body);
    void rigidbodyChanged(Rigidbody& body);
    void jointJoined(CharacterJoint& joint);
    void jointLeft(CharacterJoint& joint);
    /// `framesToo`: the anchor, the axes or the connected body changed.
    void jointChanged(CharacterJoint& joint, bool framesToo);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
