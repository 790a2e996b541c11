// Records joining and leaving, the structure pass that builds Bullet's
// objects and bodies from them, and placing what game code moved.

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

void PhysicsWorld::Impl::joinCollider(Collider& collider) {
    adopt(colliders, collider, &ColliderRecord::collider);
    ColliderRecord* record = collider.m_record;
    record->info.collider = record;
    record->watch.collider = record;
    record->watch.watch(collider.transform(), moved);
}

void PhysicsWorld::Impl::leaveCollider(Collider& collider) {
    if (ColliderRecord* record = release(collider, &ColliderRecord::collider)) record->watch.stop();
}

void PhysicsWorld::Impl::joinBody(Rigidbody& rigidbody) {
    adopt(bodies, rigidbody, &BodyRecord::body);
    BodyRecord* record = rigidbody.m_record;
    record->info.owner = record;
    record->watch.body = record;
    record->watch.watch(rigidbody.transform(), moved);
    if (bodyOn.try_emplace(&rigidbody.gameObject(), record).second) {
        ++bodyOnChanges;
        checkJointsOn(rigidbody.gameObject());
    }
    bodyJoined = true;
    jointsDirty = true;
}

void PhysicsWorld::Impl::leaveBody(Rigidbody& rigidbody) {
    if (BodyRecord* record = release(rigidbody, &BodyRecord::body)) {
        record->watch.stop();
        jointsDirty = true;
        const GameObject* object = &rigidbody.gameObject();
        auto it = bodyOn.find(object);
        if (it != bodyOn.end() && it->second == record) {
            ++bodyOnChanges;
            bodyOn.erase(it);
            for (const auto& component : object->components())
                if (auto* other = dynamic_cast<Rigidbody*>(component.get()); other && other->m_record) {
                    bodyOn.emplace(object, other->m_record);
                    break;
                }
            checkJointsOn(*object);
        }
    }
}

BodyRecord* PhysicsWorld::Impl::ownerOf(const Collider& collider) const {
    if (bodyOn.empty()) return nullptr;
    for (Transform* t = &collider.transform(); t; t = t->parent()) {
        auto it = bodyOn.find(&t->gameObject());
        if (it != bodyOn.end()) return it->second;
    }
    return nullptr;
}

/// Bodies asleep on a static collider that moves or goes must notice.
void PhysicsWorld::Impl::wakeAround(const btCollisionObject& object) {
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

void PhysicsWorld::Impl::removeObject(ColliderRecord& record) {
    if (record.object) {
        if (!record.info.trigger) wakeAround(*record.object);
        world.removeCollisionObject(record.object.get());
        record.object.reset();
        if (!record.info.trigger) ++staticVersion;
    }
}

void PhysicsWorld::Impl::removeBodyFromWorld(BodyRecord& body) {
    if (body.rigid && body.rigid->isInWorld()) world.removeRigidBody(body.rigid.get());
    body.rigid.reset();
    body.compound.reset();
}

void PhysicsWorld::Impl::dropTouches(const ColliderRecord* record) {
    std::erase_if(touching, [&](const Touch& t) { return t.a == record || t.b == record; });
}

/// Builds the own Bullet object of a static collider or a trigger.
void PhysicsWorld::Impl::buildObject(ColliderRecord& record) {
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
btTransform PhysicsWorld::Impl::placementOf(const BodyRecord& body, const Transform& t) {
    return body.shifted ? objectWorldTransform(t) * body.shift : objectWorldTransform(t);
}

/// Where the object stands for Bullet's body standing at `placed`.
btTransform PhysicsWorld::Impl::objectOf(const BodyRecord& body, const btTransform& placed) {
    return body.shifted ? placed * body.unshift : placed;
}

void PhysicsWorld::Impl::buildBody(BodyRecord& body) {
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
        // With a tree of its parts' bounds, a ray, a sweep or a neighbour tries only
        // the parts near it (a car's six, a ragdoll's bones) instead of each in turn.
        body.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(body.solids.size()));
        btTransform inverse = bodyTransform.inverse();
        for (ColliderRecord* solid : body.solids)
            body.compound->addChildShape(inverse * colliderWorldTransform(*solid->collider), solid->shape.get());
        shape = body.compound.get();
        body.usesCompound = true;
        body.solidLayers = 0;
        for (ColliderRecord* solid : body.solids) body.solidLayers |= 1u << solid->layer;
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
    if (!kinematic || !body.solids.empty() || body.pins > 0)
        world.addRigidBody(rigid.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (!rigidbody.useGravity()) rigid->setGravity(btVector3(0, 0, 0));
    if (!kinematic) {
        rigid->setLinearVelocity(bt(rigidbody.m_velocity));
        rigid->setAngularVelocity(bt(rigidbody.m_angularVelocity));
    } else {
        // A kinematic body takes no inputs; what a dynamic one had gathered goes
        // now, as the next step would drop it.
        rigidbody.m_velocity = rigidbody.m_angularVelocity = Vector3{};
        rigidbody.m_force = rigidbody.m_torque = rigidbody.m_velocityChange = rigidbody.m_angularVelocityChange =
            rigidbody.m_torqueImpulse = {};
        rigidbody.m_velocitySet = false;
    }
    body.version = t.version();
    body.rigid = std::move(rigid);
    body.dirty = false;
}

void PhysicsWorld::Impl::applyStructure() {
    structureDirty = false;
    ++structurePasses;
    freshPairs.clear();  // shapes may go and their addresses come back
    // Work out who owns what first; shapes are freed only once no body uses them.
    const bool ownersMayMove = ownersLookedUpAt != bodyOnChanges || parentsLookedUpAt != Transform::parentChanges();
    ownersLookedUpAt = bodyOnChanges;
    parentsLookedUpAt = Transform::parentChanges();
    for (auto& record : colliders) {
        if (record->owner && record->owner->leaving) {
            record->owner = nullptr;
            record->dirty = true;
        }
        if (record->leaving) {
            if (record->owner) record->owner->dirty = true;
            continue;
        }
        BodyRecord* owner = ownersMayMove || record->dirty ? ownerOf(*record->collider) : record->owner;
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
    simulated.clear();
    for (auto& body : bodies)
        if (body->rigid && body->rigid->isInWorld()) simulated.push_back(body.get());
}

void PhysicsWorld::Impl::readdAll() {
    // The broadphase decides pairs only when objects are added; a new matrix needs a fresh start.
    for (auto& body : bodies)
        if (body->rigid && body->rigid->isInWorld()) body->dirty = true;
    for (auto& record : colliders)
        if (record->object) record->dirty = true;
    structureDirty = true;
}

void PhysicsWorld::Impl::placeMoved() {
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

    listMoved(false);
    moved.clear();
    for (BodyRecord* body : placingBodies) placeBody(*body);
    for (ColliderRecord* record : placingObjects) placeObject(*record, true);
    if (structureDirty) applyStructure();
}

void PhysicsWorld::Impl::listMoved(bool ownedOnly) {
    placingBodies.clear();
    placingObjects.clear();
    for (TransformWatch* listed : moved.listed()) {
        if (!listed) continue;
        auto* watch = static_cast<PlacedWatch*>(listed);
        BodyRecord* body = watch->body;
        if (ColliderRecord* record = watch->collider) {
            if (record->leaving || !record->collider) continue;
            if (record->object) {
                if (!ownedOnly || record->owner) placingObjects.push_back(record);
                continue;
            }
            // A solid collider moves with its body's compound.
            body = record->owner;
        }
        if (ownedOnly || !body || body->placing || body->leaving || !body->body) continue;
        // Bodies out of Bullet's world (kinematic without colliders) take their place when they join.
        if (!body->rigid || !body->rigid->isInWorld()) continue;
        body->placing = true;
        placingBodies.push_back(body);
    }
    // Join order, as a walk over every record would place them.
    auto byJoining = [](const auto* x, const auto* y) { return x->joined < y->joined; };
    std::sort(placingBodies.begin(), placingBodies.end(), byJoining);
    std::sort(placingObjects.begin(), placingObjects.end(), byJoining);
    for (BodyRecord* body : placingBodies) body->placing = false;
}

void PhysicsWorld::Impl::placeBody(BodyRecord& body) {
    Rigidbody& rigidbody = *body.body;
    const Transform& t = rigidbody.transform();
    if (t.version() != body.version) {
        btTransform to = placementOf(body, t);
        body.rigid->setWorldTransform(to);
        // A kinematic body's velocity comes from where it was at the last step.
        if (!rigidbody.isKinematic()) body.rigid->setInterpolationWorldTransform(to);
        body.rigid->activate(true);
        body.version = t.version();
        world.updateSingleAabb(body.rigid.get());
    }
    if (!body.usesCompound) return;
    bool movedChild = false;
    for (std::size_t i = 0; i < body.solids.size(); ++i) {
        const Collider& collider = *body.solids[i]->collider;
        std::uint64_t version = collider.transform().version();
        if (version == body.solidVersions[i]) continue;
        body.solidVersions[i] = version;
        btTransform local = body.rigid->getWorldTransform().inverse() * colliderWorldTransform(collider);
        const btTransform& old = body.compound->getChildTransform(static_cast<int>(i));
        if ((local.getOrigin() - old.getOrigin()).length2() > 1e-10f ||
            (local.getRotation() - old.getRotation()).length2() > 1e-10f) {
            body.compound->updateChildTransform(static_cast<int>(i), local, false);
            movedChild = true;
        }
    }
    if (movedChild) {
        body.compound->recalculateLocalAabb();
        world.updateSingleAabb(body.rigid.get());
    }
}

void PhysicsWorld::Impl::placeObject(ColliderRecord& record, bool wake) {
    const Transform& t = record.collider->transform();
    if (t.version() == record.version) return;
    record.version = t.version();
    if (!sameScale(absolute(t.lossyScale()), record.scale)) {
        record.dirty = true;
        structureDirty = true;
        return;
    }
    wake = wake && !record.info.trigger;
    if (wake) wakeAround(*record.object);
    record.object->setWorldTransform(colliderWorldTransform(*record.collider));
    world.updateSingleAabb(record.object.get());
    if (wake) wakeAround(*record.object);
}

/// Triggers on bodies follow them right after the step, so the touching
/// test of that step sees where the step left them.
void PhysicsWorld::Impl::placeBodyTriggers() {
    // The list stays: what the step wrote back is looked at again (and found placed) before the next step.
    listMoved(true);
    for (ColliderRecord* record : placingObjects) placeObject(*record, false);
}

/// Queries between steps: a pass only when something moved or the structure changed since the last one.
void PhysicsWorld::Impl::sync() {
    if (!matrixDirty && !structureDirty && moved.empty() && GameObject::layerChanges() == seenLayerChanges) return;
    if (matrixDirty) {
        matrixDirty = false;
        readdAll();
    }
    placeMoved();
}

}  // namespace engine
