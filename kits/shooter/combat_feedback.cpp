/*
 * Turns the hero's movement, shots, hits and wounds into changes of the aiming overlay. Each
 * LateUpdate reads times and positions from the hero's components and derives every effect from
 * how long ago its event happened, so no event has to be delivered here. Only the crosshair
 * carries state from frame to frame: its current spread and the hero's last position.
 */
#include "kits/shooter/combat_feedback.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/property_registry.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/camera_view.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/icon.h"
#include "engine/ui/rect_transform.h"
#include "kits/shooter/health.h"
#include "kits/shooter/hero_motor.h"
#include "kits/shooter/weapon_holder.h"

namespace kits::shooter {

namespace {

// Gives nullptr both for no object and for one whose transform is not a RectTransform, so callers
// need a single check.
engine::RectTransform* rectOf(engine::GameObject* o) {
    return o ? dynamic_cast<engine::RectTransform*>(&o->transform()) : nullptr;
}

// Calls setActive only on a real change, so it can be used every frame.
void show(engine::GameObject* o, bool shown) {
    if (o && o->activeSelf() != shown) o->setActive(shown);
}

}  // namespace

// Without a world or a hero it returns before touching the display, which stays as it last was.
void CombatFeedback::LateUpdate() {
    engine::World* world = gameObject().world();
    HeroMotor* motor = HeroMotor::instance->get();
    if (!world || !motor) return;
    const double now = world->time();
    const float dt = world->deltaTime();
    auto* health = motor->gameObject().getComponent<Health>();
    auto* guns = motor->gameObject().getComponent<WeaponHolder>();
    engine::Vector3 at = motor->transform().position();

    // The crosshair opens as the hero moves and kicks open with each shot.
    float moving = 0;
    // The first frame has no earlier position to compare with, and a paused one would divide by
    // zero. A ground speed of 4 per second or more, a teleport included, counts as full movement.
    if (m_seenHero && dt > 0) {
        engine::Vector3 step = at - m_lastHero;
        step.y = 0;
        moving = std::clamp(step.magnitude() / dt / 4.0f, 0.0f, 1.0f);
    }
    m_lastHero = at;
    m_seenHero = true;
    float kick = 0;
    // A negative time means no shot yet. The kick is 1 at the shot and falls to about 0.45 after
    // 0.1 s.
    if (guns && guns->lastShotTime() >= 0) kick = static_cast<float>(std::exp(-(now - guns->lastShotTime()) * 8.0));
    // With the defaults, standing still gives 9, full movement 23, and a shot fired in full
    // movement 41.
    float target = restSpread + moveSpread * moving + shotSpread * kick;
    // Closing eases back (opening is at once), the same at any frame rate.
    m_spread = target > m_spread ? target : m_spread + (target - m_spread) * (1 - std::exp(-12 * dt));
    if (engine::GameObject* cross = crosshair.get())
        for (engine::Transform* child : cross->transform().children()) {
            // Bars are matched by object name; children with other names or without a
            // RectTransform are left where they are.
            auto* bar = dynamic_cast<engine::RectTransform*>(child);
            if (!bar) continue;
            const std::string& name = child->gameObject().name();
            if (name == "Top") bar->setAnchoredPosition({0, m_spread});
            else if (name == "Bottom") bar->setAnchoredPosition({0, -m_spread});
            else if (name == "Left") bar->setAnchoredPosition({-m_spread, 0});
            else if (name == "Right") bar->setAnchoredPosition({m_spread, 0});
        }

    // The check for a negative time keeps the marker hidden before the first hit, when the clock
    // is still near 0.
    show(hitMarker.get(), guns && guns->lastHitTime() >= 0 && now - guns->lastHitTime() < hitMarkerSeconds);

    // The huge value stands for never hurt and lies beyond the display times below. It also covers
    // a hero without Health.
    double since = health && health->lastDamageTime() >= 0 ? now - health->lastDamageTime() : 1e9;
    if (engine::CanvasGroup* flash = damageFlash.get()) {
        // Fades in a straight line from 0.75: with the default 0.6 s, 0.3 s after the wound alpha
        // is 0.375. At 0 the object is switched off.
        float a = since < flashSeconds ? 0.75f * (1 - static_cast<float>(since) / flashSeconds) : 0.0f;
        flash->alpha = a;
        show(&flash->gameObject(), a > 0);
    }
    if (engine::GameObject* marker = damageMarker.get()) {
        // True only when `health` exists, because `since` is 1e9 without it; the unchecked use of
        // `health` below rests on this.
        bool shown = since < markerSeconds;
        show(marker, shown);
        engine::Camera* camera = engine::mainCamera(*world);
        if (shown && camera) {
            // The shooter in the camera's frame: right is right, ahead is up.
            const engine::Transform& view = camera->gameObject().transform();
            engine::Vector3 to = health->lastDamageFrom() - at;
            engine::Vector3 right = view.right(), ahead = view.forward();
            // Flattened before normalizing, so a camera tilted up or down still gives full-length
            // directions on the ground.
            right.y = ahead.y = 0;
            float x = engine::Vector3::dot(to, right.normalized()), y = engine::Vector3::dot(to, ahead.normalized());
            float length = std::hypot(x, y);
            // A shooter at the hero's own spot has no direction, so the marker keeps its last
            // place.
            if (length > 1e-3f) {
                // A shooter 3 to the right and 4 ahead has length 5, so at radius 170 the marker
                // sits at (102, 136). The angle is measured from straight ahead toward the right,
                // here about 37 degrees.
                if (auto* r = rectOf(marker)) r->setAnchoredPosition({x / length * markerRadius, y / length * markerRadius});
                // An arrowhead on the ring points out toward the shooter.
                if (auto* icon = marker->getComponent<engine::Icon>())
                    icon->angle = std::atan2(x, y) * 180 / 3.14159265f;
            }
        }
    }
    if (engine::CanvasGroup* warning = lowHealth.get()) {
        bool low = health && !health->isDead() && health->fraction() < lowHealthFraction;
        show(&warning->gameObject(), low);
        // Pulses between 0.1 and 1, about once a second, so the warning never fades out entirely.
        if (low) warning->alpha = 0.55f + 0.45f * static_cast<float>(std::sin(now * 6.0));
    }
}

// The names given here are how the fields are found by text, so renaming a member does not require
// changing its string.
void registerCombatFeedback() {
    engine::PropertyRegistry::global()
        .add<CombatFeedback>("CombatFeedback", "Behaviour")
        .field("crosshair", &CombatFeedback::crosshair)
        .field("hitMarker", &CombatFeedback::hitMarker)
        .field("damageFlash", &CombatFeedback::damageFlash)
        .field("damageMarker", &CombatFeedback::damageMarker)
        .field("lowHealth", &CombatFeedback::lowHealth)
        .field("restSpread", &CombatFeedback::restSpread)
        .field("moveSpread", &CombatFeedback::moveSpread)
        .field("shotSpread", &CombatFeedback::shotSpread)
        .field("markerRadius", &CombatFeedback::markerRadius)
        .field("hitMarkerSeconds", &CombatFeedback::hitMarkerSeconds)
        .field("flashSeconds", &CombatFeedback::flashSeconds)
        .field("markerSeconds", &CombatFeedback::markerSeconds)
        .field("lowHealthFraction", &CombatFeedback::lowHealthFraction);
}

}  // namespace kits::shooter
