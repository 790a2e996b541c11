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
    checkJoint(*joint.m_record);
    jointsDirty = true;
}

void PhysicsWorld::Impl::leaveJoint(CharacterJoint& joint) {
    if (JointRecord* record = release(joint, &JointRecord::joint)) {
        checkJoint(*record);
        jointsDirty = true;
    }
}

void PhysicsWorld::Impl::checkJoint(JointRecord& joint) {
    if (joint.queued) return;
    joint.queued = true;
    jointsToCheck.push_back(&joint);
}

void PhysicsWorld::Impl::checkJointsOn(const GameObject& object) {
    if (joints.empty()) return;
    for (const auto& component : object.components())
        if (auto* joint = dynamic_cast<CharacterJoint*>(component.get()); joint && joint->m_record)
            checkJoint(*joint->m_record);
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

void PhysicsWorld::Impl::resolveJoint(JointRecord& joint, std::vector<BodyRecord*>& repinned) {
    for (BodyRecord* side : {joint.own, joint.other})
        if (side) std::erase(side->linked, &joint);
    if (joint.pinsOwn) --joint.own->pins, repinned.push_back(joint.own);
    if (joint.pinsOther) --joint.other->pins, repinned.push_back(joint.other);
    joint.own = joint.other = nullptr;
    joint.pinsOwn = joint.pinsOther = false;
    CharacterJoint* component = joint.joint;
    if (joint.leaving || !component) return;
    auto it = bodyOn.find(&component->gameObject());
    Rigidbody* connected = component->m_connectedBody.get();
    if (it == bodyOn.end() || !connected || !connected->m_record || connected->m_record == it->second) {
        if (!joint.unresolved) {
            joint.unresolved = true;
            unresolvedJoints.push_back(&joint);
        }
        return;
    }
    joint.own = it->second;
    joint.other = connected->m_record;
    joint.own->linked.push_back(&joint);
    joint.other->linked.push_back(&joint);
    // A dynamic body holds its kinematic partner in Bullet's world.
    if (!joint.own->body->isKinematic()) joint.pinsOther = true, ++joint.other->pins, repinned.push_back(joint.other);
    if (!joint.other->body->isKinematic()) joint.pinsOwn = true, ++joint.own->pins, repinned.push_back(joint.own);
}

/// Before bodies are rebuilt: who holds whom, which kinematic bodies must stay
/// in Bullet's world to hold a dynamic partner, and which constraints must let go.
/// Only the joints that may have changed are looked at; the others hold as they are.
void PhysicsWorld::Impl::prepareJoints() {
    std::vector<BodyRecord*> changing;
    for (auto& body : bodies)
        if (body->leaving || body->dirty) changing.push_back(body.get());
    if (bodyJoined) {
        // A joint missing a body may find it now; those still missing one list themselves again.
        bodyJoined = false;
        for (JointRecord* joint : unresolvedJoints) {
            joint->unresolved = false;
            checkJoint(*joint);
        }
        unresolvedJoints.clear();
    }
    for (BodyRecord* body : changing)
        for (JointRecord* joint : body->linked) checkJoint(*joint);
    if (jointsToCheck.empty()) return;
    // Re-resolving runs over this list only; bodies made dirty below add theirs to be let go and rebuilt.
    const std::size_t resolving = jointsToCheck.size();
    std::vector<BodyRecord*> repinned;
    for (std::size_t i = 0; i < resolving; ++i) resolveJoint(*jointsToCheck[i], repinned);
    for (BodyRecord* body : repinned) {
        if (body->leaving || body->dirty || !body->rigid || !body->body->isKinematic()) continue;
        if (body->rigid->isInWorld() != (body->pins > 0 || !body->solids.empty())) {
            body->dirty = true;
            for (JointRecord* joint : body->linked) checkJoint(*joint);
        }
    }
    for (JointRecord* joint : jointsToCheck) {
        if (!joint->constraint) continue;
        bool holds = !joint->leaving && !joint->dirty && joint->own == joint->heldA && joint->other == joint->heldB &&
                     !joint->heldA->leaving && !joint->heldA->dirty && !joint->heldB->leaving &&
                     !joint->heldB->dirty;
        if (!holds) dropConstraint(*joint);
    }
    jointsDirty = true;
}

/// After bodies are rebuilt: every joint between two simulated bodies, one of them dynamic, holds.
void PhysicsWorld::Impl::buildJoints() {
    if (!jointsDirty) return;
    jointsDirty = false;
    // Constraints join Bullet's world in join order, as a walk over every joint would add them.
    std::sort(jointsToCheck.begin(), jointsToCheck.end(),
              [](const JointRecord* x, const JointRecord* y) { return x->joined < y->joined; });
    bool anyLeft = false;
    for (JointRecord* joint : jointsToCheck) {
        joint->queued = false;
        joint->dirty = false;
        anyLeft |= joint->leaving;
    }
    std::vector<JointRecord*> building;
    building.swap(jointsToCheck);
    if (anyLeft) {
        std::erase_if(unresolvedJoints, [](const JointRecord* joint) { return joint->leaving; });
        std::erase_if(building, [](const JointRecord* joint) { return joint->leaving; });
        std::erase_if(joints, [](const auto& joint) { return joint->leaving; });
    }
    for (JointRecord* joint : building) {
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
