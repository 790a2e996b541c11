/*
 * Turns calls from game code into stored settings and accumulated inputs for the physics world.
 * Setters for mass, drag, gravity, constraints and the kinematic flag store the value and report
 * it through changed(), while velocity and force calls only fill fields that wait for the next
 * step. Kinematic bodies drop velocities, forces and torques. Enabling joins the body to the
 * world's physics, and disabling or destroying it takes it out again.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

namespace {

// Zero is refused too, because addForce() divides by the mass.
bool positiveFinite(float value) { return std::isfinite(value) && value > 0; }

float fixedStepOf(const Component& component) {
    World* world = component.gameObject().world();
    return world ? world->fixedDeltaTime() : 0.02f;
}

}  // namespace

// Leaving clears m_record, so a body that was disabled first is not reported a second time.
Rigidbody::~Rigidbody() {
    if (m_record && m_world) m_world->rigidbodyLeft(*this);
}

bool Rigidbody::usable(Vector3 v) { return finite(v); }

void Rigidbody::changed() {
    if (m_world) m_world->rigidbodyChanged(*this);
}

void Rigidbody::setMass(float mass) {
    if (!positiveFinite(mass)) {
        Log::error("Rigidbody on \"" + name() + "\": mass must be above 0, got " + std::to_string(mass));
        return;
    }
    if (mass == m_mass) return;
    m_mass = mass;
    changed();
}

void Rigidbody::setIsKinematic(bool kinematic) {
    if (kinematic == m_isKinematic) return;
    m_isKinematic = kinematic;
    // Old motion is cleared in both directions, so a body made dynamic again starts at rest.
    m_velocity = m_angularVelocity = Vector3{};
    changed();
}

void Rigidbody::setUseGravity(bool use) {
    if (use == m_useGravity) return;
    m_useGravity = use;
    changed();
}

void Rigidbody::setDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0) {
        Log::error("Rigidbody on \"" + name() + "\": drag must be 0 or more");
        return;
    }
    m_drag = drag;
    changed();
}

void Rigidbody::setAngularDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0) {
        Log::error("Rigidbody on \"" + name() + "\": angular drag must be 0 or more");
        return;
    }
    m_angularDrag = drag;
    changed();
}

void Rigidbody::setConstraints(unsigned flags) {
    // Unknown bits are dropped before the comparison: 17 becomes 16, so it equals a stored
    // kFreezeRotationX and changes nothing.
    flags &= kFreezeAll;
    if (flags == m_constraints) return;
    m_constraints = flags;
    changed();
}

void Rigidbody::setVelocity(Vector3 velocity) {
    if (!usable(velocity)) {
        Log::error("Rigidbody on \"" + name() + "\": velocity must be finite");
        return;
    }
    if (m_isKinematic) return;
    m_velocity = velocity;
    // One flag serves both linear and angular velocity; setAngularVelocity() raises it too.
    m_velocitySet = true;
}

void Rigidbody::setAngularVelocity(Vector3 velocity) {
    if (!usable(velocity)) {
        Log::error("Rigidbody on \"" + name() + "\": angular velocity must be finite");
        return;
    }
    if (m_isKinematic) return;
    m_angularVelocity = velocity;
    m_velocitySet = true;
}

void Rigidbody::addForce(Vector3 force, ForceMode mode) {
    if (!usable(force)) {
        Log::error("Rigidbody on \"" + name() + "\": force must be finite");
        return;
    }
    if (m_isKinematic) return;
    // The four modes collapse into two sums, using the mass at the time of the call; a later
    // setMass() does not rescale them. With mass 2, an acceleration of 3 adds a force of 6, and an
    // impulse of 10 adds a velocity change of 5.
    switch (mode) {
    case ForceMode::Force: m_force += force; break;
    case ForceMode::Acceleration: m_force += force * m_mass; break;
    case ForceMode::Impulse: m_velocityChange += force / m_mass; break;
    case ForceMode::VelocityChange: m_velocityChange += force; break;
    }
}

void Rigidbody::addRelativeForce(Vector3 force, ForceMode mode) {
    if (!usable(force)) {
        Log::error("Rigidbody on \"" + name() + "\": force must be finite");
        return;
    }
    addForce(transform().rotation() * force, mode);
}

void Rigidbody::addTorque(Vector3 torque, ForceMode mode) {
    if (!usable(torque)) {
        Log::error("Rigidbody on \"" + name() + "\": torque must be finite");
        return;
    }
    if (m_isKinematic) return;
    switch (mode) {
    case ForceMode::Force: m_torque += torque; break;
    case ForceMode::Impulse: m_torqueImpulse += torque; break;
    // The class holds no inertia to turn an acceleration into a torque, so it becomes the velocity
    // gained over one fixed step: 10 rad/s² at 0.02 s adds 0.2 rad/s.
    case ForceMode::Acceleration: m_angularVelocityChange += torque * fixedStepOf(*this); break;
    case ForceMode::VelocityChange: m_angularVelocityChange += torque; break;
    }
}

void Rigidbody::addForceAtPosition(Vector3 force, Vector3 point, ForceMode mode) {
    if (!usable(force) || !usable(point)) {
        Log::error("Rigidbody on \"" + name() + "\": force and point must be finite");
        return;
    }
    if (m_isKinematic) return;
    // The lever arm starts at the object's position: a force of 3 along y, applied 2 along x from
    // it, gives a torque of 6 about z.
    const Vector3 lever = Vector3::cross(point - transform().position(), force);
    switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration:
        addForce(force, mode);
        addTorque(lever, ForceMode::Force);
        break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange:
        addForce(force, mode);
        addTorque(lever, ForceMode::Impulse);
        break;
    }
}

Vector3 Rigidbody::getPointVelocity(Vector3 point) const {
    return m_velocity + Vector3::cross(m_angularVelocity, point - transform().position());
}

// A record exists from the moment of joining, but its Bullet body is only built in a structure
// pass, so both are needed.
bool Rigidbody::isSimulated() const { return m_record && m_record->rigid; }

void Rigidbody::onEnabled() {
    World* world = gameObject().world();
    if (!world) return;
    m_world = &world->subsystem<PhysicsWorld>();
    m_world->rigidbodyJoined(*this);
}

void Rigidbody::onDisabled() {
    if (m_world) m_world->rigidbodyLeft(*this);
}

}  // namespace engine
