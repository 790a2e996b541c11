/*
 * Keeps a gun's rounds and two deadlines in world time: the earliest next shot, and the end of a
 * running reload, negative when none runs. Shots and dry clicks push the first; reload sets the
 * second, and Update moves the rounds once it has passed.
 */
#include "kits/shooter/weapon.h"

#include <algorithm>

#include "engine/audio/sound.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace kits::shooter {

void Weapon::setPreset(Preset preset) {
    m_preset = preset;
    switch (preset) {
        case Preset::Custom: return;
        case Preset::Pistol:
            weaponName = "Pistol";
            shotSound = "pistol_shot";
            damage = 25, fireRate = 3, magazineSize = 12, reloadTime = 1.2f, range = 40;
            break;
        case Preset::Rifle:
            weaponName = "Rifle";
            shotSound = "rifle_shot";
            damage = 20, fireRate = 8, magazineSize = 30, reloadTime = 2.0f, range = 60;
            break;
    }
    ammo = magazineSize;
}

double Weapon::now() const {
    engine::World* world = gameObject().world();
    return world ? world->time() : 0;
}

bool Weapon::reloading() const { return m_reloadDone >= 0; }

bool Weapon::ready() const { return ammo > 0 && !reloading() && now() >= m_nextShot; }

bool Weapon::takeShot() {
    if (!ready()) return false;
    --ammo;
    // At fireRate 8 the next shot waits 0.125 s; a rate of zero or less pushes it 1e9 seconds
    // away.
    m_nextShot = now() + (fireRate > 0 ? 1.0 / fireRate : 1e9);
    return true;
}

bool Weapon::dryFire() {
    if (ammo > 0 || reloading() || now() < m_nextShot) return false;
    m_nextShot = now() + (fireRate > 0 ? 1.0 / fireRate : 1e9);
    engine::sound::at(emptySound, transform().position(), 0.7f, 1, 60, name());
    return true;
}

bool Weapon::reload() {
    if (reloading() || ammo >= magazineSize || reserveAmmo == 0) return false;
    m_reloadDone = now() + std::max(0.0f, reloadTime);
    engine::sound::at(reloadSound, transform().position(), 0.8f, 1, 60, name());
    return true;
}

void Weapon::Update() {
    if (!reloading() || now() < m_reloadDone) return;
    m_reloadDone = -1;
    // Counted when the reload ends: with 5 of 12 loaded and 4 in reserve, wanted is 7, taken 4,
    // leaving ammo 9 and reserve 0. A negative reserve is never drawn down.
    int wanted = std::max(0, magazineSize - ammo);
    int taken = reserveAmmo < 0 ? wanted : std::min(wanted, reserveAmmo);
    ammo += taken;
    if (reserveAmmo >= 0) reserveAmmo -= taken;
}

}  // namespace kits::shooter
