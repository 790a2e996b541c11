// Rays, sweeps and overlaps between steps: each brings moved objects into
// Bullet's world first (sync), then asks Bullet with our filters.

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world_impl.h"

namespace engine {

namespace {

// Far enough for every scene of the game, near enough for Bullet's float maths.
constexpr float kMaxQueryDistance = 1e5f;

/// A usable ray as the queries walk it: cut to the farthest distance asked of Bullet.
struct Segment {
    // The first three members serve to build hits in the engine's own vectors; from and to are the
    // same line as Bullet wants it.
    Vector3 origin, unit;
    float length;
    btVector3 from, to;

    // Members are initialised in the order they are declared, and the end point uses unit and
    // length, so those two must stay declared before it. An infinite maxDistance becomes 1e5 here.
    // The direction must have passed usableRay, since a zero one cannot be normalised.
    Segment(Vector3 start, Vector3 direction, float maxDistance)
        : origin(start), unit(direction.normalized()), length(std::min(maxDistance, kMaxQueryDistance)),
          from(bt(start)), to(bt(start + unit * length)) {}
    /// The hit at `fraction` of the way along.
    RaycastHit hit(ColliderRecord* record, btScalar fraction, const btVector3& normal) const;
};

/// Shared test of queries: layer mask, triggers, one object left out.
struct QueryFilter {
    // All 32 bits set: by default every layer is accepted.
    std::uint32_t mask = 0xFFFFFFFFu;
    bool includeTriggers = false;
    const btCollisionObject* ignore = nullptr;

    // A cheap test per object, made from its stamp before any shape is looked at. For a compound
    // it may say yes too often, which is why the hit itself is tested again through its
    // ColliderRecord.
    bool accepts(const btCollisionObject* object) const {
        if (object == ignore) return false;
        int bits = stampOf(object);
        if (!(bits & kStamped)) return false;
        bool trigger = bits & kTrigger;
        if (trigger && !includeTriggers) return false;
        // A compound's children each have their own layer; they are checked one by one,
        // once some child's layer is in the mask.
        if (bits & kCompound) {
            // Without an owner to ask, the compound is let through and the test per child decides.
            const ObjectInfo* info = infoOf(object);
            return !info || !info->owner || (mask & info->owner->solidLayers) != 0;
        }
        // The low five bits of the stamp hold the layer: layer 8 tests mask bit 0x100.
        return (mask & (1u << (bits & 31))) != 0;
    }
    /// Per collider, so each child of a compound answers for its own layer.
    bool accepts(const ColliderRecord* record) const {
        // Refuses null too, so the result of colliderAt can be handed in unchecked. A record that
        // is leaving or has lost its collider is never reported.
        if (!record || record->leaving || !record->collider) return false;
        return (mask & (1u << record->layer)) != 0;
    }
    bool acceptsProxy(const btBroadphaseProxy* proxy) const {
        return accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
};

/// What a ray or sweep result touched, when the filter takes it: the collider
/// (a compound's child by its index) and the normal turned into world space.
struct Touched {
    // Null means the filter refused the hit; callers test this before using the normal.
    ColliderRecord* record = nullptr;
    btVector3 normal{0, 1, 0};
};

// Shared by rays and sweeps, so both pick a compound's child and turn its normal in the same way.
Touched touched(const QueryFilter& filter, const btCollisionObject* object,
                const btCollisionWorld::LocalShapeInfo* part, const btVector3& normal, bool normalInWorldSpace) {
    // Bullet passes a compound child's index in m_triangleIndex; with no part information -1
    // stands for the object as a whole.
    ColliderRecord* record = colliderAt(object, part ? part->m_triangleIndex : -1);
    if (!filter.accepts(record)) return {};
    // Only the basis is applied: a normal is a direction, so the object's position must not shift
    // it.
    return {record, normalInWorldSpace ? normal : object->getWorldTransform().getBasis() * normal};
}

// Collects hits in one of two ways. With all set it keeps each accepted hit; otherwise it holds at
// most one, the nearest, and shortens the ray as nearer ones turn up.
struct RayHits : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    bool all = false;
    struct Hit {
        ColliderRecord* record;
        float fraction;
        btVector3 normal;
    };
    std::vector<Hit> hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.acceptsProxy(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Touched t = touched(filter, r.m_collisionObject, r.m_localShapeInfo, r.m_hitNormalLocal, normalInWorldSpace);
        // Returning the fraction unchanged keeps the ray at its present length, so a refused
        // collider does not hide what lies behind it.
        if (!t.record) return m_closestHitFraction;
        if (all) {
            hits.push_back({t.record, r.m_hitFraction, t.normal});
            // The closest fraction stays at its starting value of 1, so farther hits still get
            // through.
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        // Replaces the earlier hit instead of adding to it; callers rely on front() being the
        // nearest.
        hits.assign(1, {t.record, r.m_hitFraction, t.normal});
        return r.m_hitFraction;
    }
};

// Keeps the nearest accepted hit of a swept shape. A null record after the sweep means nothing was
// met.
struct SweepHit : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    btVector3 motion{0, 0, 0};
    // When set, a hit counts only if the motion runs against its normal. Moving along (1,0,0), a
    // wall with normal (-1,0,0) gives -1 and stops the mover; a floor with normal (0,1,0) gives 0
    // and is passed over, so sliding along it stays possible.
    bool skipSeparating = false;
    ColliderRecord* record = nullptr;
    btVector3 point{0, 0, 0}, normal{0, 1, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.acceptsProxy(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        Touched t = touched(filter, r.m_hitCollisionObject, r.m_localShapeInfo, r.m_hitNormalLocal, normalInWorldSpace);
        if (!t.record) return m_closestHitFraction;
        // A mover already touching a wall must still be free to leave it.
        if (skipSeparating && t.normal.dot(motion) >= -1e-6f) return m_closestHitFraction;
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        record = t.record;
        point = r.m_hitPointLocal;
        normal = t.normal;
        return r.m_hitFraction;
    }
};

// Gathers each collider that touches the query object, once, however many contact points Bullet
// reports for the pair.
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
        // Bullet also reports points that are close but still apart; a positive distance is a gap,
        // while 0 or less is a touch.
        if (cp.getDistance() > 0) return 0;
        // The query may arrive as either side of the pair, so the other object and its child index
        // must be taken from the same, opposite side.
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

    // Fills the fields that Bullet's broadphase reads to walk its tree along the ray; they must be
    // set before rayTest is given this callback.
    FastRay(const btVector3& a, const btVector3& b, RayHits& out) : from(a), to(b), hits(&out) {
        btVector3 direction = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // A zero component gets a huge inverse in place of a division by zero.
            m_rayDirectionInverse[i] = direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // The segment's length, since direction is a unit vector: 10 for points 10 units apart.
        m_lambda_max = direction.dot(to - from);
    }

    // Tries the ray on one object and passes any hit to hits. It returns true on every path; a
    // near hit limits later work through m_closestHitFraction, not by ending the walk.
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
            // Other shapes go to Bullet's own ray test, which calls hits->addSingleResult itself,
            // so nothing is left to add afterwards.
            btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
            btCollisionWorld::rayTestSingle(a, b, object, shape, placed, *hits);
            return true;
        }
        // In nearest mode this drops hits behind the best so far. When all are wanted, the closest
        // fraction stays 1 and every solved hit passes.
        if (!hit || fraction > hits->m_closestHitFraction) return true;
        // The shape is a single sphere or box, so there is no part information, and the normal is
        // already in world space.
        btCollisionWorld::LocalRayResult result(object, nullptr, normal, fraction);
        hits->addSingleResult(result, true);
        return true;
    }

    // Solves for the point where the segment meets the surface. From x = 0 to 10 with a sphere of
    // radius 1 at x = 5: a = 100, b = -50, c = 24, disc = 100, so the fraction is (50 - 10) / 100
    // = 0.4, at x = 4.
    bool sphere(const btVector3& centre, btScalar radius, btScalar& fraction, btVector3& normal) const {
        btVector3 d = to - from, m = from - centre;
        btScalar a = d.dot(d), b = m.dot(d), c = m.dot(m) - radius * radius;
        if (c <= 0 || b > 0) return false;  // starts inside, or points away
        // b is half the usual linear term, so the factors 4 and 2 of the quadratic formula drop
        // out.
        btScalar disc = b * b - a * c;
        if (disc < 0) return false;
        // The smaller root is where the ray enters; the larger is where it leaves.
        fraction = (-b - btSqrt(disc)) / a;
        if (fraction < 0 || fraction > 1) return false;
        // The hit point measured from the centre, which already points straight out of the sphere.
        normal = (m + d * fraction).normalized();
        return true;
    }

    // Works in the box's own frame, where its faces line up with the axes, and narrows the stretch
    // of the segment that lies between each pair of faces. From x = -5 to 5 through a box of half
    // size 1 at the origin, x gives t1 = 0.4 and t2 = 0.6, so it enters at 0.4.
    bool box(const btTransform& placed, const btVector3& half, btScalar& fraction, btVector3& normal) const {
        btTransform inverse = placed.inverse();
        btVector3 o = inverse * from, d = inverse.getBasis() * (to - from);
        // Starting at 0 and 1 confines the answer to the segment itself.
        btScalar enter = 0, leave = 1;
        int axis = -1;
        btScalar sign = 0;
        for (int i = 0; i < 3; ++i) {
            // Parallel to this pair of faces: the ray is either between them all the way or misses
            // the box, and dividing by d would be useless.
            if (btFabs(d[i]) < 1e-12f) {
                if (o[i] < -half[i] || o[i] > half[i]) return false;
                continue;
            }
            btScalar t1 = (-half[i] - o[i]) / d[i], t2 = (half[i] - o[i]) / d[i];
            // The normal's sign: -1 when entering by the low face, 1 after the swap, when the ray
            // runs backwards along this axis and enters by the high one.
            btScalar s = -1;
            if (t1 > t2) {
                std::swap(t1, t2);
                s = 1;
            }
            // Strictly greater, so a start within every pair of faces leaves axis at -1 and
            // reports no hit.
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


// Needs a record whose collider is still set, which the filter has checked. A collider without an
// owning body gives a null rigidbody.
RaycastHit PhysicsWorld::Impl::toHit(ColliderRecord* record, Vector3 point, Vector3 normal, float distance) {
    RaycastHit hit;
    hit.collider = record->collider;
    hit.rigidbody = record->owner ? record->owner->body : nullptr;
    hit.point = point;
    hit.normal = normal;
    hit.distance = distance;
    return hit;
}

// The fraction is of the cut length, not of the caller's maxDistance: an infinite ray hit at
// 0.0001 is 10 units away.
RaycastHit Segment::hit(ColliderRecord* record, btScalar fraction, const btVector3& normal) const {
    const float distance = fraction * length;
    return PhysicsWorld::Impl::toHit(record, origin + unit * distance, ours(normal.normalized()), distance);
}

// An infinite maxDistance is allowed, since Segment cuts it, but a NaN is not. The limit on
// direction is for its squared length, so vectors of about 1e-6 or shorter are refused as having
// no direction.
bool PhysicsWorld::Impl::usableRay(Vector3 origin, Vector3 direction, float maxDistance) {
    return finite(origin) && finite(direction) && direction.sqrMagnitude() > 1e-12f && !std::isnan(maxDistance) &&
           maxDistance >= 0;
}

// The common path of raycast and raycastAll: check, sync, collect through FastRay, then sort and
// turn the hits into results. An unusable ray returns empty before sync is paid for.
std::vector<RaycastHit> PhysicsWorld::Impl::ray(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t mask,
                            bool includeTriggers, bool all) {
    std::vector<RaycastHit> out;
    if (!usableRay(origin, direction, maxDistance)) return out;
    sync();
    const Segment line(origin, direction, maxDistance);
    RayHits hits;
    hits.filter.mask = mask;
    hits.filter.includeTriggers = includeTriggers;
    hits.all = all;
    FastRay fast(line.from, line.to, hits);
    broadphase.rayTest(line.from, line.to, fast);
    // Nearest first. Equal distances fall back on the collider's sequence, so the order does not
    // depend on how the broadphase walked its tree.
    std::sort(hits.hits.begin(), hits.hits.end(), [](const RayHits::Hit& x, const RayHits::Hit& y) {
        if (x.fraction != y.fraction) return x.fraction < y.fraction;
        return x.record->sequence < y.record->sequence;
    });
    for (const auto& h : hits.hits) {
        // One collider can be hit several times, as by two triangles of a mesh; after the sort,
        // the first one seen is the nearest.
        bool seen = std::any_of(out.begin(), out.end(), [&](const RaycastHit& o) { return o.collider == h.record->collider; });
        if (seen) continue;
        out.push_back(line.hit(h.record, h.fraction, h.normal));
    }
    return out;
}

// On a miss, hit is left as the caller passed it.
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

// Finds the nearest hit for each ray and returns how many rays hit. Only as many rays as the
// shortest span holds are tried, and triggers are left out. hits[i] is written only where found[i]
// is true.
int PhysicsWorld::raycastMany(std::span<const Ray> rays, std::uint32_t layerMask, std::span<RaycastHit> hits,
                              std::span<bool> found) {
    const std::size_t n = std::min({rays.size(), hits.size(), found.size()});
    std::fill(found.begin(), found.end(), false);
    // One box round every usable ray; what the broadphase finds in it is tried against each ray.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Ray& r = rays[i];
        // An unusable ray must not reach the box: a NaN or infinite point would spoil it for the
        // others.
        if (!Impl::usableRay(r.origin, r.direction, r.maxDistance)) continue;
        const Segment line(r.origin, r.direction, r.maxDistance);
        for (const btVector3& p : {line.from, line.to}) {
            lo.setMin(p);
            hi.setMax(p);
        }
        any = true;
    }
    if (!any) return 0;
    m_impl->sync();
    QueryFilter filter;
    filter.mask = layerMask;
    // Collects the objects in the shared box that pass the filter, so the tree is walked once for
    // the whole batch.
    struct Gather : btBroadphaseAabbCallback {
        const QueryFilter* filter = nullptr;
        std::vector<btBroadphaseProxy*> proxies;
        bool process(const btBroadphaseProxy* proxy) override {
            if (filter->acceptsProxy(proxy))
                proxies.push_back(const_cast<btBroadphaseProxy*>(proxy));
            return true;
        }
    } gather;
    gather.filter = &filter;
    // A lone ray along an axis gives a box with no thickness; the margin keeps rounding from
    // losing objects on its edge.
    const btVector3 margin(1e-3f, 1e-3f, 1e-3f);
    m_impl->broadphase.aabbTest(lo - margin, hi + margin, gather);
    int hit = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Ray& r = rays[i];
        if (!Impl::usableRay(r.origin, r.direction, r.maxDistance)) continue;
        const Segment line(r.origin, r.direction, r.maxDistance);
        const btVector3 &from = line.from, &to = line.to;
        RayHits rayHits;
        rayHits.filter = filter;
        FastRay fast(from, to, rayHits);
        for (btBroadphaseProxy* proxy : gather.proxies) {
            // Goes in as the farthest fraction allowed and comes out as the entry point, so it
            // must start at 1 again for each object.
            btScalar lambda = 1;
            btVector3 normal;
            if (!TestPointAgainstAabb2(proxy->m_aabbMin, proxy->m_aabbMax, from) &&
                !btRayAabb(from, to, proxy->m_aabbMin, proxy->m_aabbMax, lambda, normal))
                continue;
            fast.process(proxy);
        }
        if (rayHits.hits.empty()) continue;
        // all is off here, so the list holds just the nearest hit.
        const auto& h = rayHits.hits.front();
        hits[i] = line.hit(h.record, h.fraction, h.normal);
        found[i] = true;
        ++hit;
    }
    return hit;
}

bool PhysicsWorld::sphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                              std::uint32_t layerMask, bool includeTriggers, RaycastHit& hit) {
    // Written as !(radius > 0) so that a NaN radius is refused as well.
    if (!Impl::usableRay(origin, direction, maxDistance) || !(radius > 0) || !std::isfinite(radius)) return false;
    m_impl->sync();
    const Segment line(origin, direction, maxDistance);
    btSphereShape sphere(radius);
    SweepHit sweep;
    sweep.filter.mask = layerMask;
    sweep.filter.includeTriggers = includeTriggers;
    btTransform from(btQuaternion::getIdentity(), line.from);
    btTransform to(btQuaternion::getIdentity(), line.to);
    m_impl->world.convexSweepTest(&sphere, from, to, sweep);
    if (!sweep.record) return false;
    // A swept sphere touches where it met the collider, not on the ray's line.
    hit = line.hit(sweep.record, sweep.m_closestHitFraction, sweep.normal);
    hit.point = ours(sweep.point);
    return true;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vector3 center, float radius, std::uint32_t layerMask,
                                                   bool includeTriggers) {
    std::vector<Collider*> out;
    if (!finite(center) || !(radius > 0) || !std::isfinite(radius)) return out;
    m_impl->sync();
    btSphereShape sphere(radius);
    // The probe is never added to the world; it lives only for this one test.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    OverlapHits hits;
    hits.query = &probe;
    hits.filter.mask = layerMask;
    hits.filter.includeTriggers = includeTriggers;
    m_impl->world.contactTest(&probe, hits);
    // Join order instead of contact order, so the same scene gives the same list.
    std::sort(hits.found.begin(), hits.found.end(), [](auto* x, auto* y) { return x->sequence < y->sequence; });
    for (ColliderRecord* record : hits.found) out.push_back(record->collider);
    return out;
}

// Lists the solid colliders that belong to no body, each with its world box. The box follows the
// world axes, so for a turned collider it is larger than the shape itself.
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

// Tests one box, aligned with the world axes, against one collider's object where it stands in
// Bullet's world at the time of the call. A collider with no object there touches nothing.
bool PhysicsWorld::boxTouches(const Collider& collider, Vector3 center, Vector3 halfExtents) {
    if (!collider.m_record || !collider.m_record->object || !finite(center) || !finite(halfExtents)) return false;
    // Negative half extents count by their size, so a flipped box tests the same as an upright
    // one.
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

// Returns the share of the motion that is free: 0.25 of a 2 unit move means 0.5 units. A result of
// 1 with nothing met leaves normal and point untouched, so callers must not read them then. The
// position given is the capsule's centre.
float PhysicsWorld::sweepCapsule(const Collider* self, Vector3 from, float radius, float height, Vector3 motion,
                                 std::uint32_t layerMask, Vector3& normal, Vector3& point) {
    if (!finite(from) || !finite(motion) || motion.sqrMagnitude() < 1e-14f) return 1;
    m_impl->sync();
    // Height here includes both round ends, while Bullet wants only the straight part: 1.8 with
    // radius 0.3 becomes 1.2. A height of 0.4 is first raised to 0.6, which leaves 0, a plain
    // sphere.
    height = std::max(height, 2 * radius);
    btCapsuleShape capsule(radius, height - 2 * radius);
    SweepHit sweep;
    sweep.filter.mask = layerMask;
    sweep.filter.includeTriggers = false;
    // The mover's own object overlaps the capsule at the start, so it has to be left out or it
    // could block itself.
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

}  // namespace engine
