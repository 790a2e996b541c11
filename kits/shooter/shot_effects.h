#pragma once
// What a shot looks like, for the hero's guns and the soldiers' rifles alike:
// a flash and a light at the muzzle, a tracer streaking to where the shot
// stopped, and an impact there: `heroHit` (red) on the hero, `enemyHit`
// (green) on an enemy, `impact` (sparks, a puff of dust and a mark) on
// anything else. The flash, sparks, puffs and drops are particle bursts of
// their templates; the tracer is a stretched streak. Each piece is made from
// its template at the scene root and ends itself (ShortLived), so nothing
// here is kept across frames. A missing template just shows nothing of that
// piece.

#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/template.h"

namespace kits::shooter {

class ShotEffects : public engine::Behaviour {
public:
    std::shared_ptr<const engine::Template> muzzleFlash;
    std::shared_ptr<const engine::Template> tracer;
    std::shared_ptr<const engine::Template> impact;
    std::shared_ptr<const engine::Template> heroHit;
    std::shared_ptr<const engine::Template> enemyHit;

    /// Shows one shot from `muzzle` to `point`; `hit` is what it met (nullptr:
    /// nothing within range, no impact), `normal` the surface's there. `flash`
    /// is the gun's own flash, a pistol's smaller than a rifle's (none:
    /// `muzzleFlash`).
    void show(engine::Vector3 muzzle, engine::Vector3 point, engine::Vector3 normal, const engine::GameObject* hit,
              const std::shared_ptr<const engine::Template>& flash = nullptr);
    /// Shots shown so far, for tests and the display.
    int shown() const { return m_shown; }

private:
    int m_shown = 0;
};

/// Ends its object `seconds` of game time after it starts.
class ShortLived : public engine::Behaviour {
public:
    float seconds = 0.1f;
    void Start() override;
    void Update() override;

private:
    double m_end = 0;
};

/// A bright streak flying from `from` to `to` at `speed` m/s, `length` long at
/// most: it stretches its object (a unit box) along the way each frame, and
/// ends its object once the streak has arrived.
class Tracer : public engine::Behaviour {
public:
    engine::Vector3 from, to;
    float speed = 220;
    float length = 5;
    float width = 0.035f;
    void Start() override;
    void Update() override;

private:
    void place(float travelled);
    double m_start = 0;
};

void registerShotEffects();

}  // namespace kits::shooter
