#include "kits/traffic/car_movement.h"

#include "kits/traffic/car_sound.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"
#include "kits/traffic/traffic_layers.h"

namespace kits::traffic {

using engine::Vector3;

namespace {
// Joystick axes are finite in practice; a NaN from a broken source must not reach the wheels.
float clamped(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }

// Below this forward speed the foot brake backs up instead of braking.
constexpr float kReverseBelow = 0.8f;
// Rolling resistance per wheel, newtons per m/s.
constexpr float kRolling = 40;
// Share of the sideways slip a wheel takes out in one step: all of it rings.
constexpr float kSideStiffness = 0.6f;
// Metres below its start at which a car counts as fallen out of the world.
constexpr float kLostBelow = 50;
// A car that moved less than this since its last rays stands where it cast them.
constexpr float kStill = 0.005f;
}  // namespace

void CarMovement::Awake() {
    m_body = gameObject().getComponent<engine::Rigidbody>();
    m_controller = gameObject().getComponent<CarController>();
    m_startHeight = transform().position().y;
    if (!gameObject().getComponent<CarSound>()) gameObject().addComponent<CarSound>();
    if (!m_body) engine::Log::error("CarMovement: " + gameObject().name() + " has no rigid body to drive");
}

void CarMovement::Move(float accel, float footbrake, float handbrake, float steering) {
    m_accel = clamped(accel, -1, 1);
    m_footbrake = clamped(footbrake, -1, 1);
    m_handbrake = clamped(handbrake, 0, 1);
    m_steering = clamped(steering, -1, 1);
    ++m_moves;
}

float CarMovement::forwardSpeed() const {
    const engine::Rigidbody* body = m_body.get();
    return body ? Vector3::dot(body->velocity(), transform().forward()) : 0.0f;
}

void CarMovement::FixedUpdate() {
    engine::Rigidbody* body = m_body.get();
    if (!body || body->isKinematic()) return;
    const CarController* c = m_controller.get();
    // Knocked out of the world (through the ground by a whirl's push): put to rest down there.
    const bool lost = transform().position().y < m_startHeight - kLostBelow;
    if ((c && c->isRotateScriptAttached) || lost) {
        body->setIsKinematic(true);
        return;
    }
    drive(*body);
}

void CarMovement::drive(engine::Rigidbody& body) {
    const engine::Transform& t = transform();
    const engine::Quaternion rotation = t.rotation();
    const Vector3 up = rotation * Vector3::up();
    const Vector3 forward = rotation * Vector3::forward();
    const float dt = std::max(engine::Time::fixedDeltaTime(), 1e-4f);
    const float share = body.mass() / 4;
    const float speed = Vector3::dot(body.velocity(), forward);

    float push = 0;  // total drive force, forward positive
    float brake = 0; // total foot-brake force
    if (m_accel > 0 && speed < topSpeed) push += m_accel * maxMotorForce;
    const float footbrake = std::max(0.0f, -m_footbrake);
    if (footbrake > 0) {
        if (speed > kReverseBelow)
            brake = footbrake * maxBrakeForce;
        else if (speed > -reverseSpeed)
            push -= footbrake * maxMotorForce * 0.5f;
    }

    const engine::Quaternion steer = engine::Quaternion::angleAxis(m_steering * maxSteerAngle, up);
    const float reach = suspensionTravel + wheelRadius;
    const Vector3 position = t.position();
    bool reuse = m_cached && (position - m_castFrom).sqrMagnitude() < kStill * kStill &&
                 std::abs(Vector3::dot({rotation.x, rotation.y, rotation.z}, {m_castTurn.x, m_castTurn.y, m_castTurn.z}) +
                          rotation.w * m_castTurn.w) > 1 - 1e-7f;
    for (const Contact& c : m_contacts) reuse = reuse && (!c.ground || c.still);
    if (!reuse) {
        m_castFrom = position;
        m_castTurn = rotation;
        m_cached = true;
    }
    m_grounded = 0;
    std::array<Vector3, 4> mounts;
    for (int i = 0; i < 4; ++i) {
        const Vector3 mount{(i % 2 == 0 ? -1.0f : 1.0f) * wheelMount.x, wheelMount.y,
                            (i < 2 ? 1.0f : -1.0f) * wheelMount.z};
        mounts[static_cast<std::size_t>(i)] = t.transformPoint(mount);
    }
    if (!reuse) {
        // The four wheels' rays in one pass through the broadphase.
        std::array<engine::PhysicsWorld::Ray, 4> rays;
        for (std::size_t i = 0; i < 4; ++i) rays[i] = {mounts[i], -up, reach};
        std::array<engine::RaycastHit, 4> hits{};
        std::array<bool, 4> found{};
        engine::Physics::RaycastMany(rays, kWheelGroundMask, hits, found);
        m_rays += 4;
        for (std::size_t i = 0; i < 4; ++i) {
            Contact& contact = m_contacts[i];
            contact.ground = found[i];
            contact.still = found[i] && !hits[i].rigidbody;
            contact.distance = hits[i].distance;
        }
    }
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;
        const Vector3 at = mounts[static_cast<std::size_t>(i)];
        Contact& contact = m_contacts[static_cast<std::size_t>(i)];
        if (!contact.ground) continue;
        ++m_grounded;

        const Vector3 pointVelocity = body.getPointVelocity(at);
        const float compression = reach - contact.distance;
        const float load = std::max(0.0f, springRate * compression - damperRate * Vector3::dot(pointVelocity, up));

        const Vector3 wheelForward = front ? steer * forward : forward;
        const Vector3 wheelSide = Vector3::cross(up, wheelForward);
        const float along = Vector3::dot(pointVelocity, wheelForward);
        const float across = Vector3::dot(pointVelocity, wheelSide);

        float stopping = brake / 4 + kRolling;
        float sideGrip = grip;
        if (!front && m_handbrake > 0) {
            stopping += m_handbrake * handBrakeForce / 2;
            sideGrip *= 1 - m_handbrake * (1 - handBrakeGrip);
        }
        // Never more than what stops the wheel this step: brakes hold, they do not push back.
        float longitudinal = push / 4 - std::copysign(std::min(stopping, std::abs(along) * share / dt), along);
        float lateral = -across * share / dt * kSideStiffness;

        const float limit = grip * load;
        longitudinal = std::clamp(longitudinal, -limit, limit);
        lateral = std::clamp(lateral, -sideGrip * load, sideGrip * load);
        body.addForceAtPosition(up * load + wheelForward * longitudinal + wheelSide * lateral, at);
    }
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<CarMovement>("CarMovement", "Behaviour")
        .field("maxMotorForce", &CarMovement::maxMotorForce)
        .field("topSpeed", &CarMovement::topSpeed)
        .field("reverseSpeed", &CarMovement::reverseSpeed)
        .field("maxBrakeForce", &CarMovement::maxBrakeForce)
        .field("handBrakeForce", &CarMovement::handBrakeForce)
        .field("maxSteerAngle", &CarMovement::maxSteerAngle)
        .field("wheelMount", &CarMovement::wheelMount)
        .field("wheelRadius", &CarMovement::wheelRadius)
        .field("suspensionTravel", &CarMovement::suspensionTravel)
        .field("springRate", &CarMovement::springRate)
        .field("damperRate", &CarMovement::damperRate)
        .field("grip", &CarMovement::grip)
        .field("handBrakeGrip", &CarMovement::handBrakeGrip);
    return true;
}();
}  // namespace

}  // namespace kits::traffic
