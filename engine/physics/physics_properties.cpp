// The physics components' fields in the property registry, so scenes,
// templates and the scenario driver reach them by name.

#include "engine/physics/physics_properties.h"

#include "engine/core/property_registry.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine::detail {

namespace {

// A NaN fails the comparison, so it is refused along with 0 and negative values.
bool positive(float v) { return v > 0; }
// Both ends count as valid: 0 and 177 pass, 177.5 and -1 do not, and a NaN fails the first
// comparison.
bool jointLimit(float v) { return v >= 0 && v <= 177; }
// Signed, because an end of the twist range may lie on either side of the rest pose. No check here
// compares the two ends; buildJoints sorts them with min and max, so either may be the larger.
bool twistEnd(float v) { return v >= -177 && v <= 177; }

}  // namespace

// Each entry pairs a name with the component's own getter and setter, so a write by name runs the
// same setter as a call from code. The names are what data refers to, so renaming one breaks
// whatever uses it. Enableable is named as a parent here but is not added here.
void registerPhysicsClasses(PropertyRegistry& r) {
    // Declares isTrigger and center once for the five classes below that name Collider as their
    // parent. It is the one class here marked noFactory.
    r.add<Collider>("Collider", "Enableable")
        .noFactory()
        .property("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger)
        .property("center", &Collider::center, &Collider::setCenter);
    r.add<BoxCollider>("BoxCollider", "Collider").property("size", &BoxCollider::size, &BoxCollider::setSize);
    r.add<SphereCollider>("SphereCollider", "Collider")
        .property("radius", &SphereCollider::radius, &SphereCollider::setRadius);
    r.add<CapsuleCollider>("CapsuleCollider", "Collider")
        .property("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius)
        .property("height", &CapsuleCollider::height, &CapsuleCollider::setHeight)
        .property("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection);
    r.add<MeshCollider>("MeshCollider", "Collider").property("convex", &MeshCollider::convex, &MeshCollider::setConvex);
    r.add<CharacterController>("CharacterController", "Collider")
        .property("radius", &CharacterController::radius, &CharacterController::setRadius)
        .property("height", &CharacterController::height, &CharacterController::setHeight)
        .property("stepOffset", &CharacterController::stepOffset, &CharacterController::setStepOffset)
        .property("slopeLimit", &CharacterController::slopeLimit, &CharacterController::setSlopeLimit);
    // The handle is kept in a variable because checkedFloat is called as a statement of its own,
    // apart from the property chain.
    auto rigidbody = r.add<Rigidbody>("Rigidbody", "Enableable");
    rigidbody.checkedFloat("mass", &Rigidbody::mass, &Rigidbody::setMass, positive, "must be above 0");
    rigidbody.property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setIsKinematic)
        .property("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity)
        .property("drag", &Rigidbody::drag, &Rigidbody::setDrag)
        .property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::setAngularDrag)
        .property("velocity", &Rigidbody::velocity, &Rigidbody::setVelocity);
    auto joint = r.add<CharacterJoint>("CharacterJoint", "Enableable");
    joint.property("connectedBody", &CharacterJoint::connectedBody, &CharacterJoint::setConnectedBody)
        .property("anchor", &CharacterJoint::anchor, &CharacterJoint::setAnchor)
        .property("axis", &CharacterJoint::axis, &CharacterJoint::setAxis)
        .property("swingAxis", &CharacterJoint::swingAxis, &CharacterJoint::setSwingAxis)
        .property("enableCollision", &CharacterJoint::enableCollision, &CharacterJoint::setEnableCollision);
    // The check and its message are separate arguments, so a changed range in jointLimit needs the
    // text changed in each place that uses it.
    joint.checkedFloat("swing1Limit", &CharacterJoint::swing1Limit, &CharacterJoint::setSwing1Limit,
                        jointLimit, "must be 0 to 177 degrees");
    joint.checkedFloat("swing2Limit", &CharacterJoint::swing2Limit, &CharacterJoint::setSwing2Limit,
                        jointLimit, "must be 0 to 177 degrees");
    joint.checkedFloat("twistLimit", &CharacterJoint::twistLimit, &CharacterJoint::setTwistLimit,
                        jointLimit, "must be 0 to 177 degrees");
    // With low -120 and high 0, buildJoints turns the frame to the middle, -60, and allows 60
    // degrees either way. The widest range, -177 to 177, gives a half width of 177, the same
    // ceiling jointLimit sets.
    joint.checkedFloat("lowTwistLimit", &CharacterJoint::lowTwistLimit, &CharacterJoint::setLowTwistLimit, twistEnd,
                       "must be -177 to 177 degrees");
    joint.checkedFloat("highTwistLimit", &CharacterJoint::highTwistLimit, &CharacterJoint::setHighTwistLimit,
                       twistEnd, "must be -177 to 177 degrees");
}

}  // namespace engine::detail
