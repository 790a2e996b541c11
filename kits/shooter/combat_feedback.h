#pragma once
// What the display tells a player in a fight, on the aiming overlay:
//  - the crosshair: four bars round the screen's centre (where the camera's
//    centre ray, and so the hero's shots, go), drawn apart by `spread` canvas
//    units, opening while the hero moves and for a moment after each shot;
//  - the hit marker, shown for `hitMarkerSeconds` after a shot of the hero's
//    lands on something with health;
//  - the damage flash, red at the screen's edges, fading over `flashSeconds`
//    after the hero is hit, and the direction marker on a ring round the
//    centre toward the one who shot (in the camera's frame), for `markerSeconds`,
//    an Icon on it turned to point out at him;
//  - the low-health warning while the hero lives below `lowHealthFraction`.
// It reads the hero (HeroMotor::instance) each LateUpdate and only moves and
// shows its own interface objects; unset ones are simply not shown.

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class CanvasGroup;
class GameObject;
class RectTransform;
}  // namespace engine

namespace kits::shooter {

class CombatFeedback : public engine::Behaviour {
public:
    /// The crosshair's bars are its children "Top", "Bottom", "Left" and "Right".
    engine::Ref<engine::GameObject> crosshair;
    engine::Ref<engine::GameObject> hitMarker;
    engine::Ref<engine::CanvasGroup> damageFlash;
    engine::Ref<engine::GameObject> damageMarker;
    engine::Ref<engine::CanvasGroup> lowHealth;

    float restSpread = 9;
    float moveSpread = 14;
    float shotSpread = 18;
    float markerRadius = 170;
    float hitMarkerSeconds = 0.2f;
    float flashSeconds = 0.6f;
    float markerSeconds = 1.5f;
    float lowHealthFraction = 0.3f;

    /// The bars' distance from the centre in the last LateUpdate.
    float spread() const { return m_spread; }

    void LateUpdate() override;

private:
    float m_spread = 0;
    engine::Vector3 m_lastHero;
    bool m_seenHero = false;
};

void registerCombatFeedback();

}  // namespace kits::shooter
