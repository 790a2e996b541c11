#pragma once
// A gun: what one shot does and how fast the magazine empties and refills.
// The numbers are plain fields; `preset` copies a pistol's or a rifle's.
// Firing is the WeaponHolder's (kits/shooter/weapon_holder.h); the weapon
// keeps its rounds and its timing on game time, so a paused game neither
// shoots nor reloads.

#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/template.h"

namespace kits::shooter {

class Weapon : public engine::Behaviour {
public:
    enum class Preset { Custom, Pistol, Rifle };

    std::string weaponName = "Pistol";
    /// The clips of a shot, a reload starting and a pull on an empty magazine
    /// (the presets name the game's own).
    std::string shotSound = "pistol_shot";
    std::string reloadSound = "reload";
    std::string emptySound = "empty_click";

    /// A pull on an empty gun with nothing to reload: clicks at the gun's fire
    /// rate, whatever the frame rate. False between clicks.
    bool dryFire();
    /// Health taken from what a shot hits.
    float damage = 25;
    /// Shots per second at most.
    float fireRate = 3;
    int magazineSize = 12;
    /// Seconds of game time from starting a reload to a full magazine.
    float reloadTime = 1.2f;
    /// Metres a shot reaches.
    float range = 40;
    /// Rounds carried besides the magazine; -1 is without limit.
    int reserveAmmo = -1;
    /// Rounds in the magazine now.
    int ammo = 12;
    /// The gun's look in the shooter's hand (its child "Muzzle" is where shots
    /// flash); the WeaponHolder shows it while this is the gun in hand.
    engine::Ref<engine::GameObject> model;
    /// This gun's own muzzle flash; none: the shooter's ShotEffects one.
    std::shared_ptr<const engine::Template> muzzleFlash;

    Preset preset() const { return m_preset; }
    /// Copies the preset's numbers and fills the magazine (Custom changes nothing).
    void setPreset(Preset preset);

    /// Whether a shot may go now: rounds left, no reload running, the last
    /// shot at least 1 / fireRate ago.
    bool ready() const;
    bool reloading() const;
    /// Uses one round and starts the fire-rate wait; false when not ready.
    bool takeShot();
    /// Starts a reload unless one runs, the magazine is full, or no round is left.
    bool reload();

    void Update() override;

private:
    double now() const;
    Preset m_preset = Preset::Pistol;
    double m_nextShot = 0;
    double m_reloadDone = -1;
};

}  // namespace kits::shooter
