#pragma once
// A ball-and-socket joint with a cone for the swing and a range for the twist,
// the joint a ragdoll's bones hang together by. It sits on an object with a
// Rigidbody (its own body) and ties that body to `connectedBody` at `anchor`.
// Without a live body on its object, or with no connected body (or its own),
// it holds nothing.
//
// Like bodies, it joins the simulation at the next step after it goes live and
// leaves at the next step after it stops (a disabled joint lets go). The two
// bodies' colliders do not meet while the joint holds them (unless
// `enableCollision`). A joint between two kinematic bodies does nothing and
// stays out of the simulation, so an animated rig's joints cost nothing; once
// either body turns dynamic, the joint holds. A kinematic partner of a dynamic
// body is kept in the simulation so it can hold it (an animated bone that
// carries a limp one).
//
// Where the two bodies meet is fixed when the joint first joins: the anchor's
// world place and the joint's axes, seen from both bodies as they stand then.
// The limits are measured from that relative pose (the rig's rest pose when the
// joint comes with its template). Changing the anchor, the axes or the
// connected body takes it afresh at the next step.

#include "engine/core/enableable.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

namespace engine {

class Rigidbody;

/// Opaque link to the joint's record inside the physics world.
struct JointRecord;

class CharacterJoint : public Enableable {
public:
    ~CharacterJoint() override;

    /// The body this one hangs from; none: the joint holds nothing.
    Ref<Rigidbody> connectedBody() const { return m_connectedBody; }
    void setConnectedBody(Ref<Rigidbody> body);
    /// The joint's point in the own object's local space.
    Vector3 anchor() const { return m_anchor; }
    void setAnchor(Vector3 anchor);
    /// The twist axis in the own object's local space, (0, 1, 0) by default
    /// (along the rig's bones). A zero vector is an error line.
    Vector3 axis() const { return m_axis; }
    void setAxis(Vector3 axis);
    /// The first swing axis, local, (1, 0, 0) by default; made perpendicular to
    /// `axis`. The second swing axis is perpendicular to both.
    Vector3 swingAxis() const { return m_swingAxis; }
    void setSwingAxis(Vector3 axis);
    /// Degrees either way about the swing axis (0..177), 45 by default.
    float swing1Limit() const { return m_swing1Limit; }
    void setSwing1Limit(float degrees);
    /// Degrees either way about the second swing axis (0..177), 45 by default.
    float swing2Limit() const { return m_swing2Limit; }
    void setSwing2Limit(float degrees);
    /// Degrees either way about the twist axis (0..177), 20 by default: half
    /// the twist range, which it sets to -degrees .. degrees.
    float twistLimit() const { return (m_highTwistLimit - m_lowTwistLimit) / 2; }
    void setTwistLimit(float degrees);
    /// The twist range's ends (-177..177 degrees; in either order), for a joint
    /// that bends one way: a knee or an elbow is a hinge twisting about its bend
    /// axis (`axis`) from 0 to one side only, with small swing limits. A positive
    /// angle turns the own body about `axis` by the right-hand rule.
    float lowTwistLimit() const { return m_lowTwistLimit; }
    void setLowTwistLimit(float degrees);
    float highTwistLimit() const { return m_highTwistLimit; }
    void setHighTwistLimit(float degrees);
    /// Whether the two bodies' colliders still collide with each other; false by default.
    bool enableCollision() const { return m_enableCollision; }
    void setEnableCollision(bool enable);

    /// Whether the joint holds its bodies in the simulation now.
    bool isSimulated() const;

    std::string typeName() const override { return "CharacterJoint"; }

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorld::Impl;
    void changed(bool framesToo);
    void setLimit(float& field, float degrees, const char* what);
    void setTwistEnd(float& field, float degrees, const char* what);

    Ref<Rigidbody> m_connectedBody;
    Vector3 m_anchor;
    Vector3 m_axis{0, 1, 0};
    Vector3 m_swingAxis{1, 0, 0};
    float m_swing1Limit = 45;
    float m_swing2Limit = 45;
    float m_lowTwistLimit = -20;
    float m_highTwistLimit = 20;
    bool m_enableCollision = false;
    // Where the joint sits in each body's frame, taken when it first joins.
    bool m_framesKnown = false;
    Vector3 m_ownPoint, m_connectedPoint;
    Quaternion m_ownBasis, m_connectedBasis;
    PhysicsWorld* m_world = nullptr;
    JointRecord* m_record = nullptr;
};

}  // namespace engine
