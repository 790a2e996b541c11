#include "kits/shooter/third_person_camera.h"

#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/device/screen.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "kits/input/axes.h"
#include "kits/shooter/autoplay_bot.h"
#include "kits/shooter/hero_motor.h"

namespace kits::shooter {

namespace {

constexpr std::string_view kSource = "camera";
// Closer than this the camera would sit inside the hero's head.
constexpr float kNearest = 0.4f;

bool partOf(const engine::Collider* collider, const engine::Transform& root) {
    if (!collider) return false;
    return collider->transform().isChildOf(root);
}

}  // namespace

void ThirdPersonCamera::Start() {
    // The player hears from where they look.
    if (!gameObject().getComponent<engine::AudioListener>()) gameObject().addComponent<engine::AudioListener>();
    engine::Transform* t = target.get();
    if (!t) return;
    if (auto* motor = t->gameObject().getComponent<HeroMotor>(); motor && !motor->cameraTransform)
        motor->cameraTransform = &transform();
    yaw = t->eulerAngles().y;
    pitch = std::clamp(pitch, minPitch, maxPitch);
    place(0, true);
}

void ThirdPersonCamera::LateUpdate() {
    engine::Transform* t = target.get();
    if (!t) return;
    engine::World* world = gameObject().world();
    float dt = world ? world->deltaTime() : 0;
    if (dt <= 0) return;  // paused: the pointer must not swing a frozen picture

    bool snap = engine::Vector3::distance(t->position(), m_lastTarget) > snapDistance;
    if (snap) {
        yaw = t->eulerAngles().y;
    } else if (AutoplayBot::autoplay) {
        // The bot turns the hero; the camera swings round behind it.
        yaw += engine::deltaAngle(yaw, t->eulerAngles().y) * (1 - std::exp(-3 * dt));
    } else {
        yaw += kits::input::Axes::get("MouseX");
        pitch += kits::input::Axes::get("MouseY");
    }
    yaw = std::fmod(yaw, 360.0f);
    pitch = std::clamp(pitch, std::min(minPitch, maxPitch), std::max(minPitch, maxPitch));
    place(dt, snap);
}

void ThirdPersonCamera::OnDisable() { kits::input::Pointer::setAimPoint(kSource, std::nullopt); }

void ThirdPersonCamera::OnDestroy() { kits::input::Pointer::setAimPoint(kSource, std::nullopt); }

void ThirdPersonCamera::place(float dt, bool snap) {
    engine::Transform& t = *target.get();
    // Over the shoulder only when following the hero (a car driven is followed from straight behind).
    float side = t.gameObject().getComponent<HeroMotor>() ? shoulder : 0.0f;
    // An upright screen sees a narrow slice of the street: a whole shoulder's offset puts the hero
    // under the buttons down its side. There the camera stands further back and the offset shrinks
    // with it, so he stands as far from the aim, in shares of the screen's width, as on a wide one.
    const float wide = 16.0f / 9.0f;
    const float across = engine::Screen::height() > 0
                             ? std::clamp(static_cast<float>(engine::Screen::width()) / engine::Screen::height() / wide,
                                          0.25f, 1.0f)
                             : 1.0f;
    side *= std::sqrt(across);
    const float back = distance / std::sqrt(across);
    engine::Vector3 goal = t.position() + engine::Vector3{0, height, 0} +
                           engine::Quaternion::euler({0, yaw, 0}) * engine::Vector3{side, 0, 0};
    m_lastTarget = t.position();
    if (snap || !m_placed) {
        m_pivot = goal;
        m_distance = back;
    } else {
        // Exponential approach: the same curve whatever the frame length.
        m_pivot = engine::Vector3::lerp(m_pivot, goal, 1 - std::exp(-damping * dt));
    }
    m_placed = true;

    engine::Quaternion look = engine::Quaternion::euler({pitch, yaw, 0});
    engine::Vector3 behind = look * engine::Vector3{0, 0, -1};

    // The sphere goes out from the pivot; the hero's own colliders around it are passed through.
    float room = std::max(back, kNearest);
    engine::Vector3 origin = m_pivot;
    float travelled = 0;
    for (int i = 0; i < 6 && travelled < room; ++i) {
        engine::RaycastHit hit;
        if (!engine::Physics::SphereCast(origin, collisionRadius, behind, hit, room - travelled)) break;
        if (!partOf(hit.collider, t)) {
            room = travelled + hit.distance;
            break;
        }
        float skip = std::max(hit.distance, 0.0f) + 0.1f;
        origin = origin + behind * skip;
        travelled += skip;
    }
    room = std::max(room, kNearest);
    // In at once (never through the wall), out again smoothly.
    if (room < m_distance || snap) m_distance = room;
    else m_distance += (room - m_distance) * (1 - std::exp(-damping * dt));

    transform().setPosition(m_pivot + behind * m_distance);
    transform().setRotation(look);

    engine::Vector3 from = transform().position();
    engine::Vector3 ahead = look * engine::Vector3{0, 0, 1};
    m_aim = from + ahead * aimRange;
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(from, ahead, aimRange)) {
        if (partOf(hit.collider, t)) continue;
        m_aim = hit.point;
        break;
    }
    if (AutoplayBot::autoplay) kits::input::Pointer::setAimPoint(kSource, std::nullopt);
    else kits::input::Pointer::setAimPoint(kSource, m_aim);
}

}  // namespace kits::shooter
