#pragma once
// An enemy soldier of the kit. Its death step runs at most once per enemy:
// the first run sets the once-flag, every later request does nothing. The kit
// runs it when the enemy's health reaches zero; the game's hazards run it
// directly. In order: the animator animates even off screen; in the death
// modes with an animation the animator bool "isDead" takes the dead state of
// the enemy's health (false for a defeat by a hazard); every DefeatListener on
// the enemy's object is told; then the kit's own further death handling
// (ragdoll, removal of its components) follows.

#include "engine/core/behaviour.h"

namespace kits::shooter {

class Health;

class EnemyAI : public engine::Behaviour {
public:
    enum class DeathMode { Animation, AnimationWithRagdoll, Ragdoll };

    DeathMode deathMode = DeathMode::Animation;
    /// After the death handling, the kit removes this behaviour (and the
    /// enemy's moving parts): at once for a ragdoll death, after the death
    /// animation otherwise.
    bool removeComponentsAfterDeath = true;
    /// Seconds the death animation plays before removal.
    float deathAnimationSeconds = 2.0f;

    /// The once-flag: true from the first run of the death step on.
    bool deathStepDone() const { return m_deathStepDone; }
    /// The death step (see the top of this file). Safe to call any number of times.
    void deathStep();

    void Awake() override;

protected:
    /// The kit's further death handling, after the listeners.
    virtual void afterDeath();

private:
    Health* m_health = nullptr;
    int m_deathSubscription = 0;
    bool m_deathStepDone = false;
};

}  // namespace kits::shooter
