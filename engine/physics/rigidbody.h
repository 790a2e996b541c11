#pragma once
// Rigid bodies. A live Rigidbody makes its object, and the colliders on it and
// on its children (down to the next Rigidbody), one simulated body. It joins at
// the next step after it goes live, and leaves at the next step after it stops
// being live (its colliders are static from then on). While simulated, a
// dynamic body writes its world position and rotation to its transform after
// every step; moving the transform from game code teleports the body at the
// next step, keeping its velocity. A kinematic body is moved only by game code
// and pushes dynamic bodies out of its way.

#include <cstdint>

#include "engine/core/enableable.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

namespace engine {

/// Opaque link to the body's record inside the physics world.
struct BodyRecord;

enum class ForceMode {
    /// A force in newtons, acting for the one next step (mass matters).
    Force,
    /// An acceleration for the one next step (mass does not matter).
    Acceleration,
    /// A change of momentum at once (mass matters).
    Impulse,
    /// A change of velocity at once (mass does not matter).
    VelocityChange,
};

/// Bit flags that freeze motion along world axes.
enum RigidbodyConstraints : unsigned {
    kConstraintsNone = 0,
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezePosition = 14,
    kFreezeRotation = 112,
    kFreezeAll = 126,
};

class Rigidbody : public Enableable {
public:
    ~Rigidbody() override;

    /// Kilograms, 1 by default. Values that are not finite and positive are an
    /// error line and change nothing.
    float mass() const { return m_mass; }
    void setMass(float mass);
    bool isKinematic() const { return m_isKinematic; }
    /// Takes effect at the next step; a body switched to dynamic starts at rest.
    void setIsKinematic(bool kinematic);
    bool useGravity() const { return m_useGravity; }
    void setUseGravity(bool use);
    /// Linear and angular damping, 0 by default (per second, 0..∞).
    float drag() const { return m_drag; }
    void setDrag(float drag);
    float angularDrag() const { return m_angularDrag; }
    void setAngularDrag(float drag);
    unsigned constraints() const { return m_constraints; }
    void setConstraints(unsigned flags);

    /// World velocity as of the last step, or as last set.
    Vector3 velocity() const { return m_velocity; }
    /// Takes effect at the next step (ignored by kinematic bodies).
    void setVelocity(Vector3 velocity);
    /// Radians per second about world axes.
    Vector3 angularVelocity() const { return m_angularVelocity; }
    void setAngularVelocity(Vector3 velocity);

    /// Adds a world-space force (or impulse, see ForceMode) applied at the next
    /// step. Kinematic bodies ignore forces. Non-finite input is an error line.
    void addForce(Vector3 force, ForceMode mode = ForceMode::Force);
    /// Like addForce, in the body's local coordinates (its rotation at the time of the call).
    void addRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    /// World-space torque (or angular impulse).
    void addTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    /// A world-space force (Force or Impulse) acting at a world point: the force
    /// at the body's centre (its object's position) plus the torque of the lever.
    /// Wheels and thrusters push a body this way.
    void addForceAtPosition(Vector3 force, Vector3 point, ForceMode mode = ForceMode::Force);
    /// World velocity of a world point fixed to the body, as of the last step.
    Vector3 getPointVelocity(Vector3 point) const;

    /// Whether the body is in the simulation (it joined at a step and has not left).
    bool isSimulated() const;

    std::string typeName() const override { return "Rigidbody"; }

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorld::Impl;
    void changed();
    static bool usable(Vector3 v);

    float m_mass = 1;
    bool m_isKinematic = false;
    bool m_useGravity = true;
    float m_drag = 0;
    float m_angularDrag = 0.05f;
    unsigned m_constraints = kConstraintsNone;
    Vector3 m_velocity;
    Vector3 m_angularVelocity;
    bool m_velocitySet = false;
    // Accumulated since the last step, in world space.
    Vector3 m_force, m_torque, m_torqueImpulse, m_velocityChange, m_angularVelocityChange;
    PhysicsWorld* m_world = nullptr;
    BodyRecord* m_record = nullptr;
};

}  // namespace engine
