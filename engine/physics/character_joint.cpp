/*
 * Checks and stores a joint's settings and reports changes to the physics world, which keeps the
 * joint's record. onEnabled() finds that world and joins it; before then the setters only store.
 * Setters return early on an equal value, so repeating a setting does not disturb a running joint.
 */
#include "engine/physics/character_joint.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

namespace {

// Bullet's cone needs room short of a half turn.
constexpr float kMostDegrees = 177;

}  // namespace

CharacterJoint::~CharacterJoint() {
    // m_world alone does not tell whether the joint is still known there, as onDisabled() leaves
    // it set; the record does.
    if (m_record && m_world) m_world->jointLeft(*this);
}

// framesToo is true for the connected body, anchor and axes, which decide where the two bodies
// meet, and false for the limits and the collision switch, which leave the pose they are measured
// from alone.
void CharacterJoint::changed(bool framesToo) {
    if (m_world) m_world->jointChanged(*this, framesToo);
}

void CharacterJoint::setConnectedBody(Ref<Rigidbody> body) {
    if (body == m_connectedBody) return;
    m_connectedBody = body;
    changed(true);
}

void CharacterJoint::setAnchor(Vector3 anchor) {
    if (!finite(anchor)) {
        Log::error("CharacterJoint on \"" + name() + "\": anchor must be finite");
        return;
    }
    if (anchor == m_anchor) return;
    m_anchor = anchor;
    changed(true);
}

void CharacterJoint::setAxis(Vector3 axis) {
    // The length is compared squared, so an axis shorter than a millionth is refused: it is too
    // short to give a dependable direction.
    if (!finite(axis) || axis.sqrMagnitude() < 1e-12f) {
        Log::error("CharacterJoint on \"" + name() + "\": axis must be a finite, non-zero vector");
        return;
    }
    if (axis == m_axis) return;
    m_axis = axis;
    changed(true);
}

void CharacterJoint::setSwingAxis(Vector3 axis) {
    if (!finite(axis) || axis.sqrMagnitude() < 1e-12f) {
        Log::error("CharacterJoint on \"" + name() + "\": swing axis must be a finite, non-zero vector");
        return;
    }
    if (axis == m_swingAxis) return;
    m_swingAxis = axis;
    changed(true);
}

void CharacterJoint::setLimit(float& field, float degrees, const char* what) {
    if (!std::isfinite(degrees) || degrees < 0 || degrees > kMostDegrees) {
        Log::error("CharacterJoint on \"" + name() + "\": " + what + " must be 0 to 177 degrees, got " +
                   std::to_string(degrees));
        return;
    }
    if (degrees == field) return;
    field = degrees;
    changed(false);
}

void CharacterJoint::setSwing1Limit(float degrees) { setLimit(m_swing1Limit, degrees, "swing1Limit"); }
void CharacterJoint::setSwing2Limit(float degrees) { setLimit(m_swing2Limit, degrees, "swing2Limit"); }
void CharacterJoint::setTwistLimit(float degrees) {
    // Works on a copy, as the limit is derived from both ends. With a range of 0 to 90 the half is
    // 45, so setting 45 changes nothing in setLimit() yet must still turn the range into -45 to
    // 45.
    float half = twistLimit();
    setLimit(half, degrees, "twistLimit");  // checks it; the range is what the joint keeps
    if (half != degrees || (m_lowTwistLimit == -half && m_highTwistLimit == half)) return;
    m_lowTwistLimit = -half;
    m_highTwistLimit = half;
    changed(false);
}

void CharacterJoint::setTwistEnd(float& field, float degrees, const char* what) {
    // The ends are signed and not compared with each other, so a range can be moved one end at a
    // time, even past the other end.
    if (!std::isfinite(degrees) || degrees < -kMostDegrees || degrees > kMostDegrees) {
        Log::error("CharacterJoint on \"" + name() + "\": " + what + " must be -177 to 177 degrees, got " +
                   std::to_string(degrees));
        return;
    }
    if (degrees == field) return;
    field = degrees;
    changed(false);
}

void CharacterJoint::setLowTwistLimit(float degrees) { setTwistEnd(m_lowTwistLimit, degrees, "lowTwistLimit"); }
void CharacterJoint::setHighTwistLimit(float degrees) { setTwistEnd(m_highTwistLimit, degrees, "highTwistLimit"); }

void CharacterJoint::setEnableCollision(bool enable) {
    if (enable == m_enableCollision) return;
    m_enableCollision = enable;
    changed(false);
}

bool CharacterJoint::isSimulated() const { return m_record && m_record->constraint; }

void CharacterJoint::onEnabled() {
    World* world = gameObject().world();
    if (!world) return;
    m_world = &world->subsystem<PhysicsWorld>();
    m_world->jointJoined(*this);
}

void CharacterJoint::onDisabled() {
    if (m_world) m_world->jointLeft(*this);
}

}  // namespace engine
