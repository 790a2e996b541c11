// One step: inputs in, Bullet's step, results back to the transforms, then
// the contacts gathered and the enter and exit events sent, in a fixed order.

#include <algorithm>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

// Carries requests from game code into Bullet and brings placements and contact events back out.
// step() feeds in queued velocities and forces, advances the world once and writes the transforms
// before contacts are read, so callbacks see this step's positions. gatherTouches() boils the
// manifolds down to one Touch per collider pair, sorted by sequence. dispatch() merges that list
// with `touching`, the list from the step before, to find which pairs began and which ended, and
// this works only while both lists keep the same order. The events are complete before the first
// callback runs.
void PhysicsWorld::Impl::applyInputs() {
    for (BodyRecord* body : simulated) {
        Rigidbody& rb = *body->body;
        btRigidBody& rigid = *body->rigid;
        if (!rb.isKinematic()) {
            bool touched = false;
            // An assigned velocity goes in before the queued changes, so they add to it: set to 5
            // with a change of 2 gives 7. Both velocities are sent together; writeBack() keeps the
            // two fields current, so assigning one resends the other as the last step left it.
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
            // Bullet does not move a sleeping body, so new input has to wake it. Bodies without
            // input are left alone and may stay asleep.
            if (touched) rigid.activate(true);
        }
        // Cleared for kinematic bodies too, so pushes queued while a body is kinematic do not pile
        // up and fire when it turns dynamic.
        rb.m_force = rb.m_torque = rb.m_velocityChange = rb.m_angularVelocityChange = rb.m_torqueImpulse = {};
        // Taken before the solver changes it, for the relative velocity in collision events. After
        // the step, a ball that hit the floor would already show its stopped or bounced speed.
        // This step's forces and gravity are not in it yet.
        body->preStepVelocity = ours(rigid.getLinearVelocity());
    }
}

void PhysicsWorld::Impl::writeBack() {
    std::vector<std::pair<int, BodyRecord*>> nested;
    for (BodyRecord* body : simulated) {
        Rigidbody& rb = *body->body;
        btRigidBody& rigid = *body->rigid;
        rb.m_velocity = ours(rigid.getLinearVelocity());
        rb.m_angularVelocity = ours(rigid.getAngularVelocity());
        // Kinematic bodies follow their transforms, so nothing flows back. Sleeping bodies have
        // not moved, and skipping them leaves their transforms' versions unchanged.
        if (rb.isKinematic() || !rigid.isActive()) continue;
        Transform& t = rb.transform();
        if (t.parent()) {
            int depth = 0;
            // Every ancestor counts, with or without a body. Only the order matters: a parent's
            // depth is always smaller than its child's.
            for (Transform* p = t.parent(); p; p = p->parent()) ++depth;
            nested.emplace_back(depth, body);
            continue;
        }
        const btTransform placed = objectOf(*body, rigid.getWorldTransform());
        t.setLocalPositionAndRotation(ours(placed.getOrigin()), ours(placed.getRotation()));
        // Remembering the version after our own write keeps it from looking like a move by game
        // code at the next step.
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
    // Versions are read after the last nested write, so whatever the writes above did to them is
    // included.
    for (auto [depth, body] : nested) body->version = body->body->transform().version();
}

void PhysicsWorld::Impl::step(float seconds) {
    lastStep = seconds;
    // Bullet asks the layer filter when two bounds begin to overlap and then keeps the pair, so a
    // changed matrix would not reach pairs already formed.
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
    dispatch(gatherTouches());
}

namespace {

// Compares exactly, with no tolerance. gatherTouches() stores the current placement each step, so
// with a tolerance of 0.001 an object creeping 0.0005 a step would never be tested again.
bool samePlace(const btTransform& x, const btTransform& y) {
    const btMatrix3x3 &p = x.getBasis(), &q = y.getBasis();
    for (int i = 0; i < 3; ++i)
        if (p[i].x() != q[i].x() || p[i].y() != q[i].y() || p[i].z() != q[i].z()) return false;
    const btVector3 &o = x.getOrigin(), &u = y.getOrigin();
    return o.x() == u.x() && o.y() == u.y() && o.z() == u.z();
}

}  // namespace

// Solid pairs are read straight from the manifolds. Trigger pairs are put aside and then tested,
// or answered from freshPairs, which holds the last step's results sorted by the two object
// pointers. All touches end up in one list, sorted by sequence and cut to one entry per collider
// pair.
std::vector<PhysicsWorld::Impl::Touch> PhysicsWorld::Impl::gatherTouches() {
    std::vector<Touch> now;
    std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> triggerPairs;
    int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        int points = manifold->getNumContacts();
        // A manifold exists as soon as two bounds overlap; without points the shapes do not touch.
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
            // Distance is negative when shapes overlap, so the smallest is the deepest: -0.03
            // beats -0.01.
            for (int j = 1; j < points; ++j)
                if (manifold->getContactPoint(j).getDistance() < manifold->getContactPoint(deepest).getDistance())
                    deepest = j;
            const btManifoldPoint& p = manifold->getContactPoint(deepest);
            addTouch(now, colliderAt(manifold->getBody0(), -1), colliderAt(manifold->getBody1(), -1), p);
            continue;
        }
        // Points of one compound manifold may belong to different child colliders, so each is
        // added on its own and the sort at the end picks the deepest for each pair.
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = manifold->getContactPoint(j);
            addTouch(now, colliderAt(manifold->getBody0(), p.m_index0), colliderAt(manifold->getBody1(), p.m_index1),
                     p);
        }
    }
    // Turns each contact found by contactPairTest() into a Touch. It does not matter which object
    // Bullet passes first, since addTouch() puts the pair in sequence order.
    struct Fresh : btCollisionWorld::ContactResultCallback {
        Impl* self;
        std::vector<Touch>* out;
        const btCollisionObject* first;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                                 const btCollisionObjectWrapper* b, int, int indexB) override {
            // A positive distance is a gap. Triggers need real contact, while the solid branch
            // above takes manifold points at any distance.
            if (cp.getDistance() > 0) return 0;
            ColliderRecord* ra = colliderAt(a->getCollisionObject(), indexA);
            ColliderRecord* rb = colliderAt(b->getCollisionObject(), indexB);
            self->addTouch(*out, ra, rb, cp);
            return 0;
        }
    };
    // A pair can come twice (a compound's children have a manifold each); it
    // adds its touches each time, as a test each time would.
    auto key = [](const FreshPair& p) { return std::pair(p.a, p.b); };
    std::vector<FreshPair> tested;
    tested.reserve(triggerPairs.size());
    for (auto [a, b] : triggerPairs) {
        auto known = std::lower_bound(freshPairs.begin(), freshPairs.end(), std::pair(a, b),
                                      [&](const FreshPair& p, const auto& k) { return key(p) < k; });
        const bool listed = known != freshPairs.end() && known->a == a && known->b == b;
        // takenAs is the pair's index in `tested` once it has been handled in this step, so a
        // second manifold for the same pair reuses that answer.
        if (listed && known->takenAs >= 0) {
            const std::vector<Touch>& again = tested[static_cast<std::size_t>(known->takenAs)].touches;
            now.insert(now.end(), again.begin(), again.end());
            continue;
        }
        // An old answer holds only if neither object is marked compound and both stand exactly
        // where they stood. Its touches are copied without passing through addTouch(), so
        // freshPairs must hold no entry for a collider that has been freed or reshaped.
        const bool still = listed && !(stampOf(a) & kCompound) && !(stampOf(b) & kCompound) &&
                           samePlace(known->placedA, a->getWorldTransform()) &&
                           samePlace(known->placedB, b->getWorldTransform());
        // takenAs starts at -1, so when this list becomes freshPairs no pair counts as handled in
        // the next step.
        FreshPair entry{a, b, a->getWorldTransform(), b->getWorldTransform(), {}, -1};
        if (still) {
            entry.touches = known->touches;
        } else {
            Fresh fresh;
            fresh.self = this;
            fresh.out = &entry.touches;
            fresh.first = a;
            world.contactPairTest(const_cast<btCollisionObject*>(a), const_cast<btCollisionObject*>(b), fresh);
        }
        if (listed) known->takenAs = static_cast<std::ptrdiff_t>(tested.size());
        now.insert(now.end(), entry.touches.begin(), entry.touches.end());
        tested.push_back(std::move(entry));
    }
    // The binary search of the next step needs this order. Duplicates come from pairs that were
    // not listed last step, as takenAs can only mark listed ones.
    std::sort(tested.begin(), tested.end(), [&](const FreshPair& x, const FreshPair& y) { return key(x) < key(y); });
    auto twice = [&](const FreshPair& x, const FreshPair& y) { return key(x) == key(y); };
    tested.erase(std::unique(tested.begin(), tested.end(), twice), tested.end());
    freshPairs = std::move(tested);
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

// Stores the pair with the lower sequence first, the order that dispatch() and the telling of
// sides rely on. Sequences 7 and 3 are swapped to 3 and 7, and the normal is negated so that it
// still points from the second collider towards the first. Missing, identical or leaving colliders
// add nothing.
void PhysicsWorld::Impl::addTouch(std::vector<Touch>& now, ColliderRecord* a, ColliderRecord* b, const btManifoldPoint& p) {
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

// Must agree with the sort in gatherTouches(). When neither touch is before the other, they are
// the same pair.
bool PhysicsWorld::Impl::before(const Touch& x, const Touch& y) {
    if (x.sa != y.sa) return x.sa < y.sa;
    return x.sb < y.sb;
}

// Takes refs and values, not records, because a callback may destroy colliders while later events
// wait. A side without a body keeps zero velocity. For an exit, point and normal come from the
// last contact, but the velocities are this step's.
PhysicsWorld::Impl::Event PhysicsWorld::Impl::makeEvent(const Touch& t, bool enter) const {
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

// Walks both sorted lists side by side. With (1,2), (1,4) before and (1,4), (2,3) now, (1,2)
// becomes an exit, (1,4) sends nothing and (2,3) becomes an enter. Enters wait in their own list
// so that all exits go first.
void PhysicsWorld::Impl::dispatch(std::vector<Touch> now) {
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

// Describes the event from one side: the normal points towards the listener, and the relative
// velocity is the other side's minus its own. A listener falling at -5 onto something static gets
// +5. If either collider is already gone, nobody is told.
void PhysicsWorld::Impl::tell(const Event& e, bool sideA) {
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
    // Receivers are collected before any is called, since a callback may add or remove components
    // and upset a running loop over them.
    std::vector<Ref<Behaviour>> receivers;
    auto collect = [&](GameObject& object) {
        for (const auto& component : object.components())
            if (auto* behaviour = dynamic_cast<Behaviour*>(component.get())) receivers.emplace_back(behaviour);
    };
    collect(self->gameObject());
    if (ownBody && &ownBody->gameObject() != &self->gameObject()) collect(ownBody->gameObject());
    for (const Ref<Behaviour>& ref : receivers) {
        Behaviour* behaviour = ref.get();
        // Looked up again for each receiver, because the callback before may have destroyed the
        // other collider or stopped this behaviour.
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

void PhysicsWorld::Impl::deliver(const Event& e) {
    // Side A has the lower sequence. The second call looks the refs up afresh, so side B hears
    // nothing if A's callbacks destroyed either collider.
    tell(e, true);
    tell(e, false);
}

}  // namespace engine
