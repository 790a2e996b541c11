// Joints: where each sits in its bodies' frames, who holds whom, and the
// constraints that hold them once both bodies are built.

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

void PhysicsWorld::Impl::joinJoint(CharacterJoint& joint) {
    adopt(joints, joint, &JointRecord::joint);
    takeFrames(joint);
    jointsDirty = true;
}

void PhysicsWorld::Impl::leaveJoint(CharacterJoint& joint) {
    if (release(joint, &JointRecord::joint)) jointsDirty = true;
}

/// Where the joint sits in each body's frame, from the two objects as they stand now.
void PhysicsWorld::Impl::takeFrames(CharacterJoint& joint) {
    if (joint.m_framesKnown) return;
    Rigidbody* connected = joint.m_connectedBody.get();
    if (!connected) return;
    Vector3 x = joint.m_axis.normalized();
    Vector3 z = joint.m_swingAxis - x * Vector3::dot(joint.m_swingAxis, x);
    if (z.sqrMagnitude() < 1e-8f) {
        // The swing axis lies along the twist axis: any perpendicular will do.
        Vector3 helper = std::fabs(x.x) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
        z = helper - x * Vector3::dot(helper, x);
    }
    z = z.normalized();
    Vector3 y = Vector3::cross(z, x);
    // Bullet's cone: twist about the frame's x, the first swing about z, the second about y.
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    const Transform& own = joint.transform();
    btTransform ownFrame(basis, bt(Vector3::scale(joint.m_anchor, own.lossyScale())));
    btTransform world = objectWorldTransform(own) * ownFrame;
    btTransform connectedFrame = objectWorldTransform(connected->transform()).inverse() * world;
    joint.m_ownPoint = ours(ownFrame.getOrigin());
    joint.m_ownBasis = ours(ownFrame.getRotation());
    joint.m_connectedPoint = ours(connectedFrame.getOrigin());
    joint.m_connectedBasis = ours(connectedFrame.getRotation());
    joint.m_framesKnown = true;
}

void PhysicsWorld::Impl::dropConstraint(JointRecord& joint) {
    if (!joint.constraint) return;
    world.removeConstraint(joint.constraint.get());
    joint.constraint.reset();
    joint.heldA = joint.heldB = nullptr;
}

/// Before bodies are rebuilt: who holds whom, which kinematic bodies must stay
/// in Bullet's world to hold a dynamic partner, and which constraints must let go.
void PhysicsWorld::Impl::prepareJoints() {
    bool anyBody = false;
    for (auto& body : bodies) anyBody |= body->leaving || body->dirty;
    if (jointsDirty || anyBody) {
        for (auto& body : bodies) body->pinned = false;
        for (auto& joint : joints) {
            joint->own = joint->other = nullptr;
            CharacterJoint* component = joint->joint;
            if (joint->leaving || !component) continue;
            if (joint->ownLookedUpAt != bodyOnChanges) {
                auto it = bodyOn.find(&component->gameObject());
                joint->found = it == bodyOn.end() ? nullptr : it->second;
                joint->ownLookedUpAt = bodyOnChanges;
            }
            Rigidbody* connected = component->m_connectedBody.get();
            if (!joint->found || !connected || !connected->m_record || connected->m_record == joint->found) continue;
            joint->own = joint->found;
            joint->other = connected->m_record;
            bool ownDynamic = !joint->own->body->isKinematic();
            bool otherDynamic = !joint->other->body->isKinematic();
            if (ownDynamic) joint->other->pinned = true;
            if (otherDynamic) joint->own->pinned = true;
        }
        for (auto& body : bodies) {
            if (body->leaving || body->dirty || !body->rigid || !body->body->isKinematic()) continue;
            if (body->rigid->isInWorld() != (body->pinned || !body->solids.empty())) body->dirty = true;
        }
        jointsDirty = true;
    }
    for (auto& joint : joints) {
        if (!joint->constraint) continue;
        bool holds = !joint->leaving && !joint->dirty && joint->own == joint->heldA && joint->other == joint->heldB &&
                     !joint->heldA->leaving && !joint->heldA->dirty && !joint->heldB->leaving &&
                     !joint->heldB->dirty;
        if (!holds) dropConstraint(*joint);
    }
}

/// After bodies are rebuilt: every joint between two simulated bodies, one of them dynamic, holds.
void PhysicsWorld::Impl::buildJoints() {
    if (!jointsDirty) return;
    jointsDirty = false;
    std::erase_if(joints, [](const auto& joint) { return joint->leaving; });
    for (auto& joint : joints) {
        joint->dirty = false;
        if (joint->constraint || !joint->own || !joint->other) continue;
        BodyRecord& a = *joint->own;
        BodyRecord& b = *joint->other;
        if (!a.rigid || !b.rigid || !a.rigid->isInWorld() || !b.rigid->isInWorld()) continue;
        if (a.body->isKinematic() && b.body->isKinematic()) continue;
        CharacterJoint& component = *joint->joint;
        takeFrames(component);
        if (!component.m_framesKnown) continue;
        // The frames were taken in the objects' frames; a centred body's differs by its shift.
        btTransform frameA = a.unshift * btTransform(bt(component.m_ownBasis), bt(component.m_ownPoint));
        btTransform frameB = b.unshift * btTransform(bt(component.m_connectedBasis), bt(component.m_connectedPoint));
        constexpr float kRadians = 3.14159265358979f / 180;
        // Bullet's twist range is symmetric: a one-sided range (a knee's) turns the
        // connected frame to the range's middle and keeps half its width either way.
        float low = std::min(component.m_lowTwistLimit, component.m_highTwistLimit);
        float high = std::max(component.m_lowTwistLimit, component.m_highTwistLimit);
        if (float middle = (low + high) / 2; middle != 0)
            frameB.setBasis(frameB.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), middle * kRadians)));
        auto constraint = std::make_unique<btConeTwistConstraint>(*a.rigid, *b.rigid, frameA, frameB);
        constraint->setLimit(component.m_swing1Limit * kRadians, component.m_swing2Limit * kRadians,
                             (high - low) / 2 * kRadians, 1.0f, 0.6f);
        // Pull the anchor back together harder than Bullet's default, so a limb landing hard stays on.
        for (int axis = 0; axis < 3; ++axis) constraint->setParam(BT_CONSTRAINT_ERP, 0.6f, axis);
        world.addConstraint(constraint.get(), !component.m_enableCollision);
        if (!component.m_enableCollision && a.rigid->getBroadphaseHandle() && b.rigid->getBroadphaseHandle())
            broadphase.getOverlappingPairCache()->removeOverlappingPair(a.rigid->getBroadphaseHandle(),
                                                                        b.rigid->getBroadphaseHandle(), &dispatcher);
        a.rigid->activate(true);
        b.rigid->activate(true);
        joint->constraint = std::move(constraint);
        joint->heldA = &a;
        joint->heldB = &b;
    }
}

}  // namespace engine
