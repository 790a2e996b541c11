/*
 * Turns one shot into a few short-lived objects made from templates. ShotEffects::show creates and
 * places them and then forgets them; a Tracer moves itself and destroys its object on arrival, and
 * ShortLived does the same when its time is up. Both measure by the world's clock, so they follow
 * game time and not real time.
 */
#include "kits/shooter/shot_effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/property_registry.h"
#include "engine/core/world.h"

namespace kits::shooter {

namespace {

double now(const engine::Behaviour& b) { return b.gameObject().world()->time(); }

engine::GameObject* make(const std::shared_ptr<const engine::Template>& t, engine::Vector3 at) {
    if (!t) return nullptr;
    engine::GameObject& made = engine::instantiate(*t);
    made.transform().setPosition(at);
    return &made;
}

// Climbs through the parents because a shot may meet a child of the tagged object.
bool within(const engine::GameObject& object, const char* tag) {
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
        if (t->gameObject().compareTag(tag)) return true;
    return false;
}

}  // namespace

void ShotEffects::show(engine::Vector3 muzzle, engine::Vector3 point, engine::Vector3 normal,
                       const engine::GameObject* hit, const std::shared_ptr<const engine::Template>& flash) {
    ++m_shown;
    engine::Vector3 along = point - muzzle;
    if (engine::GameObject* made = make(flash ? flash : muzzleFlash, muzzle); made && along.sqrMagnitude() > 1e-6f)
        made->transform().setRotation(engine::Quaternion::lookRotation(along.normalized()));
    if (engine::GameObject* streak = make(tracer, muzzle))
        if (auto* t = streak->getComponent<Tracer>()) {
            t->from = muzzle;
            t->to = point;
        }
    if (!hit) return;
    // A reference, not a copy: the address comparison below tells whether `impact` itself was
    // chosen.
    const auto& effect = within(*hit, "Player") ? heroHit : within(*hit, "Enemy") ? enemyHit : impact;
    // Lifted off the surface a little, so a mark is not buried in the wall.
    engine::GameObject* at = make(effect, point + normal * 0.02f);
    // Only the impact has a mark to lay against the surface; the other two keep their template's
    // rotation.
    if (at && &effect == &impact && normal.sqrMagnitude() > 1e-6f)
        at->transform().setRotation(engine::Quaternion::lookRotation(normal.normalized()));
}

// The end is fixed here, so changing `seconds` afterwards has no effect.
void ShortLived::Start() { m_end = now(*this) + seconds; }

void ShortLived::Update() {
    if (now(*this) >= m_end) gameObject().destroy();
}

void Tracer::Start() {
    m_start = now(*this);
    place(0);
}

void Tracer::Update() {
    float travelled = static_cast<float>(now(*this) - m_start) * speed;
    // Waits `length` beyond the way so the tail can close up: a 20 m way ends at 25 m travelled,
    // about 0.11 s at 220 m/s.
    if (travelled - length >= (to - from).magnitude()) {
        gameObject().destroy();
        return;
    }
    place(travelled);
}

void Tracer::place(float travelled) {
    engine::Vector3 way = to - from;
    float total = way.magnitude();
    // Too short to have a direction, and dividing by it would spoil the transform.
    if (total < 1e-4f) return;
    engine::Vector3 dir = way * (1 / total);
    // The streak's head runs ahead; its tail follows `length` behind, never before the muzzle.
    float head = std::min(travelled + 1.0f, total), tail = std::clamp(travelled + 1.0f - length, 0.0f, head);
    engine::Transform& t = transform();
    // The box is centred on its position, hence the midpoint: 10 m into a 20 m way the head is at
    // 11, the tail at 6 and the centre at 8.5.
    t.setPosition(from + dir * ((head + tail) * 0.5f));
    t.setRotation(engine::Quaternion::lookRotation(dir));
    // The rotation puts the way on the z axis; the minimum keeps that scale above zero once the
    // tail meets the head.
    t.setLocalScale({width, width, std::max(head - tail, 0.01f)});
}

void registerShotEffects() {
    auto& r = engine::PropertyRegistry::global();
    r.add<ShotEffects>("ShotEffects", "Behaviour")
        .field("muzzleFlash", &ShotEffects::muzzleFlash)
        .field("tracer", &ShotEffects::tracer)
        .field("impact", &ShotEffects::impact)
        .field("heroHit", &ShotEffects::heroHit)
        .field("enemyHit", &ShotEffects::enemyHit);
    r.add<ShortLived>("ShortLived", "Behaviour").field("seconds", &ShortLived::seconds);
    r.add<Tracer>("Tracer", "Behaviour")
        .field("from", &Tracer::from)
        .field("to", &Tracer::to)
        .field("speed", &Tracer::speed)
        .field("length", &Tracer::length)
        .field("width", &Tracer::width);
}

}  // namespace kits::shooter
