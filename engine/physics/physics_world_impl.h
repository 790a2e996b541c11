#pragma once
// Inside the physics world: the records that tie our components to Bullet's
// objects. Included only by engine/physics sources; Bullet stays out of every
// public header.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

/// What the filters and the event pass need to know about one Bullet object.
struct ObjectInfo {
    enum Kind { Static, Kinematic, Dynamic };
    Kind kind = Static;
    bool trigger = false;
    int layer = 0;
    BodyRecord* owner = nullptr;        // the body this object is, or follows
    ColliderRecord* collider = nullptr; // set for objects that hold one collider
};

struct ColliderRecord {
    Ref<Collider> ref;
    Collider* collider = nullptr;  // nulled as soon as the collider stops being live
    std::uint64_t sequence = 0;
    bool leaving = false;
    bool dirty = true;
    BodyRecord* owner = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> triangles;
    std::unique_ptr<btCollisionObject> object;  // static colliders and triggers only
    std::uint64_t version = 0;                  // transform version at the last placement
    Vector3 scale{1, 1, 1};                     // the lossy scale the shape was built for
    int layer = 0;
    ObjectInfo info;
};

struct BodyRecord {
    Ref<Rigidbody> ref;
    Rigidbody* body = nullptr;  // nulled as soon as the body stops being live
    std::uint64_t sequence = 0;
    bool leaving = false;
    bool dirty = true;
    std::unique_ptr<btRigidBody> rigid;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<ColliderRecord*> solids;  // compound children, by child index
    std::vector<std::uint64_t> solidVersions;
    bool usesCompound = false;
    // A body whose one collider sits off its object's origin is centred on the
    // collider (no compound): Bullet's frame is the object's shifted by `shift`.
    bool shifted = false;
    btTransform shift = btTransform::getIdentity();
    btTransform unshift = btTransform::getIdentity();
    std::uint64_t version = 0;
    int layer = 0;
    Vector3 preStepVelocity;
    ObjectInfo info;
    bool pinned = false;  // kinematic, holding a dynamic body by a joint: kept in Bullet's world
};

struct JointRecord {
    Ref<CharacterJoint> ref;
    CharacterJoint* joint = nullptr;  // nulled as soon as the joint stops being live
    std::uint64_t sequence = 0;
    bool leaving = false;
    bool dirty = true;
    BodyRecord* own = nullptr;  // as resolved at the last structure pass
    BodyRecord* other = nullptr;
    std::unique_ptr<btConeTwistConstraint> constraint;
    BodyRecord* heldA = nullptr;  // the records the constraint was built on
    BodyRecord* heldB = nullptr;
};

}  // namespace engine
