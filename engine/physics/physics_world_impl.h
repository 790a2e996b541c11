#pragma once
// Inside the physics world: the records that tie our components to Bullet's
// objects, and the world's private state. Included only by engine/physics
// sources; Bullet stays out of every public header.
//
// Where each part lives:
//   physics_world.cpp    the public forwarding, layers, the state hash
//   physics_bodies.cpp   records joining and leaving, the structure pass (static
//                        objects, bodies), placing moved objects before a step or query
//   physics_shapes.cpp   Bullet shapes from colliders
//   physics_joints.cpp   joints: frames, who holds whom, constraints
//   physics_step.cpp     the step: inputs, write-back, contact gathering, events
//   physics_queries.cpp  rays, sweeps and overlaps

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/transform_watch.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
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

/// What every record keeps of its component. The record outlives the
/// component's stay: `leaving` marks it for the next structure pass.
template <class C>
struct Record {
    Ref<C> ref;
    std::uint64_t sequence = 0;  // the component's, for a stable order
    std::uint64_t joined = 0;    // the order of joining, the order of the record lists
    bool leaving = false;
    bool dirty = true;  // rebuilt at the next structure pass
};

/// A record's watch on its component's transform: what placing walks.
struct PlacedWatch : TransformWatch {
    ColliderRecord* collider = nullptr;  // exactly one of the two is set
    BodyRecord* body = nullptr;
};

struct ColliderRecord : Record<Collider> {
    PlacedWatch watch;
    Collider* collider = nullptr;  // nulled as soon as the collider stops being live
    BodyRecord* owner = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> triangles;
    std::unique_ptr<btCollisionObject> object;  // static colliders and triggers only
    std::uint64_t version = 0;                  // transform version at the last placement
    Vector3 scale{1, 1, 1};                     // the lossy scale the shape was built for
    int layer = 0;
    ObjectInfo info;
};

struct BodyRecord : Record<Rigidbody> {
    PlacedWatch watch;
    bool placing = false;  // listed to be placed in this pass
    Rigidbody* body = nullptr;  // nulled as soon as the body stops being live
    std::unique_ptr<btRigidBody> rigid;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<ColliderRecord*> solids;  // compound children, by child index
    std::vector<std::uint64_t> solidVersions;
    bool usesCompound = false;
    // The layers of the compound's children: a query whose mask takes none of
    // them passes the compound by without trying each child.
    std::uint32_t solidLayers = 0;
    // A body whose one collider sits off its object's origin is centred on the
    // collider (no compound): Bullet's frame is the object's shifted by `shift`.
    bool shifted = false;
    btTransform shift = btTransform::getIdentity();
    btTransform unshift = btTransform::getIdentity();
    std::uint64_t version = 0;
    int layer = 0;
    Vector3 preStepVelocity;
    ObjectInfo info;
    // Joints resolved onto this body (either side), and how many of them hold a
    // dynamic partner: a kinematic body with any is kept in Bullet's world.
    std::vector<JointRecord*> linked;
    int pins = 0;
};

struct JointRecord : Record<CharacterJoint> {
    CharacterJoint* joint = nullptr;  // nulled as soon as the joint stops being live
    BodyRecord* own = nullptr;        // as resolved at the last structure pass
    BodyRecord* other = nullptr;
    std::unique_ptr<btConeTwistConstraint> constraint;
    BodyRecord* heldA = nullptr;  // the records the constraint was built on
    BodyRecord* heldB = nullptr;
    bool pinsOwn = false;  // what this joint adds to its bodies' pins
    bool pinsOther = false;
    bool queued = false;      // in this pass's list of joints to look at
    bool unresolved = false;  // live but missing a body: looked at again when bodies join
};

// ---- conversions and the marks Bullet objects carry

inline btVector3 bt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 ours(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion ours(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline Vector3 absolute(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
inline bool sameScale(Vector3 a, Vector3 b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

/// The collider's placement in the world, scale left out (it is baked into the shape).
btTransform colliderWorldTransform(const Collider& collider);
btTransform objectWorldTransform(const Transform& t);

inline ObjectInfo* infoOf(const btCollisionObject* object) {
    return object ? static_cast<ObjectInfo*>(object->getUserPointer()) : nullptr;
}

// What filters need, packed into the Bullet object itself so a query that
// passes by an object does not have to fetch its record.
constexpr int kStamped = 1 << 9, kCompound = 1 << 8, kTrigger = 1 << 5;
inline void stamp(btCollisionObject& object, const ObjectInfo& info, bool compound) {
    object.setUserIndex(kStamped | info.layer | (info.trigger ? kTrigger : 0) | (static_cast<int>(info.kind) << 6) |
                        (compound ? kCompound : 0));
}
inline int stampOf(const btCollisionObject* object) { return object ? object->getUserIndex() : 0; }

/// The collider behind a Bullet object and, for compounds, its child index.
ColliderRecord* colliderAt(const btCollisionObject* object, int childIndex);

/// Decides which pairs of Bullet objects the broadphase keeps.
class LayerFilter : public btOverlapFilterCallback {
public:
    explicit LayerFilter(const std::uint32_t* matrix) : m_matrix(matrix) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

private:
    const std::uint32_t* m_matrix;
};

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::uint32_t matrix[32];
    LayerFilter filter{matrix};
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    // Declared before the records: they stop watching before it goes.
    MovedTransforms moved;
    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<std::unique_ptr<JointRecord>> joints;
    bool jointsDirty = false;
    // A structure pass looks only at the joints that may have changed: those
    // joined, left or changed, those on an object whose body changed, those
    // held by a body that changes, and (once some body joined) those missing one.
    std::vector<JointRecord*> jointsToCheck;
    std::vector<JointRecord*> unresolvedJoints;
    bool bodyJoined = false;
    std::unordered_map<const GameObject*, BodyRecord*> bodyOn;  // the first live body on each object
    // Who owns a collider changes only when bodyOn or some parent does: a
    // structure pass looks owners up again only then (and for changed colliders).
    std::uint64_t bodyOnChanges = 0;
    std::uint64_t ownersLookedUpAt = ~std::uint64_t{0};
    std::uint64_t parentsLookedUpAt = ~std::uint64_t{0};
    bool structureDirty = false;
    bool matrixDirty = false;
    std::uint64_t steps = 0;
    std::uint64_t structurePasses = 0;
    std::uint64_t joins = 0;
    std::uint64_t staticVersion = 1;
    float lastStep = 0.02f;
    std::uint64_t seenLayerChanges = ~std::uint64_t{0};
    // The bodies in Bullet's world, in join order, listed at each structure pass:
    // only they take inputs and write back (the rest are kinematic and still).
    std::vector<BodyRecord*> simulated;
    // Scratch of each placing pass, kept for its capacity.
    std::vector<BodyRecord*> placingBodies;
    std::vector<ColliderRecord*> placingObjects;

    struct Touch {
        std::uint64_t sa, sb;  // the two sequences, lower first
        ColliderRecord* a;     // the one created first
        ColliderRecord* b;
        bool trigger;
        btVector3 point;
        btVector3 normalOnB;  // from b towards a
        float depth;
    };
    std::vector<Touch> touching;  // sorted by (a, b) sequences
    // The last fresh test of each trigger pair, with where both sides stood: a
    // pair neither side of which has moved since would find the same again
    // (a hazard lying on the road, a walker standing in it). Compounds, whose
    // children move inside them, are always tested afresh; a structure pass
    // forgets them all.
    struct FreshPair {
        const btCollisionObject* a;
        const btCollisionObject* b;
        btTransform placedA, placedB;
        std::vector<Touch> touches;
        std::ptrdiff_t takenAs = -1;  // its place in this step's list, once used
    };
    std::vector<FreshPair> freshPairs;  // sorted by (a, b)

    Impl();
    ~Impl();

    // ---- records (physics_bodies.cpp, joints in physics_joints.cpp)

    /// A new record for a component that joined; the structure pass builds it.
    template <class R, class C>
    void adopt(std::vector<std::unique_ptr<R>>& list, C& component, C* R::*live) {
        auto record = std::make_unique<R>();
        record->ref = Ref<C>(component);
        (*record).*live = &component;
        record->sequence = component.sequence();
        record->joined = ++joins;
        component.m_record = record.get();
        list.push_back(std::move(record));
        structureDirty = true;
    }
    /// The record of a component that left, marked to go at the next structure pass.
    template <class R, class C>
    R* release(C& component, C* R::*live) {
        R* record = component.m_record;
        if (!record) return nullptr;
        record->leaving = true;
        (*record).*live = nullptr;
        component.m_record = nullptr;
        structureDirty = true;
        return record;
    }
    void joinCollider(Collider& collider);
    void leaveCollider(Collider& collider);
    void joinBody(Rigidbody& rigidbody);
    void leaveBody(Rigidbody& rigidbody);
    void joinJoint(CharacterJoint& joint);
    void leaveJoint(CharacterJoint& joint);
    BodyRecord* ownerOf(const Collider& collider) const;

    // ---- structure (physics_bodies.cpp)

    /// Bodies asleep on a static collider that moves or goes must notice.
    void wakeAround(const btCollisionObject& object);
    void removeObject(ColliderRecord& record);
    void removeBodyFromWorld(BodyRecord& body);
    void dropTouches(const ColliderRecord* record);
    /// Builds the own Bullet object of a static collider or a trigger.
    void buildObject(ColliderRecord& record);
    /// Where Bullet's body stands for an object standing at `t`.
    static btTransform placementOf(const BodyRecord& body, const Transform& t);
    /// Where the object stands for Bullet's body standing at `placed`.
    static btTransform objectOf(const BodyRecord& body, const btTransform& placed);
    void buildBody(BodyRecord& body);
    void applyStructure();
    void readdAll();

    // ---- placement (physics_bodies.cpp)

    void placeMoved();
    /// From the moved list: the bodies in Bullet's world whose object or solid
    /// colliders moved, and the colliders with objects of their own that moved
    /// (with `ownedOnly`, only those on bodies), each in join order.
    void listMoved(bool ownedOnly);
    void placeBody(BodyRecord& body);
    void placeObject(ColliderRecord& record, bool wake);
    /// Triggers on bodies follow them right after the step, so the touching
    /// test of that step sees where the step left them.
    void placeBodyTriggers();
    /// Queries between steps: a full pass only when a transform or the structure changed since the last one.
    void sync();

    // ---- shapes (physics_shapes.cpp)

    std::unique_ptr<btCollisionShape> buildShape(ColliderRecord& record, bool dynamicOwner);

    // ---- joints (physics_joints.cpp)

    /// Where the joint sits in each body's frame, from the two objects as they stand now.
    static void takeFrames(CharacterJoint& joint);
    void dropConstraint(JointRecord& joint);
    /// Before bodies are rebuilt: who holds whom, which kinematic bodies must stay
    /// in Bullet's world to hold a dynamic partner, and which constraints must let go.
    void prepareJoints();
    /// Puts a joint on this pass's list (once).
    void checkJoint(JointRecord& joint);
    /// Every joint on the object: its body there changed.
    void checkJointsOn(const GameObject& object);
    /// Who holds whom for one joint, from the bodies as they are now.
    void resolveJoint(JointRecord& joint, std::vector<BodyRecord*>& repinned);
    /// After bodies are rebuilt: every joint between two simulated bodies, one of them dynamic, holds.
    void buildJoints();

    // ---- the step, contacts and events (physics_step.cpp)

    void applyInputs();
    void writeBack();
    void step(float seconds);
    std::vector<Touch> gatherTouches();
    static void addTouch(std::vector<Touch>& now, ColliderRecord* a, ColliderRecord* b, const btManifoldPoint& p);

    struct Event {
        bool enter;
        bool trigger;
        Ref<Collider> a, b;
        Ref<Rigidbody> bodyA, bodyB;
        Vector3 point, normalOnB, velocityA, velocityB;
    };
    static bool before(const Touch& x, const Touch& y);
    Event makeEvent(const Touch& t, bool enter) const;
    void dispatch(std::vector<Touch> now);
    static void tell(const Event& e, bool sideA);
    static void deliver(const Event& e);

    // ---- queries (physics_queries.cpp)

    static RaycastHit toHit(ColliderRecord* record, Vector3 point, Vector3 normal, float distance);
    static bool usableRay(Vector3 origin, Vector3 direction, float maxDistance);
    std::vector<RaycastHit> ray(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t mask,
                                bool includeTriggers, bool all);
};

}  // namespace engine
