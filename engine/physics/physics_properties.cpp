// The physics and navigation components' fields in the property registry, so
// scenes, templates and the scenario driver reach them by name.

#include <cmath>
#include <string>

#include "engine/core/property_registry.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine::detail {

namespace {

/// A float field that refuses values outside its range with a reason instead of an error line.
template <class T>
void checkedFloat(ClassBuilder<T>& b, std::string name, float (T::*get)() const, void (T::*set)(float),
                  bool (*valid)(float), const char* reason) {
    const FieldType type = scalarType(ValueKind::Float);
    b.custom(
        std::move(name), type, [get](const T& c) { return Value(static_cast<double>((c.*get)())); },
        [set, valid, reason, type](T& c, const Value& in, std::string& error) {
            float v = 0;
            if (!fromValue<float>(type, in, v, error)) return false;
            if (!std::isfinite(v) || !valid(v)) {
                error = reason;
                return false;
            }
            (c.*set)(v);
            return true;
        });
}

bool positive(float v) { return v > 0; }
bool jointLimit(float v) { return v >= 0 && v <= 177; }
bool twistEnd(float v) { return v >= -177 && v <= 177; }
bool notNegative(float v) { return v >= 0; }

}  // namespace

void registerPhysicsClasses(PropertyRegistry& r) {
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
    auto rigidbody = r.add<Rigidbody>("Rigidbody", "Enableable");
    checkedFloat<Rigidbody>(rigidbody, "mass", &Rigidbody::mass, &Rigidbody::setMass, positive, "must be above 0");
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
    checkedFloat<CharacterJoint>(joint, "swing1Limit", &CharacterJoint::swing1Limit, &CharacterJoint::setSwing1Limit,
                                 jointLimit, "must be 0 to 177 degrees");
    checkedFloat<CharacterJoint>(joint, "swing2Limit", &CharacterJoint::swing2Limit, &CharacterJoint::setSwing2Limit,
                                 jointLimit, "must be 0 to 177 degrees");
    checkedFloat<CharacterJoint>(joint, "twistLimit", &CharacterJoint::twistLimit, &CharacterJoint::setTwistLimit,
                                 jointLimit, "must be 0 to 177 degrees");
    checkedFloat<CharacterJoint>(joint, "lowTwistLimit", &CharacterJoint::lowTwistLimit,
                                 &CharacterJoint::setLowTwistLimit, twistEnd, "must be -177 to 177 degrees");
    checkedFloat<CharacterJoint>(joint, "highTwistLimit", &CharacterJoint::highTwistLimit,
                                 &CharacterJoint::setHighTwistLimit, twistEnd, "must be -177 to 177 degrees");
    auto agent = r.add<NavMeshAgent>("NavMeshAgent", "Enableable");
    checkedFloat<NavMeshAgent>(agent, "speed", &NavMeshAgent::speed, &NavMeshAgent::setSpeed, notNegative,
                               "must be 0 or more");
    agent.property("stoppingDistance", &NavMeshAgent::stoppingDistance, &NavMeshAgent::setStoppingDistance)
        .property("isStopped", &NavMeshAgent::isStopped, &NavMeshAgent::setIsStopped)
        .property("updateRotation", &NavMeshAgent::updateRotation, &NavMeshAgent::setUpdateRotation);
}

}  // namespace engine::detail
