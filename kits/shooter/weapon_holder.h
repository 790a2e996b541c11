#pragma once
// The hero's guns and the one in hand. A shot is a ray from the hero's chest
// toward `aimPoint` (set each frame by the motor from the player's aim, by the
// bot, or by the window), as far as the weapon's range; the first thing it
// meets that is not the hero takes the weapon's damage on the Health of its
// object or the nearest parent that has one. A magazine that runs dry starts
// its reload by itself.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace kits::shooter {

class Weapon;

class WeaponHolder : public engine::Behaviour {
public:
    /// The guns the equipment window offers, in its order.
    std::vector<engine::Ref<Weapon>> weapons;
    /// Index into `weapons` of the gun in hand.
    int selected = 0;
    /// World point the next shot goes toward.
    engine::Vector3 aimPoint;
    /// Height of the muzzle above the hero's origin (the chest).
    float chestHeight = 1.4f;

    /// The gun in hand; nullptr when the list is empty or the index is outside it.
    Weapon* current() const;
    /// Takes gun `index` in hand (the equipment window's buttons); an index
    /// outside the list is an error line and changes nothing.
    void selectWeapon(int index);
    /// Where shots start.
    engine::Vector3 muzzle() const;
    /// Where the gun in hand shows its shots: its model's "Muzzle", else muzzle().
    engine::Vector3 muzzleInHand() const;

    struct Shot {
        bool fired = false;     ///< a round went
        bool hit = false;       ///< it met something within range
        engine::Vector3 point;  ///< where it stopped
        engine::Vector3 normal; ///< the surface's there (zero when it met nothing)
        engine::GameObject* object = nullptr;  ///< what it met (valid until the end of the frame)
        bool damaged = false;   ///< it found a Health to hurt
    };
    /// Fires the gun in hand if it is ready (see the top of this file).
    Shot fire();
    /// Reloads the gun in hand.
    bool reload();
    /// Total shots that hit a Health, for the display and the bot.
    int hits() const { return m_hits; }
    /// Game time of the last shot that hit a Health (-1 before any), for the hit marker.
    double lastHitTime() const { return m_lastHitTime; }
    /// Game time of the last round fired (-1 before any), for the crosshair's spread.
    double lastShotTime() const { return m_lastShotTime; }

    void Awake() override;
    void Start() override;
    std::span<const engine::Operation> operations() const override;

private:
    void showInHand();
    int m_hits = 0;
    double m_lastHitTime = -1, m_lastShotTime = -1;
};

}  // namespace kits::shooter
