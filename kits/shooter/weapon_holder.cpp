/*
 * Carries a trigger pull from the selected gun to whatever it strikes. The gun decides whether a
 * round may go and spends it; the holder then casts the ray, looks for a Health to damage, plays
 * the sounds and passes the result to the effects. The same result goes back to the caller as a
 * Shot, whose fired flag stays false when no round left the gun.
 */
#include "kits/shooter/weapon_holder.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/sound.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "kits/shooter/health.h"
#include "kits/shooter/shot_effects.h"
#include "kits/shooter/weapon.h"

namespace kits::shooter {

void WeaponHolder::Awake() {
    // A holder without a list takes the guns below it.
    if (weapons.empty()) {
        std::vector<Weapon*> found;
        // Guns on direct children come before those on this object, and that order fixes the
        // indices selectWeapon takes.
        for (engine::Transform* child : transform().children())
            for (Weapon* w : child->gameObject().getComponents<Weapon>()) found.push_back(w);
        for (Weapon* w : gameObject().getComponents<Weapon>()) found.push_back(w);
        for (Weapon* w : found) weapons.emplace_back(w);
    }
}

Weapon* WeaponHolder::current() const {
    if (selected < 0 || selected >= static_cast<int>(weapons.size())) return nullptr;
    return weapons[static_cast<std::size_t>(selected)].get();
}

void WeaponHolder::selectWeapon(int index) {
    if (index < 0 || index >= static_cast<int>(weapons.size())) {
        engine::Log::error("WeaponHolder.selectWeapon: no weapon " + std::to_string(index) + " (the hero has " +
                           std::to_string(weapons.size()) + ")");
        return;
    }
    selected = index;
    showInHand();
}

void WeaponHolder::Start() { showInHand(); }

// Runs at Start and after selectWeapon, so writing `selected` directly changes the gun that fires
// but not the model on show.
void WeaponHolder::showInHand() {
    // Only the gun in hand is seen; the others stay holstered out of sight.
    for (std::size_t i = 0; i < weapons.size(); ++i)
        if (Weapon* w = weapons[i].get())
            if (engine::GameObject* look = w->model.get()) look->setActive(static_cast<int>(i) == selected);
}

engine::Vector3 WeaponHolder::muzzleInHand() const {
    if (Weapon* w = current())
        if (engine::GameObject* look = w->model.get()) {
            if (engine::Transform* tip = look->transform().find("Muzzle")) return tip->position();
            return look->transform().position();
        }
    return muzzle();
}

// The height is added along the world's vertical, so a tilted hero does not tilt the offset.
engine::Vector3 WeaponHolder::muzzle() const { return transform().position() + engine::Vector3{0, chestHeight, 0}; }

WeaponHolder::Shot WeaponHolder::fire() {
    Shot shot;
    Weapon* weapon = current();
    if (!weapon) return shot;
    // Reload is tried first, and the click comes only when it refuses, as with a reserve of 0.
    if (weapon->ammo <= 0) {
        // One click a pull of the trigger, not one a frame while it is held.
        if (!weapon->reloading() && !weapon->reload()) weapon->dryFire();
        return shot;
    }
    // This call both checks the timing and spends the round, so everything below happens once per
    // round.
    if (!weapon->takeShot()) return shot;
    shot.fired = true;
    // The hero's own gun is the loudest thing in the mix: whole at the camera.
    engine::sound::at(weapon->shotSound, muzzle(), 1, 1, 20, name(), 10);
    m_lastShotTime = gameObject().world()->time();
    if (auto* animator = gameObject().getComponentInChildren<engine::Animator>()) animator->SetTrigger("shoot");

    engine::Vector3 from = muzzle();
    engine::Vector3 direction = (aimPoint - from).normalized();
    // An aim point exactly on the muzzle gives no direction, so the shot follows the hero's
    // facing.
    if (direction == engine::Vector3{}) direction = transform().forward();
    // Full range is the default end point; a hit below replaces it.
    shot.point = from + direction * weapon->range;
    const engine::Transform& self = transform();
    // Stops at the first collider not skipped as the hero's own, so the hits must come ordered by
    // distance for that to be the nearest.
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(from, direction, weapon->range)) {
        if (hit.collider->transform().isChildOf(self)) continue;
        shot.hit = true;
        shot.point = hit.point;
        shot.normal = hit.normal;
        shot.object = &hit.collider->gameObject();
        const char* impact = "impact_wall";
        // Climbs from the collider to the root, so a hit on a limb finds the Health on its body.
        // The nearest Health ends the climb and its sound replaces the car's; a "Car" without one
        // keeps "impact_car".
        for (engine::Transform* t = &hit.collider->transform(); t; t = t->parent()) {
            if (t->gameObject().tag() == "Car") impact = "impact_car";
            if (auto* health = t->gameObject().getComponent<Health>()) {
                impact = "impact_body";
                health->takeDamage(weapon->damage, transform().position());
                shot.damaged = true;
                ++m_hits;
                m_lastHitTime = gameObject().world()->time();
                break;
            }
        }
        engine::sound::at(impact, hit.point, 0.8f, 1, 140, name());
        break;
    }
    // The flash starts at the gun's model although the ray started at the chest. On a miss the
    // effects get a null object.
    if (auto* effects = gameObject().getComponent<ShotEffects>())
        effects->show(muzzleInHand(), shot.point, shot.normal, shot.object, weapon->muzzleFlash);
    // Reloads on the shot that empties the magazine, without waiting for another pull.
    if (weapon->ammo == 0) weapon->reload();
    return shot;
}

bool WeaponHolder::reload() {
    Weapon* weapon = current();
    return weapon && weapon->reload();
}

std::span<const engine::Operation> WeaponHolder::operations() const {
    // Static because the returned span only points at the array, which must outlive the call.
    static const engine::Operation ops[] = {
        engine::op<&WeaponHolder::selectWeapon>("selectWeapon"),
        engine::op<&WeaponHolder::reload>("reload"),
    };
    return ops;
}

}  // namespace kits::shooter
