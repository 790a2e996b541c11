// [SECTION] index: conversions · filters · Impl (records, structure, placement,
// step, contacts and events, queries) · PhysicsWorld forwarding.

#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collision.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

namespace {

// [SECTION] conversions

btVector3 bt(Vector3 v) { return {v.x, v.y, v.z}; }
btQuaternion bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Vector3 ours(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quaternion ours(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

Vector3 absolute(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Far enough for every scene of the game, near enough for Bullet's float maths.
constexpr float kMaxQueryDistance = 1e5f;

bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// The collider's placement in the world, scale left out (it is baked into the shape).
btTransform colliderWorldTransform(const Collider& collider) {
    const Transform& t = collider.transform();
    Quaternion rotation = t.rotation();
    Vector3 offset = rotation * Vector3::scale(collider.center(), t.lossyScale());
    return btTransform(bt(rotation), bt(t.position() + offset));
}

btTransform objectWorldTransform(const Transform& t) { return btTransform(bt(t.rotation()), bt(t.position())); }

bool sameScale(Vector3 a, Vector3 b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

std::uint64_t fnv(std::uint64_t hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

ObjectInfo* infoOf(const btCollisionObject* object) {
    return object ? static_cast<ObjectInfo*>(object->getUserPointer()) : nullptr;
}

// What filters need, packed into the Bullet object itself so a query that
// passes by an object does not have to fetch its record.
constexpr int kStamped = 1 << 9, kCompound = 1 << 8, kTrigger = 1 << 5;
void stamp(btCollisionObject& object, const ObjectInfo& info, bool compound) {
    object.setUserIndex(kStamped | info.layer | (info.trigger ? kTrigger : 0) | (static_cast<int>(info.kind) << 6) |
                        (compound ? kCompound : 0));
}
int stampOf(const btCollisionObject* object) { return object ? object->getUserIndex() : 0; }

/// The collider behind a Bullet object and, for compounds, its child index.
ColliderRecord* colliderAt(const btCollisionObject* object, int childIndex) {
    ObjectInfo* info = infoOf(object);
    if (!info) return nullptr;
    if (info->collider) return info->collider;
    BodyRecord* body = info->owner;
    if (!body || body->solids.empty()) return nullptr;
    if (!body->usesCompound) return body->solids.front();
    if (childIndex < 0 || childIndex >= static_cast<int>(body->solids.size())) return nullptr;
    return body->solids[childIndex];
}

}  // namespace

// [SECTION] filters

/// Decides which pairs of Bullet objects the broadphase keeps.
class LayerFilter : public btOverlapFilterCallback {
public:
    explicit LayerFilter(const std::uint32_t* matrix) : m_matrix(matrix) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = infoOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        auto* b = infoOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return false;
        if (a->owner && a->owner == b->owner) return false;
        // Bodies held together by a joint that keeps them apart never pair.
        auto* objectA = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* objectB = static_cast<btCollisionObject*>(p1->m_clientObject);
        if (!objectA->checkCollideWith(objectB) || !objectB->checkCollideWith(objectA)) return false;
        if (!(m_matrix[a->layer] & (1u << b->layer))) return false;
        if (a->trigger || b->trigger) return true;
        return a->kind == ObjectInfo::Dynamic || b->kind == ObjectInfo::Dynamic;
    }

private:
    const std::uint32_t* m_matrix;
};

namespace {

/// Shared test of queries: layer mask, triggers, one object left out.
struct QueryFilter {
    std::uint32_t mask = 0xFFFFFFFFu;
    bool includeTriggers = false;
    bool staticOnly = false;
    const btCollisionObject* ignore = nullptr;

    bool accepts(const btCollisionObject* object) const {
        if (object == ignore) return false;
        int bits = stampOf(object);
        if (!(bits & kStamped)) return false;
        bool trigger = bits & kTrigger;
        if (trigger && !includeTriggers) return false;
        auto kind = static_cast<ObjectInfo::Kind>((bits >> 6) & 3);
        if (staticOnly && (trigger || kind == ObjectInfo::Dynamic)) return false;
        // A compound's children each have their own layer; they are checked one by one.
        if (!(bits & kCompound) && !(mask & (1u << (bits & 31)))) return false;
        return true;
    }
    /// Per collider, so each child of a compound answers for its own layer.
    bool accepts(const ColliderRecord* record) const {
        if (!record || record->leaving || !record->collider) return false;
        return (mask & (1u << record->layer)) != 0;
    }
};

struct RayHits : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    bool all = false;
    struct Hit {
        ColliderRecord* record;
        float fraction;
        btVector3 normal;
    };
    std::vector<Hit> hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.accepts(static_cast<btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* record = colliderAt(r.m_collisionObject, child);
        if (!filter.accepts(record)) return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace
                               ? r.m_hitNormalLocal
                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (all) {
            hits.push_back({record, r.m_hitFraction, normal});
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hits.assign(1, {record, r.m_hitFraction, normal});
        return r.m_hitFraction;
    }
};

struct SweepHit : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    btVector3 motion{0, 0, 0};
    bool skipSeparating = false;
    ColliderRecord* record = nullptr;
    btVector3 point{0, 0, 0}, normal{0, 1, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.accepts(static_cast<btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* hitRecord = colliderAt(r.m_hitCollisionObject, child);
        if (!filter.accepts(hitRecord)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A mover already touching a wall must still be free to leave it.
        if (skipSeparating && n.dot(motion) >= -1e-6f) return m_closestHitFraction;
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        record = hitRecord;
        point = r.m_hitPointLocal;
        normal = n;
        return r.m_hitFraction;
    }
};

struct OverlapHits : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* query = nullptr;
    bool stopAtFirst = false;
    std::vector<ColliderRecord*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        return object == query || filter.accepts(object);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override {
        if (cp.getDistance() > 0) return 0;
        bool aIsQuery = a->getCollisionObject() == query;
        const btCollisionObject* other = aIsQuery ? b->getCollisionObject() : a->getCollisionObject();
        ColliderRecord* record = colliderAt(other, aIsQuery ? indexB : indexA);
        if (filter.accepts(record) && std::find(found.begin(), found.end(), record) == found.end())
            found.push_back(record);
        return 0;
    }
};

}  // namespace

/// Rays through spheres and boxes are solved exactly here; Bullet's general
/// convex ray cast costs several times as much and rays are the shooter's daily bread.
struct FastRay : btBroadphaseRayCallback {
    btVector3 from, to;
    RayHits* hits = nullptr;

    FastRay(const btVector3& a, const btVector3& b, RayHits& out) : from(a), to(b), hits(&out) {
        btVector3 direction = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = direction.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!hits->needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& placed = object->getWorldTransform();
        btScalar fraction;
        btVector3 normal;
        bool solved = true;
        bool hit = false;
        if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            hit = sphere(placed.getOrigin(), static_cast<const btSphereShape*>(shape)->getRadius(), fraction, normal);
        } else if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            hit = box(placed, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), fraction, normal);
        } else {
            solved = false;
        }
        if (!solved) {
            btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
            btCollisionWorld::rayTestSingle(a, b, object, shape, placed, *hits);
            return true;
        }
        if (!hit || fraction > hits->m_closestHitFraction) return true;
        btCollisionWorld::LocalRayResult result(object, nullptr, normal, fraction);
        hits->addSingleResult(result, true);
        return true;
    }

    bool sphere(const btVector3& centre, btScalar radius, btScalar& fraction, btVector3& normal) const {
        btVector3 d = to - from, m = from - centre;
        btScalar a = d.dot(d), b = m.dot(d), c = m.dot(m) - radius * radius;
        if (c <= 0 || b > 0) return false;  // starts inside, or points away
        btScalar disc = b * b - a * c;
        if (disc < 0) return false;
        fraction = (-b - btSqrt(disc)) / a;
        if (fraction < 0 || fraction > 1) return false;
        normal = (m + d * fraction).normalized();
        return true;
    }

    bool box(const btTransform& placed, const btVector3& half, btScalar& fraction, btVector3& normal) const {
        btTransform inverse = placed.inverse();
        btVector3 o = inverse * from, d = inverse.getBasis() * (to - from);
        btScalar enter = 0, leave = 1;
        int axis = -1;
        btScalar sign = 0;
        for (int i = 0; i < 3; ++i) {
            if (btFabs(d[i]) < 1e-12f) {
                if (o[i] < -half[i] || o[i] > half[i]) return false;
                continue;
            }
            btScalar t1 = (-half[i] - o[i]) / d[i], t2 = (half[i] - o[i]) / d[i];
            btScalar s = -1;
            if (t1 > t2) {
                std::swap(t1, t2);
                s = 1;
            }
            if (t1 > enter) {
                enter = t1;
                axis = i;
                sign = s;
            }
            leave = std::min(leave, t2);
            if (enter > leave) return false;
        }
        if (axis < 0) return false;  // starts inside
        btVector3 local(0, 0, 0);
        local[axis] = sign;
        normal = placed.getBasis() * local;
        fraction = enter;
        return true;
    }
};

// [SECTION] Impl

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::uint32_t matrix[32];
    LayerFilter filter{matrix};
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<std::unique_ptr<JointRecord>> joints;
    bool jointsDirty = false;
    std::unordered_map<const GameObject*, BodyRecord*> bodyOn;  // the first live body on each object
    bool structureDirty = false;
    bool matrixDirty = false;
    std::uint64_t steps = 0;
    std::uint64_t staticVersion = 1;
    float lastStep = 0.02f;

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

    Impl() {
        std::fill(std::begin(matrix), std::end(matrix), 0xFFFFFFFFu);
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Static colliders move rarely; their bounds are refreshed when they do.
        world.setForceUpdateAllAabbs(false);
    }

    ~Impl() {
        for (auto& joint : joints) {
            if (joint->constraint) world.removeConstraint(joint->constraint.get());
            if (joint->joint) joint->joint->m_record = nullptr;
        }
        for (auto& body : bodies)
            if (body->rigid && body->rigid->isInWorld()) world.removeRigidBody(body->rigid.get());
        for (auto& record : colliders)
            if (record->object) world.removeCollisionObject(record->object.get());
        for (auto& body : bodies)
            if (body->body) body->body->m_record = nullptr;
        for (auto& record : colliders)
            if (record->collider) record->collider->m_record = nullptr;
    }

    // ---- records

    void joinCollider(Collider& collider) {
        auto record = std::make_unique<ColliderRecord>();
        record->ref = Ref<Collider>(collider);
        record->collider = &collider;
        record->sequence = collider.sequence();
        record->info.collider = record.get();
        collider.m_record = record.get();
        colliders.push_back(std::move(record));
        structureDirty = true;
    }

    void leaveCollider(Collider& collider) {
        if (ColliderRecord* record = collider.m_record) {
            record->leaving = true;
            record->collider = nullptr;
            collider.m_record = nullptr;
            structureDirty = true;
        }
    }

    void joinBody(Rigidbody& rigidbody) {
        auto record = std::make_unique<BodyRecord>();
        record->ref = Ref<Rigidbody>(rigidbody);
        record->body = &rigidbody;
        record->sequence = rigidbody.sequence();
        record->info.owner = record.get();
        rigidbody.m_record = record.get();
        bodyOn.try_emplace(&rigidbody.gameObject(), record.get());
        bodies.push_back(std::move(record));
        structureDirty = true;
        jointsDirty = true;
    }

    void leaveBody(Rigidbody& rigidbody) {
        if (BodyRecord* record = rigidbody.m_record) {
            record->leaving = true;
            record->body = nullptr;
            rigidbody.m_record = nullptr;
            structureDirty = true;
            jointsDirty = true;
            const GameObject* object = &rigidbody.gameObject();
            auto it = bodyOn.find(object);
            if (it != bodyOn.end() && it->second == record) {
                bodyOn.erase(it);
                for (const auto& component : object->components())
                    if (auto* other = dynamic_cast<Rigidbody*>(component.get()); other && other->m_record) {
                        bodyOn.emplace(object, other->m_record);
                        break;
                    }
            }
        }
    }

    void joinJoint(CharacterJoint& joint) {
        auto record = std::make_unique<JointRecord>();
        record->ref = Ref<CharacterJoint>(joint);
        record->joint = &joint;
        record->sequence = joint.sequence();
        joint.m_record = record.get();
        takeFrames(joint);
        joints.push_back(std::move(record));
        structureDirty = true;
        jointsDirty = true;
    }

    void leaveJoint(CharacterJoint& joint) {
        if (JointRecord* record = joint.m_record) {
            record->leaving = true;
            record->joint = nullptr;
            joint.m_record = nullptr;
            structureDirty = true;
            jointsDirty = true;
        }
    }

    /// Where the joint sits in each body's frame, from the two objects as they stand now.
    static void takeFrames(CharacterJoint& joint) {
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

    // ---- joints

    void dropConstraint(JointRecord& joint) {
        if (!joint.constraint) return;
        world.removeConstraint(joint.constraint.get());
        joint.constraint.reset();
        joint.heldA = joint.heldB = nullptr;
    }

    /// Before bodies are rebuilt: who holds whom, which kinematic bodies must stay
    /// in Bullet's world to hold a dynamic partner, and which constraints must let go.
    void prepareJoints() {
        bool anyBody = false;
        for (auto& body : bodies) anyBody |= body->leaving || body->dirty;
        if (jointsDirty || anyBody) {
            for (auto& body : bodies) body->pinned = false;
            for (auto& joint : joints) {
                joint->own = joint->other = nullptr;
                CharacterJoint* component = joint->joint;
                if (joint->leaving || !component) continue;
                auto it = bodyOn.find(&component->gameObject());
                Rigidbody* connected = component->m_connectedBody.get();
                if (it == bodyOn.end() || !connected || !connected->m_record || connected->m_record == it->second)
                    continue;
                joint->own = it->second;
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
    void buildJoints() {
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
            auto constraint = std::make_unique<btConeTwistConstraint>(*a.rigid, *b.rigid, frameA, frameB);
            constexpr float kRadians = 3.14159265358979f / 180;
            constraint->setLimit(component.m_swing1Limit * kRadians, component.m_swing2Limit * kRadians,
                                 component.m_twistLimit * kRadians, 1.0f, 0.6f);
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

    BodyRecord* ownerOf(const Collider& collider) const {
        if (bodyOn.empty()) return nullptr;
        for (Transform* t = &collider.transform(); t; t = t->parent()) {
            auto it = bodyOn.find(&t->gameObject());
            if (it != bodyOn.end()) return it->second;
        }
        return nullptr;
    }

    // ---- shapes

    std::unique_ptr<btCollisionShape> buildShape(ColliderRecord& record, bool dynamicOwner) {
        Collider& collider = *record.collider;
        Vector3 scale = absolute(collider.transform().lossyScale());
        record.scale = scale;
        record.triangles.reset();
        float widest = std::max({scale.x, scale.y, scale.z});
        if (auto* cc = dynamic_cast<CharacterController*>(&collider)) {
            float radius = cc->radius() * std::max(scale.x, scale.z);
            float height = std::max(cc->height() * scale.y, 2 * radius);
            return std::make_unique<btCapsuleShape>(radius, height - 2 * radius);
        }
        switch (collider.shape()) {
        case ColliderShape::Box: {
            Vector3 half = Vector3::scale(static_cast<BoxCollider&>(collider).size(), scale) * 0.5f;
            return std::make_unique<btBoxShape>(bt(half));
        }
        case ColliderShape::Sphere:
            return std::make_unique<btSphereShape>(static_cast<SphereCollider&>(collider).radius() * widest);
        case ColliderShape::Capsule: {
            auto& capsule = static_cast<CapsuleCollider&>(collider);
            int axis = capsule.direction();
            float along = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
            float across = axis == 0 ? std::max(scale.y, scale.z)
                                     : axis == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y);
            float radius = capsule.radius() * across;
            float height = std::max(capsule.height() * along, 2 * radius);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, height - 2 * radius);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, height - 2 * radius);
            return std::make_unique<btCapsuleShape>(radius, height - 2 * radius);
        }
        case ColliderShape::Mesh: {
            auto& meshCollider = static_cast<MeshCollider&>(collider);
            const auto& mesh = meshCollider.sharedMesh();
            if (!mesh || mesh->vertices.empty()) return nullptr;
            bool convex = meshCollider.convex();
            if (!convex && dynamicOwner) {
                Log::error("MeshCollider on \"" + collider.name() +
                           "\": a dynamic body cannot use triangles; using the convex hull");
                convex = true;
            }
            if (convex) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (Vector3 v : mesh->vertices) hull->addPoint(bt(Vector3::scale(v, scale)), false);
                hull->recalcLocalAabb();
                return hull;
            }
            if (mesh->indices.empty()) return nullptr;
            record.triangles = std::make_unique<btTriangleMesh>();
            for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
                record.triangles->addTriangle(bt(Vector3::scale(mesh->vertices[mesh->indices[i]], scale)),
                                              bt(Vector3::scale(mesh->vertices[mesh->indices[i + 1]], scale)),
                                              bt(Vector3::scale(mesh->vertices[mesh->indices[i + 2]], scale)));
            }
            return std::make_unique<btBvhTriangleMeshShape>(record.triangles.get(), true);
        }
        }
        return nullptr;
    }

    // ---- structure

    /// Bodies asleep on a static collider that moves or goes must notice.
    void wakeAround(const btCollisionObject& object) {
        struct Waker : btBroadphaseAabbCallback {
            bool process(const btBroadphaseProxy* proxy) override {
                auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
                ObjectInfo* info = infoOf(other);
                if (info && info->kind == ObjectInfo::Dynamic && !info->trigger) other->activate(true);
                return true;
            }
        } waker;
        btVector3 lo, hi;
        object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
        btVector3 margin(0.05f, 0.05f, 0.05f);
        broadphase.aabbTest(lo - margin, hi + margin, waker);
    }

    void removeObject(ColliderRecord& record) {
        if (record.object) {
            if (!record.info.trigger) wakeAround(*record.object);
            world.removeCollisionObject(record.object.get());
            record.object.reset();
            if (!record.info.trigger) ++staticVersion;
        }
    }

    void removeBodyFromWorld(BodyRecord& body) {
        if (body.rigid && body.rigid->isInWorld()) world.removeRigidBody(body.rigid.get());
        body.rigid.reset();
        body.compound.reset();
    }

    void dropTouches(const ColliderRecord* record) {
        std::erase_if(touching, [&](const Touch& t) { return t.a == record || t.b == record; });
    }

    /// Builds the own Bullet object of a static collider or a trigger.
    void buildObject(ColliderRecord& record) {
        Collider& collider = *record.collider;
        record.info.trigger = collider.isTrigger();
        record.info.layer = record.layer = collider.gameObject().layer();
        BodyRecord* owner = record.owner;
        record.info.owner = owner;
        record.info.kind = ObjectInfo::Static;
        if (owner && owner->body) record.info.kind = owner->body->isKinematic() ? ObjectInfo::Kinematic : ObjectInfo::Dynamic;
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(record.shape.get());
        object->setWorldTransform(colliderWorldTransform(collider));
        object->setUserPointer(&record.info);
        int flags = object->getCollisionFlags();
        if (record.info.trigger) {
            // Triggers follow their object and are always awake, so they meet
            // sleeping bodies and other static colliders too.
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT;
            object->setActivationState(DISABLE_DEACTIVATION);
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            // Asleep, so bodies resting on it can sleep too.
            object->setActivationState(ISLAND_SLEEPING);
            ++staticVersion;
        }
        object->setCollisionFlags(flags);
        stamp(*object, record.info, false);
        record.version = collider.transform().version();
        world.addCollisionObject(object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        record.object = std::move(object);
    }

    /// Where Bullet's body stands for an object standing at `t`.
    static btTransform placementOf(const BodyRecord& body, const Transform& t) {
        return body.shifted ? objectWorldTransform(t) * body.shift : objectWorldTransform(t);
    }
    /// Where the object stands for Bullet's body standing at `placed`.
    static btTransform objectOf(const BodyRecord& body, const btTransform& placed) {
        return body.shifted ? placed * body.unshift : placed;
    }

    void buildBody(BodyRecord& body) {
        Rigidbody& rigidbody = *body.body;
        removeBodyFromWorld(body);
        const Transform& t = rigidbody.transform();
        btCollisionShape* shape = nullptr;
        body.usesCompound = false;
        body.shifted = false;
        body.shift = body.unshift = btTransform::getIdentity();
        body.solidVersions.clear();
        if (body.solids.size() == 1 && &body.solids[0]->collider->gameObject() == &rigidbody.gameObject()) {
            // One collider on the body's own object: no compound, even when it sits off
            // the origin (a ragdoll bone's box); the body is centred on it instead.
            shape = body.solids[0]->shape.get();
            Vector3 centre = body.solids[0]->collider->center();
            if (centre != Vector3{}) {
                body.shifted = true;
                body.shift.setOrigin(bt(Vector3::scale(centre, t.lossyScale())));
                body.unshift = body.shift.inverse();
            }
        }
        btTransform bodyTransform = placementOf(body, t);
        if (!shape && !body.solids.empty()) {
            body.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(body.solids.size()));
            btTransform inverse = bodyTransform.inverse();
            for (ColliderRecord* solid : body.solids)
                body.compound->addChildShape(inverse * colliderWorldTransform(*solid->collider), solid->shape.get());
            shape = body.compound.get();
            body.usesCompound = true;
        } else if (!shape) {
            if (!body.empty) body.empty = std::make_unique<btEmptyShape>();
            shape = body.empty.get();
        }
        for (ColliderRecord* solid : body.solids) body.solidVersions.push_back(solid->collider->transform().version());

        bool kinematic = rigidbody.isKinematic();
        float mass = kinematic ? 0.0f : rigidbody.mass();
        btVector3 inertia(0, 0, 0);
        if (!kinematic) {
            if (body.solids.empty())
                inertia = btVector3(mass, mass, mass) * 0.4f * 0.25f;  // a small solid sphere of radius 0.5
            else
                shape->calculateLocalInertia(mass, inertia);
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = bodyTransform;
        info.m_linearDamping = std::clamp(rigidbody.drag() * lastStep, 0.0f, 1.0f);
        info.m_angularDamping = std::clamp(rigidbody.angularDrag() * lastStep, 0.0f, 1.0f);
        auto rigid = std::make_unique<btRigidBody>(info);
        // Our shapes are near-symmetric; the gyroscopic term costs more than it shows.
        rigid->setFlags(rigid->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        rigid->setUserPointer(&body.info);
        body.info.owner = &body;
        body.info.collider = nullptr;
        body.info.trigger = false;
        body.info.kind = kinematic ? ObjectInfo::Kinematic : ObjectInfo::Dynamic;
        body.info.layer = body.layer = rigidbody.gameObject().layer();
        stamp(*rigid, body.info, body.usesCompound);
        if (kinematic) {
            rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            rigid->setActivationState(DISABLE_DEACTIVATION);
        }
        if (!rigidbody.useGravity()) rigid->setFlags(rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        unsigned c = rigidbody.constraints();
        rigid->setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1,
                                         c & kFreezePositionZ ? 0 : 1));
        rigid->setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1,
                                          c & kFreezeRotationZ ? 0 : 1));
        // A kinematic body with no solid collider meets nothing (its triggers are objects of their
        // own): kept out of Bullet's world, so an animated rig's bones cost no broadphase work.
        if (!kinematic || !body.solids.empty() || body.pinned)
            world.addRigidBody(rigid.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        if (!rigidbody.useGravity()) rigid->setGravity(btVector3(0, 0, 0));
        if (!kinematic) {
            rigid->setLinearVelocity(bt(rigidbody.m_velocity));
            rigid->setAngularVelocity(bt(rigidbody.m_angularVelocity));
        } else {
            rigidbody.m_velocity = rigidbody.m_angularVelocity = Vector3{};
        }
        body.version = t.version();
        body.rigid = std::move(rigid);
        body.dirty = false;
    }

    void applyStructure() {
        structureDirty = false;
        // Work out who owns what first; shapes are freed only once no body uses them.
        for (auto& body : bodies) {
            if (!body->leaving) continue;
            for (auto& record : colliders)
                if (record->owner == body.get()) {
                    record->owner = nullptr;
                    record->dirty = true;
                }
        }
        for (auto& record : colliders) {
            if (record->leaving) {
                if (record->owner) record->owner->dirty = true;
                continue;
            }
            BodyRecord* owner = ownerOf(*record->collider);
            bool trigger = record->collider->isTrigger();
            if (owner != record->owner || trigger != record->info.trigger) {
                if (record->owner) record->owner->dirty = true;
                record->owner = owner;
                record->dirty = true;
            }
            if (record->dirty && owner) owner->dirty = true;
        }
        if (!joints.empty()) prepareJoints();
        for (auto& body : bodies)
            if (body->leaving || body->dirty) removeBodyFromWorld(*body);
        std::erase_if(bodies, [](const auto& body) { return body->leaving; });
        for (auto& record : colliders) {
            if (!record->leaving) continue;
            removeObject(*record);
            dropTouches(record.get());
        }
        std::erase_if(colliders, [](const auto& record) { return record->leaving; });

        for (auto& record : colliders) {
            if (!record->dirty) continue;
            record->dirty = false;
            removeObject(*record);
            BodyRecord* owner = record->owner;
            bool trigger = record->collider->isTrigger();
            bool dynamicOwner = owner && !owner->body->isKinematic();
            record->shape = buildShape(*record, dynamicOwner && !trigger);
            record->info.trigger = trigger;
            record->layer = record->collider->gameObject().layer();
            record->version = record->collider->transform().version();
            if (!record->shape) continue;
            if (trigger || !owner) buildObject(*record);
        }
        // One pass hands each dirty body its solid colliders, in join order.
        for (auto& body : bodies)
            if (body->dirty) body->solids.clear();
        for (auto& record : colliders)
            if (record->owner && record->owner->dirty && !record->info.trigger && record->shape)
                record->owner->solids.push_back(record.get());
        for (auto& body : bodies)
            if (body->dirty) buildBody(*body);
        for (auto& record : colliders)
            if (record->object && record->owner) {
                record->info.kind = record->owner->body->isKinematic() ? ObjectInfo::Kinematic : ObjectInfo::Dynamic;
                stamp(*record->object, record->info, false);
            }
        if (!joints.empty()) buildJoints();
    }

    void readdAll() {
        // The broadphase decides pairs only when objects are added; a new matrix needs a fresh start.
        for (auto& body : bodies)
            if (body->rigid && body->rigid->isInWorld()) body->dirty = true;
        for (auto& record : colliders)
            if (record->object) record->dirty = true;
        structureDirty = true;
    }

    // ---- placement

    void placeMoved() {
        // Layers change rarely; look for changed ones only after some object's layer was set.
        if (GameObject::layerChanges() != seenLayerChanges) {
            seenLayerChanges = GameObject::layerChanges();
            for (auto& record : colliders) {
                if (record->leaving || !record->collider) continue;
                int layer = record->collider->gameObject().layer();
                if (layer != record->layer) {
                    record->dirty = true;
                    if (record->owner) record->owner->dirty = true;
                    structureDirty = true;
                }
            }
            for (auto& body : bodies)
                if (body->body && body->body->gameObject().layer() != body->layer) {
                    body->dirty = true;
                    structureDirty = true;
                }
        }
        if (structureDirty) applyStructure();

        for (auto& body : bodies) {
            // Bodies out of Bullet's world (kinematic without colliders) take their place when they join.
            if (!body->rigid || !body->rigid->isInWorld()) continue;
            Rigidbody& rigidbody = *body->body;
            const Transform& t = rigidbody.transform();
            if (t.version() != body->version) {
                btTransform to = placementOf(*body, t);
                body->rigid->setWorldTransform(to);
                // A kinematic body's velocity comes from where it was at the last step.
                if (!rigidbody.isKinematic()) body->rigid->setInterpolationWorldTransform(to);
                body->rigid->activate(true);
                body->version = t.version();
                if (body->rigid->isInWorld()) world.updateSingleAabb(body->rigid.get());
            }
            if (body->usesCompound) {
                bool moved = false;
                for (std::size_t i = 0; i < body->solids.size(); ++i) {
                    const Collider& collider = *body->solids[i]->collider;
                    std::uint64_t version = collider.transform().version();
                    if (version == body->solidVersions[i]) continue;
                    body->solidVersions[i] = version;
                    btTransform local = body->rigid->getWorldTransform().inverse() * colliderWorldTransform(collider);
                    const btTransform& old = body->compound->getChildTransform(static_cast<int>(i));
                    if ((local.getOrigin() - old.getOrigin()).length2() > 1e-10f ||
                        (local.getRotation() - old.getRotation()).length2() > 1e-10f) {
                        body->compound->updateChildTransform(static_cast<int>(i), local, false);
                        moved = true;
                    }
                }
                if (moved) {
                    body->compound->recalculateLocalAabb();
                    if (body->rigid->isInWorld()) world.updateSingleAabb(body->rigid.get());
                }
            }
        }
        for (auto& record : colliders) {
            if (!record->object) continue;
            const Transform& t = record->collider->transform();
            if (t.version() == record->version) continue;
            record->version = t.version();
            if (!sameScale(absolute(t.lossyScale()), record->scale)) {
                record->dirty = true;
                structureDirty = true;
                continue;
            }
            if (!record->info.trigger) wakeAround(*record->object);
            record->object->setWorldTransform(colliderWorldTransform(*record->collider));
            world.updateSingleAabb(record->object.get());
            if (!record->info.trigger) wakeAround(*record->object);
        }
        if (structureDirty) applyStructure();
    }

    /// Triggers on bodies follow them right after the step, so the touching
    /// test of that step sees where the step left them.
    void placeBodyTriggers() {
        for (auto& record : colliders) {
            if (!record->object || !record->owner || !record->collider) continue;
            const Transform& t = record->collider->transform();
            if (t.version() == record->version) continue;
            record->version = t.version();
            if (!sameScale(absolute(t.lossyScale()), record->scale)) {
                record->dirty = true;
                structureDirty = true;
                continue;
            }
            record->object->setWorldTransform(colliderWorldTransform(*record->collider));
            world.updateSingleAabb(record->object.get());
        }
    }

    std::uint64_t seenTransforms = 0;
    std::uint64_t seenLayerChanges = ~std::uint64_t{0};

    /// Queries between steps: a full pass only when a transform or the structure changed since the last one.
    void sync() {
        if (!matrixDirty && !structureDirty && Transform::latestVersion() == seenTransforms) return;
        if (matrixDirty) {
            matrixDirty = false;
            readdAll();
        }
        placeMoved();
        seenTransforms = Transform::latestVersion();
    }

    // ---- step

    void applyInputs() {
        for (auto& body : bodies) {
            if (!body->rigid) continue;
            Rigidbody& rb = *body->body;
            btRigidBody& rigid = *body->rigid;
            if (!rb.isKinematic()) {
                bool touched = false;
                if (rb.m_velocitySet) {
                    rigid.setLinearVelocity(bt(rb.m_velocity));
                    rigid.setAngularVelocity(bt(rb.m_angularVelocity));
                    rb.m_velocitySet = false;
                    touched = true;
                }
                if (rb.m_velocityChange != Vector3{} || rb.m_angularVelocityChange != Vector3{}) {
                    rigid.setLinearVelocity(rigid.getLinearVelocity() + bt(rb.m_velocityChange));
                    rigid.setAngularVelocity(rigid.getAngularVelocity() + bt(rb.m_angularVelocityChange));
                    touched = true;
                }
                if (rb.m_force != Vector3{} || rb.m_torque != Vector3{}) {
                    rigid.applyCentralForce(bt(rb.m_force));
                    rigid.applyTorque(bt(rb.m_torque));
                    touched = true;
                }
                if (rb.m_torqueImpulse != Vector3{}) {
                    rigid.applyTorqueImpulse(bt(rb.m_torqueImpulse));
                    touched = true;
                }
                if (touched) rigid.activate(true);
            }
            rb.m_force = rb.m_torque = rb.m_velocityChange = rb.m_angularVelocityChange = rb.m_torqueImpulse = {};
            body->preStepVelocity = ours(rigid.getLinearVelocity());
        }
    }

    void writeBack() {
        std::vector<std::pair<int, BodyRecord*>> nested;
        for (auto& body : bodies) {
            if (!body->rigid) continue;
            Rigidbody& rb = *body->body;
            btRigidBody& rigid = *body->rigid;
            rb.m_velocity = ours(rigid.getLinearVelocity());
            rb.m_angularVelocity = ours(rigid.getAngularVelocity());
            if (rb.isKinematic() || !rigid.isActive()) continue;
            Transform& t = rb.transform();
            if (t.parent()) {
                int depth = 0;
                for (Transform* p = t.parent(); p; p = p->parent()) ++depth;
                nested.emplace_back(depth, body.get());
                continue;
            }
            const btTransform placed = objectOf(*body, rigid.getWorldTransform());
            t.setLocalPositionAndRotation(ours(placed.getOrigin()), ours(placed.getRotation()));
            body->version = t.version();
        }
        if (nested.empty()) return;
        // Bodies inside bodies (ragdoll bones): parents first, so a parent's
        // write does not drag a child off the place the step gave it.
        std::stable_sort(nested.begin(), nested.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (auto [depth, body] : nested) {
            Transform& t = body->body->transform();
            const btTransform placed = objectOf(*body, body->rigid->getWorldTransform());
            t.setPosition(ours(placed.getOrigin()));
            t.setRotation(ours(placed.getRotation()));
        }
        for (auto [depth, body] : nested) body->version = body->body->transform().version();
    }

    void step(float seconds) {
        lastStep = seconds;
        if (matrixDirty) {
            matrixDirty = false;
            readdAll();
        }
        placeMoved();
        applyInputs();
        // One fixed step, no substeps: the world's fixed step is the physics step.
        world.stepSimulation(seconds, 0, seconds);
        ++steps;
        writeBack();
        placeBodyTriggers();
        seenTransforms = Transform::latestVersion();
        dispatch(gatherTouches());
    }

    // ---- contacts and events

    std::vector<Touch> gatherTouches() {
        std::vector<Touch> now;
        std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> triggerPairs;
        int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
            int points = manifold->getNumContacts();
            if (points == 0) continue;
            ObjectInfo* infoA = infoOf(manifold->getBody0());
            ObjectInfo* infoB = infoOf(manifold->getBody1());
            if (!infoA || !infoB) continue;
            if (infoA->trigger || infoB->trigger) {
                // A manifold keeps old points of a shape that passed right
                // through a trigger; ask afresh whether they touch now.
                triggerPairs.emplace_back(manifold->getBody0(), manifold->getBody1());
                continue;
            }
            bool compound = (infoA->owner && infoA->owner->usesCompound) || (infoB->owner && infoB->owner->usesCompound);
            if (!compound) {
                // One collider on each side: the deepest point speaks for the pair.
                int deepest = 0;
                for (int j = 1; j < points; ++j)
                    if (manifold->getContactPoint(j).getDistance() < manifold->getContactPoint(deepest).getDistance())
                        deepest = j;
                const btManifoldPoint& p = manifold->getContactPoint(deepest);
                addTouch(now, colliderAt(manifold->getBody0(), -1), colliderAt(manifold->getBody1(), -1), p);
                continue;
            }
            for (int j = 0; j < points; ++j) {
                const btManifoldPoint& p = manifold->getContactPoint(j);
                addTouch(now, colliderAt(manifold->getBody0(), p.m_index0), colliderAt(manifold->getBody1(), p.m_index1),
                         p);
            }
        }
        struct Fresh : btCollisionWorld::ContactResultCallback {
            Impl* self;
            std::vector<Touch>* out;
            const btCollisionObject* first;
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                                     const btCollisionObjectWrapper* b, int, int indexB) override {
                if (cp.getDistance() > 0) return 0;
                ColliderRecord* ra = colliderAt(a->getCollisionObject(), indexA);
                ColliderRecord* rb = colliderAt(b->getCollisionObject(), indexB);
                self->addTouch(*out, ra, rb, cp);
                return 0;
            }
        };
        for (auto [a, b] : triggerPairs) {
            Fresh fresh;
            fresh.self = this;
            fresh.out = &now;
            fresh.first = a;
            world.contactPairTest(const_cast<btCollisionObject*>(a), const_cast<btCollisionObject*>(b), fresh);
        }
        // One entry per collider pair: the deepest point wins.
        std::sort(now.begin(), now.end(), [](const Touch& x, const Touch& y) {
            if (x.sa != y.sa) return x.sa < y.sa;
            if (x.sb != y.sb) return x.sb < y.sb;
            return x.depth < y.depth;
        });
        now.erase(std::unique(now.begin(), now.end(), [](const Touch& x, const Touch& y) { return x.a == y.a && x.b == y.b; }),
                  now.end());
        return now;
    }

    static void addTouch(std::vector<Touch>& now, ColliderRecord* a, ColliderRecord* b, const btManifoldPoint& p) {
        if (!a || !b || a == b || a->leaving || b->leaving) return;
        btVector3 normalOnB = p.m_normalWorldOnB;
        btVector3 point = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
        if (b->sequence < a->sequence) {
            std::swap(a, b);
            normalOnB = -normalOnB;
        }
        now.push_back(Touch{a->sequence, b->sequence, a, b, a->info.trigger || b->info.trigger, point, normalOnB,
                            p.getDistance()});
    }

    struct Event {
        bool enter;
        bool trigger;
        Ref<Collider> a, b;
        Ref<Rigidbody> bodyA, bodyB;
        Vector3 point, normalOnB, velocityA, velocityB;
    };

    static bool before(const Touch& x, const Touch& y) {
        if (x.sa != y.sa) return x.sa < y.sa;
        return x.sb < y.sb;
    }

    Event makeEvent(const Touch& t, bool enter) const {
        Event e{enter, t.trigger, t.a->ref, t.b->ref, {}, {}, ours(t.point), ours(t.normalOnB), {}, {}};
        if (t.a->owner && t.a->owner->body) {
            e.bodyA = t.a->owner->ref;
            e.velocityA = t.a->owner->preStepVelocity;
        }
        if (t.b->owner && t.b->owner->body) {
            e.bodyB = t.b->owner->ref;
            e.velocityB = t.b->owner->preStepVelocity;
        }
        return e;
    }

    void dispatch(std::vector<Touch> now) {
        std::vector<Event> events;
        std::size_t i = 0, j = 0;
        std::vector<Event> enters;
        while (i < touching.size() || j < now.size()) {
            if (j == now.size() || (i < touching.size() && before(touching[i], now[j]))) {
                events.push_back(makeEvent(touching[i++], false));
            } else if (i == touching.size() || before(now[j], touching[i])) {
                enters.push_back(makeEvent(now[j++], true));
            } else {
                // Still touching; an exit reports the last contact seen.
                ++i;
                ++j;
            }
        }
        touching = std::move(now);
        events.insert(events.end(), enters.begin(), enters.end());
        for (const Event& e : events) deliver(e);
    }

    static void tell(const Event& e, bool sideA) {
        Collider* self = (sideA ? e.a : e.b).get();
        Collider* other = (sideA ? e.b : e.a).get();
        if (!self || !other) return;
        Rigidbody* ownBody = (sideA ? e.bodyA : e.bodyB).get();
        Collision collision;
        if (!e.trigger) {
            collision.collider = other;
            collision.gameObject = &other->gameObject();
            collision.rigidbody = (sideA ? e.bodyB : e.bodyA).get();
            collision.point = e.point;
            collision.normal = sideA ? e.normalOnB : -e.normalOnB;
            collision.relativeVelocity = sideA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
        }
        std::vector<Ref<Behaviour>> receivers;
        auto collect = [&](GameObject& object) {
            for (const auto& component : object.components())
                if (auto* behaviour = dynamic_cast<Behaviour*>(component.get())) receivers.emplace_back(behaviour);
        };
        collect(self->gameObject());
        if (ownBody && &ownBody->gameObject() != &self->gameObject()) collect(ownBody->gameObject());
        for (const Ref<Behaviour>& ref : receivers) {
            Behaviour* behaviour = ref.get();
            Collider* otherNow = (sideA ? e.b : e.a).get();
            if (!behaviour || !behaviour->isLive() || !otherNow) continue;
            if (e.trigger) {
                if (e.enter)
                    behaviour->OnTriggerEnter(*otherNow);
                else
                    behaviour->OnTriggerExit(*otherNow);
            } else {
                if (e.enter)
                    behaviour->OnCollisionEnter(collision);
                else
                    behaviour->OnCollisionExit(collision);
            }
        }
    }

    static void deliver(const Event& e) {
        tell(e, true);
        tell(e, false);
    }

    // ---- queries

    static RaycastHit toHit(ColliderRecord* record, Vector3 point, Vector3 normal, float distance) {
        RaycastHit hit;
        hit.collider = record->collider;
        hit.rigidbody = record->owner ? record->owner->body : nullptr;
        hit.point = point;
        hit.normal = normal;
        hit.distance = distance;
        return hit;
    }

    static bool usableRay(Vector3 origin, Vector3 direction, float maxDistance) {
        return finite(origin) && finite(direction) && direction.sqrMagnitude() > 1e-12f && !std::isnan(maxDistance) &&
               maxDistance >= 0;
    }

    std::vector<RaycastHit> ray(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t mask,
                                bool includeTriggers, bool all) {
        std::vector<RaycastHit> out;
        if (!usableRay(origin, direction, maxDistance)) return out;
        sync();
        float length = std::min(maxDistance, kMaxQueryDistance);
        Vector3 unit = direction.normalized();
        btVector3 from = bt(origin), to = bt(origin + unit * length);
        RayHits hits;
        hits.filter.mask = mask;
        hits.filter.includeTriggers = includeTriggers;
        hits.all = all;
        FastRay fast(from, to, hits);
        broadphase.rayTest(from, to, fast);
        std::sort(hits.hits.begin(), hits.hits.end(), [](const RayHits::Hit& x, const RayHits::Hit& y) {
            if (x.fraction != y.fraction) return x.fraction < y.fraction;
            return x.record->sequence < y.record->sequence;
        });
        for (const auto& h : hits.hits) {
            bool seen = std::any_of(out.begin(), out.end(), [&](const RaycastHit& o) { return o.collider == h.record->collider; });
            if (seen) continue;
            float distance = h.fraction * length;
            out.push_back(toHit(h.record, origin + unit * distance, ours(h.normal.normalized()), distance));
        }
        return out;
    }
};

// [SECTION] PhysicsWorld forwarding

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) {}
PhysicsWorld::PhysicsWorld(World&) : PhysicsWorld() {}
PhysicsWorld::~PhysicsWorld() = default;

Vector3 PhysicsWorld::gravity() const { return ours(m_impl->world.getGravity()); }

void PhysicsWorld::setGravity(Vector3 gravity) {
    if (!finite(gravity)) {
        Log::error("Physics gravity must be finite");
        return;
    }
    m_impl->world.setGravity(bt(gravity));
    for (auto& body : m_impl->bodies)
        if (body->rigid && body->body && !body->body->useGravity()) body->rigid->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::error("ignoreLayerCollision: layers are 0 to 31, got " + std::to_string(a) + " and " + std::to_string(b));
        return;
    }
    std::uint32_t* matrix = m_impl->matrix;
    bool was = !(matrix[a] & (1u << b));
    if (was == ignore) return;
    if (ignore) {
        matrix[a] &= ~(1u << b);
        matrix[b] &= ~(1u << a);
    } else {
        matrix[a] |= 1u << b;
        matrix[b] |= 1u << a;
    }
    m_impl->matrixDirty = true;
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !(m_impl->matrix[a] & (1u << b));
}

void PhysicsWorld::fixedStep(float seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    m_impl->step(seconds);
}

std::uint64_t PhysicsWorld::stepCount() const { return m_impl->steps; }

void PhysicsWorld::syncPending() { m_impl->sync(); }

std::uint64_t PhysicsWorld::stateHash() const {
    std::vector<const BodyRecord*> ordered;
    for (const auto& body : m_impl->bodies)
        if (body->rigid) ordered.push_back(body.get());
    std::sort(ordered.begin(), ordered.end(), [](auto* x, auto* y) { return x->sequence < y->sequence; });
    std::uint64_t hash = 1469598103934665603ull;
    for (const BodyRecord* body : ordered) {
        const btTransform& t = body->rigid->getWorldTransform();
        float values[13] = {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(),
                            t.getRotation().x(), t.getRotation().y(), t.getRotation().z(), t.getRotation().w(),
                            body->rigid->getLinearVelocity().x(), body->rigid->getLinearVelocity().y(),
                            body->rigid->getLinearVelocity().z(), body->rigid->getAngularVelocity().x(),
                            body->rigid->getAngularVelocity().y(), body->rigid->getAngularVelocity().z()};
        hash = fnv(hash, values, sizeof values);
    }
    return hash;
}

int PhysicsWorld::simulatedObjectCount() const { return m_impl->world.getNumCollisionObjects(); }

int PhysicsWorld::simulatedJointCount() const { return m_impl->world.getNumConstraints(); }

bool PhysicsWorld::raycast(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t layerMask,
                           bool includeTriggers, RaycastHit& hit) {
    auto hits = m_impl->ray(origin, direction, maxDistance, layerMask, includeTriggers, false);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                 std::uint32_t layerMask, bool includeTriggers) {
    return m_impl->ray(origin, direction, maxDistance, layerMask, includeTriggers, true);
}

bool PhysicsWorld::sphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                              std::uint32_t layerMask, bool includeTriggers, RaycastHit& hit) {
    if (!Impl::usableRay(origin, direction, maxDistance) || !(radius > 0) || !std::isfinite(radius)) return false;
    m_impl->sync();
    float length = std::min(maxDistance, kMaxQueryDistance);
    Vector3 unit = direction.normalized();
    btSphereShape sphere(radius);
    SweepHit sweep;
    sweep.filter.mask = layerMask;
    sweep.filter.includeTriggers = includeTriggers;
    btTransform from(btQuaternion::getIdentity(), bt(origin));
    btTransform to(btQuaternion::getIdentity(), bt(origin + unit * length));
    m_impl->world.convexSweepTest(&sphere, from, to, sweep);
    if (!sweep.record) return false;
    float distance = sweep.m_closestHitFraction * length;
    hit = Impl::toHit(sweep.record, ours(sweep.point), ours(sweep.normal.normalized()), distance);
    return true;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vector3 center, float radius, std::uint32_t layerMask,
                                                   bool includeTriggers) {
    std::vector<Collider*> out;
    if (!finite(center) || !(radius > 0) || !std::isfinite(radius)) return out;
    m_impl->sync();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    OverlapHits hits;
    hits.query = &probe;
    hits.filter.mask = layerMask;
    hits.filter.includeTriggers = includeTriggers;
    m_impl->world.contactTest(&probe, hits);
    std::sort(hits.found.begin(), hits.found.end(), [](auto* x, auto* y) { return x->sequence < y->sequence; });
    for (ColliderRecord* record : hits.found) out.push_back(record->collider);
    return out;
}

bool PhysicsWorld::checkStaticBox(Vector3 center, Vector3 halfExtents, std::uint32_t layerMask) {
    if (!finite(center) || !finite(halfExtents)) return false;
    btBoxShape box(bt(absolute(halfExtents)));
    box.setMargin(0);
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    OverlapHits hits;
    hits.query = &probe;
    hits.filter.mask = layerMask;
    hits.filter.staticOnly = true;
    m_impl->world.contactTest(&probe, hits);
    return !hits.found.empty();
}

std::vector<PhysicsWorld::StaticSolid> PhysicsWorld::staticSolids() {
    m_impl->sync();
    std::vector<StaticSolid> out;
    for (const auto& record : m_impl->colliders) {
        if (!record->object || record->info.trigger || record->owner || !record->collider) continue;
        btVector3 lo, hi;
        record->shape->getAabb(record->object->getWorldTransform(), lo, hi);
        out.push_back({record->collider, {ours(lo), ours(hi)}});
    }
    std::sort(out.begin(), out.end(),
              [](const StaticSolid& x, const StaticSolid& y) { return x.collider->sequence() < y.collider->sequence(); });
    return out;
}

bool PhysicsWorld::boxTouches(const Collider& collider, Vector3 center, Vector3 halfExtents) {
    if (!collider.m_record || !collider.m_record->object || !finite(center) || !finite(halfExtents)) return false;
    btBoxShape box(bt(absolute(halfExtents)));
    box.setMargin(0);
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    struct Any : btCollisionWorld::ContactResultCallback {
        bool touched = false;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            if (cp.getDistance() <= 0) touched = true;
            return 0;
        }
    } any;
    m_impl->world.contactPairTest(&probe, collider.m_record->object.get(), any);
    return any.touched;
}

std::uint64_t PhysicsWorld::staticVersion() const { return m_impl->staticVersion; }

float PhysicsWorld::sweepCapsule(const Collider* self, Vector3 from, float radius, float height, Vector3 motion,
                                 std::uint32_t layerMask, Vector3& normal, Vector3& point) {
    if (!finite(from) || !finite(motion) || motion.sqrMagnitude() < 1e-14f) return 1;
    m_impl->sync();
    height = std::max(height, 2 * radius);
    btCapsuleShape capsule(radius, height - 2 * radius);
    SweepHit sweep;
    sweep.filter.mask = layerMask;
    sweep.filter.includeTriggers = false;
    sweep.filter.ignore = self && self->m_record ? self->m_record->object.get() : nullptr;
    sweep.motion = bt(motion);
    sweep.skipSeparating = true;
    btTransform a(btQuaternion::getIdentity(), bt(from));
    btTransform b(btQuaternion::getIdentity(), bt(from + motion));
    m_impl->world.convexSweepTest(&capsule, a, b, sweep);
    if (!sweep.record) return 1;
    normal = ours(sweep.normal.normalized());
    point = ours(sweep.point);
    return sweep.m_closestHitFraction;
}

void PhysicsWorld::colliderJoined(Collider& collider) { m_impl->joinCollider(collider); }
void PhysicsWorld::colliderLeft(Collider& collider) { m_impl->leaveCollider(collider); }
void PhysicsWorld::colliderChanged(Collider& collider) {
    if (collider.m_record) {
        collider.m_record->dirty = true;
        m_impl->structureDirty = true;
    }
}
void PhysicsWorld::rigidbodyJoined(Rigidbody& body) { m_impl->joinBody(body); }
void PhysicsWorld::rigidbodyLeft(Rigidbody& body) { m_impl->leaveBody(body); }
void PhysicsWorld::rigidbodyChanged(Rigidbody& body) {
    if (body.m_record) {
        body.m_record->dirty = true;
        m_impl->structureDirty = true;
        m_impl->jointsDirty = true;
    }
}
void PhysicsWorld::jointJoined(CharacterJoint& joint) { m_impl->joinJoint(joint); }
void PhysicsWorld::jointLeft(CharacterJoint& joint) { m_impl->leaveJoint(joint); }
void PhysicsWorld::jointChanged(CharacterJoint& joint, bool framesToo) {
    if (framesToo) joint.m_framesKnown = false;
    if (joint.m_record) {
        joint.m_record->dirty = true;
        m_impl->structureDirty = true;
        m_impl->jointsDirty = true;
    }
}

}  // namespace engine
