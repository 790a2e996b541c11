// The physics world's public face: it forwards to the private state
// (physics_world_impl.h, which also says where each part lives), keeps the
// layer matrix and hashes the simulated state.

#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

// Passes calls from game code and components on to Impl, and holds the lookup, placement and
// pair-filter helpers that the step relies on. Change notices only mark records and set flags
// here; the rebuilding waits for a later pass, so several changes to one collider cost no more
// than one. A layer change likewise sets matrixDirty, which step() acts on. stateHash() reads
// Bullet's bodies, not the transforms.
btTransform colliderWorldTransform(const Collider& collider) {
    const Transform& t = collider.transform();
    Quaternion rotation = t.rotation();
    // The centre is in the object's local space, so it is scaled first and then rotated. Centre
    // (0, 1, 0) with scale (1, 2, 1), turned 90 degrees about z, gives the offset (-2, 0, 0).
    Vector3 offset = rotation * Vector3::scale(collider.center(), t.lossyScale());
    return btTransform(bt(rotation), bt(t.position() + offset));
}

btTransform objectWorldTransform(const Transform& t) { return btTransform(bt(t.rotation()), bt(t.position())); }

// Finds the collider behind a contact. An object made for one collider names it directly, and a
// body with a single plain shape ignores the index. For a compound the child index is used as the
// position in `solids`, so both must keep the same order. An index outside that range gives null,
// which addTouch() drops.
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

// Decides whether Bullet may form a pair at all. Colliders of one body never meet, and layers
// apply to triggers as well as solids. A trigger pairs with any kind of object, even a static one,
// while two solids need at least one dynamic side.
bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* a = infoOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    auto* b = infoOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    if (a->owner && a->owner == b->owner) return false;
    // Bodies held together by a joint that keeps them apart never pair.
    auto* objectA = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* objectB = static_cast<btCollisionObject*>(p1->m_clientObject);
    // Asked both ways, since an object may be told to ignore another without the reverse being
    // set.
    if (!objectA->checkCollideWith(objectB) || !objectB->checkCollideWith(objectA)) return false;
    // One row is enough because ignoreLayerCollision() always changes both halves of the matrix
    // together.
    if (!(m_matrix[a->layer] & (1u << b->layer))) return false;
    if (a->trigger || b->trigger) return true;
    return a->kind == ObjectInfo::Dynamic || b->kind == ObjectInfo::Dynamic;
}

namespace {

// FNV-1a: each byte is mixed in by XOR and then multiplied. Passing the last result back in as
// `hash` chains several blocks, so their order changes the outcome.
std::uint64_t fnv(std::uint64_t hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

}  // namespace

PhysicsWorld::Impl::Impl() {
    // Every bit set means that all layers meet until told otherwise.
    std::fill(std::begin(matrix), std::end(matrix), 0xFFFFFFFFu);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Static colliders move rarely; their bounds are refreshed when they do.
    world.setForceUpdateAllAabbs(false);
}

// Constraints go first because they refer to the bodies, then bodies and objects leave Bullet's
// world while they still exist. Clearing m_record at the end keeps components that outlive this
// world from pointing at freed records.
PhysicsWorld::Impl::~Impl() {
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
    // Bullet's setGravity() also overwrites the gravity of the bodies in its world, so those with
    // gravity turned off must be set back to zero afterwards.
    for (auto& body : m_impl->bodies)
        if (body->rigid && body->body && !body->body->useGravity()) body->rigid->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::error("ignoreLayerCollision: layers are 0 to 31, got " + std::to_string(a) + " and " + std::to_string(b));
        return;
    }
    std::uint32_t* matrix = m_impl->matrix;
    // A cleared bit means ignored. Asking for what already holds returns early and spares the next
    // step from adding everything again.
    bool was = !(matrix[a] & (1u << b));
    if (was == ignore) return;
    if (ignore) {
        // Both rows change to keep the matrix symmetric: for layers 3 and 5, bit 5 of row 3 and
        // bit 3 of row 5.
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
    // Written as !(seconds > 0) so that NaN is refused along with zero and negative times. A
    // refused step does not raise stepCount().
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    m_impl->step(seconds);
}

std::uint64_t PhysicsWorld::stepCount() const { return m_impl->steps; }

std::uint64_t PhysicsWorld::stateHash() const {
    std::vector<const BodyRecord*> ordered;
    for (const auto& body : m_impl->bodies)
        if (body->rigid) ordered.push_back(body.get());
    // Sorting by sequence makes the hash independent of the order in which the records are stored.
    std::sort(ordered.begin(), ordered.end(), [](auto* x, auto* y) { return x->sequence < y->sequence; });
    std::uint64_t hash = 1469598103934665603ull;
    for (const BodyRecord* body : ordered) {
        const btTransform& t = body->rigid->getWorldTransform();
        // The raw bytes are hashed, so the smallest rounding difference changes the result, and
        // 0.0 and -0.0 count as different.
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

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() { return m_impl->world; }

std::uint64_t PhysicsWorld::structurePassCount() const { return m_impl->structurePasses; }

std::uint64_t PhysicsWorld::staticVersion() const { return m_impl->staticVersion; }

void PhysicsWorld::colliderJoined(Collider& collider) { m_impl->joinCollider(collider); }
void PhysicsWorld::colliderLeft(Collider& collider) { m_impl->leaveCollider(collider); }
// Without a record the collider is not in this world, so there is nothing to mark.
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
        // Joints are flagged too, since rebuilding a body affects the constraints that hold it.
        m_impl->jointsDirty = true;
    }
}
void PhysicsWorld::jointJoined(CharacterJoint& joint) { m_impl->joinJoint(joint); }
void PhysicsWorld::jointLeft(CharacterJoint& joint) { m_impl->leaveJoint(joint); }
void PhysicsWorld::jointChanged(CharacterJoint& joint, bool framesToo) {
    // Cleared even when the joint has no record, so that frames worked out earlier are not taken
    // as valid if it joins later.
    if (framesToo) joint.m_framesKnown = false;
    if (joint.m_record) {
        joint.m_record->dirty = true;
        m_impl->checkJoint(*joint.m_record);
        m_impl->structureDirty = true;
        m_impl->jointsDirty = true;
    }
}

}  // namespace engine
