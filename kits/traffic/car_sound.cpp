#include "kits/traffic/car_sound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/sound.h"
#include "engine/core/asset_table.h"
#include "engine/core/game_object.h"
#include "engine/core/property_registry.h"
#include "engine/core/statics.h"
#include "engine/core/time.h"
#include "engine/physics/collision.h"
#include "kits/traffic/car_movement.h"

namespace kits::traffic {

namespace {
// Where in the loop each engine starts: spread by the golden ratio, so a
// street of cars never drones in step (and no draw from the game's random).
double nextEngineOffset() {
    static unsigned count = 0;
    return std::fmod(++count * 0.6180339887, 1.0);
}

// A street of cars stopping at one light squeals once, not twenty times: the
// whole traffic shares a pace for squeals and crunches.
engine::Static<double> s_nextSqueal{0.0};
engine::Static<double> s_nextCrunch{0.0};
}  // namespace

void CarSound::Awake() {
    m_car = gameObject().getComponent<CarMovement>();
    auto clip = engine::AssetTable::global().find<engine::AudioClip>(engineSound);
    if (!clip) return;
    m_engine = &engine::addLoopingSource(
        gameObject(), clip,
        {.volume = 0.2f, .priority = 170, .minDistance = 3, .maxDistance = 35, .playOnAwake = false});
}

void CarSound::Start() {
    if (engine::AudioSource* source = m_engine.get())
        if (source->isActiveAndEnabled()) source->PlayFrom(nextEngineOffset() * source->clip->length());
}

void CarSound::FixedUpdate() {
    CarMovement* car = m_car.get();
    if (!car) return;
    float speed = std::fabs(car->forwardSpeed());
    if (engine::AudioSource* source = m_engine.get())
        source->setPitch(idlePitch * (1 + speed / std::max(speedForDouble, 0.1f)));
    double now = engine::Time::time();
    float dt = engine::Time::fixedDeltaTime();
    // Slowing by more than 10 m/s every second from a good speed: the tyres squeal.
    if (dt > 0 && m_lastSpeed > 8 && (m_lastSpeed - speed) / dt > 10 && now >= m_nextBrake && now >= *s_nextSqueal) {
        m_nextBrake = now + 3;
        *s_nextSqueal = now + 0.6;
        engine::sound::at(brakeSound, transform().position(), 0.8f, 1, 120, name());
    }
    m_lastSpeed = speed;
}

void CarSound::OnCollisionEnter(engine::Collision& collision) {
    double now = engine::Time::time();
    float impact = collision.relativeVelocity.magnitude();
    if (impact < 5 || now < m_nextCrash || now < *s_nextCrunch) return;
    m_nextCrash = now + 1.5;
    *s_nextCrunch = now + 0.25;
    engine::sound::at(crashSound, collision.point, std::clamp(impact / 12, 0.3f, 1.0f), 1, 90, name());
}

void CarSound::honk() {
    double now = engine::Time::time();
    if (now < m_nextHorn) return;
    m_nextHorn = now + 1;
    engine::sound::at(hornSound, transform().position(), 0.8f, 1, 110, name());
}

std::span<const engine::Operation> CarSound::operations() const {
    static const engine::Operation ops[] = {engine::op<&CarSound::honk>("honk")};
    return ops;
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<CarSound>("CarSound", "Behaviour")
        .field("engineSound", &CarSound::engineSound)
        .field("hornSound", &CarSound::hornSound)
        .field("brakeSound", &CarSound::brakeSound)
        .field("crashSound", &CarSound::crashSound)
        .field("idlePitch", &CarSound::idlePitch)
        .field("speedForDouble", &CarSound::speedForDouble);
    return true;
}();
}  // namespace

}  // namespace kits::traffic
