#include "kits/traffic/traffic_car.h"

#include "kits/traffic/car_sound.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"

namespace kits::traffic {

using engine::Vector3;

namespace {
constexpr float kInfinite = std::numeric_limits<float>::infinity();
constexpr float kPi = 3.14159265f;
}  // namespace

void TrafficCar::Awake() {
    m_obstacle = kInfinite;
    m_car = gameObject().getComponent<CarMovement>();
    if (!m_car) engine::Log::error("TrafficCar: " + gameObject().name() + " has no car movement to drive");
    // Spread the look-aheads of a street full of cars over the steps.
    m_step = seed;
}

void TrafficCar::sense() {
    const engine::Transform& t = transform();
    const Vector3 forward = t.forward();
    // Above the wheels' reach, so a pitching car does not sweep the road.
    const Vector3 from = t.position() + t.up() * senseHeight + forward * (frontOffset + senseRadius);
    engine::RaycastHit hit;
    m_obstacle = kInfinite;
    if (engine::Physics::SphereCast(from, senseRadius, forward, hit, lookAhead)) {
        // The sweep starts clear of the car; its own parts can still show up in a
        // tight turn, and the ground when the car pitches.
        engine::Collider* c = hit.collider;
        const bool own = c && c->transform().isChildOf(t);
        if (!own && Vector3::dot(hit.normal, t.up()) < 0.7f) m_obstacle = hit.distance;
    }
}

void TrafficCar::FixedUpdate() {
    CarMovement* car = m_car.get();
    if (!car) return;
    if (sensePeriod <= 1 || m_step++ % sensePeriod == 0) sense();

    const engine::Transform& t = transform();
    Waypoint* node = target.get();
    if (node) {
        Vector3 to = node->transform().position() - t.position();
        to.y = 0;
        const float gap = to.magnitude();
        // A node that slipped behind the car close by counts as passed: no circling back.
        const bool behind = gap < 2 * reachRadius && Vector3::dot(to, t.forward()) < 0;
        if (gap < reachRadius || behind) {
            m_inCrossing = node->signalAxis >= 0;
            node = node->pick(static_cast<std::uint32_t>(seed), m_visits++);
            target = node;
        }
    }
    if (!node) {
        car->Move(0, 0, 1, 0);
        return;
    }

    Vector3 to = node->transform().position() - t.position();
    Vector3 forward = t.forward();
    to.y = forward.y = 0;
    const float angle = std::atan2(Vector3::dot(Vector3::cross(forward, to), Vector3::up()),
                                   Vector3::dot(forward, to)) * 180 / kPi;
    // Positive: the node lies to the right, and so does a positive steer.
    const float steering = std::clamp(angle / std::max(car->maxSteerAngle, 1.0f), -1.0f, 1.0f);

    // A red light ahead stands in the lane like an obstacle, with the front bumper stopping
    // a metre short of the node; a car already at the line goes on (amber).
    // A green light with no room beyond the crossing holds the car at the line too, so
    // a queue never stands across the other road.
    float blocked = m_obstacle;
    const float toLine = to.magnitude() - frontOffset;
    if (node->signalAxis >= 0 && toLine > 1.5f && toLine < lookAhead &&
        (!node->open(engine::Time::time()) || m_obstacle < toLine + crossingRoom))
        blocked = std::min(blocked, toLine - 1.0f + stopDistance);

    // Two cars turning across each other can each wait for the other for ever; inside a
    // crossing, a car that has waited `patience` seconds edges on through for a moment.
    const double now = engine::Time::time();
    const float dt = engine::Time::fixedDeltaTime();
    const bool edging = now < m_edgeUntil;
    if (edging) blocked = std::numeric_limits<float>::infinity();
    float wanted = cruiseSpeed * std::clamp(1 - std::abs(angle) / 90, 0.3f, 1.0f);
    if (edging) wanted = std::min(wanted, 2.5f);
    m_waited = blocked < stopDistance && m_inCrossing ? m_waited + dt : 0.0f;
    if (m_waited > patience) {
        m_edgeUntil = now + 1.5;
        m_waited = 0;
    }
    if (blocked < stopDistance)
        wanted = 0;
    else if (blocked < lookAhead)
        wanted = std::min(wanted, cruiseSpeed * (blocked - stopDistance) / (lookAhead - stopDistance));

    // The foot brake backs up a car that is nearly stopped; slow cars hold on the hand brake.
    const float speed = car->forwardSpeed();
    // Held up by something in the lane (not a light) for a while: the horn, and again later.
    m_stuckFor = m_obstacle < stopDistance + 0.5f && std::abs(speed) < 0.5f ? m_stuckFor + dt : 0.0f;
    if (m_stuckFor > 2.5f) {
        m_stuckFor = -5;
        if (auto* horn = gameObject().getComponent<CarSound>()) horn->honk();
    }
    const bool rolling = speed > 1.5f;
    if (wanted <= 0.01f) {
        car->Move(0, rolling ? -1.0f : 0.0f, 1, steering);
    } else if (speed < wanted) {
        car->Move(std::clamp((wanted - speed) * 0.6f, 0.15f, 1.0f), 0, 0, steering);
    } else {
        const float brake = std::clamp((speed - wanted) * 0.3f, 0.0f, 1.0f);
        car->Move(0, rolling ? -brake : 0.0f, rolling ? 0.0f : brake, steering);
    }
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<TrafficCar>("TrafficCar", "Behaviour")
        .field("target", &TrafficCar::target)
        .field("cruiseSpeed", &TrafficCar::cruiseSpeed)
        .field("reachRadius", &TrafficCar::reachRadius)
        .field("lookAhead", &TrafficCar::lookAhead)
        .field("stopDistance", &TrafficCar::stopDistance)
        .field("crossingRoom", &TrafficCar::crossingRoom)
        .field("patience", &TrafficCar::patience)
        .field("frontOffset", &TrafficCar::frontOffset)
        .field("senseRadius", &TrafficCar::senseRadius)
        .field("senseHeight", &TrafficCar::senseHeight)
        .field("sensePeriod", &TrafficCar::sensePeriod)
        .field("seed", &TrafficCar::seed);
    return true;
}();
}  // namespace

}  // namespace kits::traffic
