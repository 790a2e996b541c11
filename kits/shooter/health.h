#pragma once
// Hit points of a character. Death is a state reached once: the death event
// goes out when health first reaches zero, and damage after that does nothing.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"

namespace kits::shooter {

class Health : public engine::Behaviour {
public:
    float maxHealth = 100;
    /// Start with full health; the hero's motor relies on it when it refills.
    bool fillOnStart = true;
    /// Clips played from the character when it is hurt (at most every 0.4 s)
    /// and when it dies; empty: silent.
    std::string hurtSound;
    std::string deathSound;

    float current() const { return m_current; }
    bool isDead() const { return m_dead; }
    /// Fraction of the maximum, 0..1.
    float fraction() const { return maxHealth > 0 ? m_current / maxHealth : 0; }

    /// Lowers health (negative amounts are ignored); reaching zero sends the
    /// death event once.
    void takeDamage(float amount);
    /// Back to the maximum; a dead character stays dead.
    void refill();
    /// Dead or not, health and the dead state return to the start (the hero's re-initialise).
    void revive();

    /// Subscribers run in subscription order, on the main thread. Returns an id for unsubscribe.
    int subscribeDeath(std::function<void()> onDeath);
    void unsubscribeDeath(int id);

    void Awake() override;
    void Start() override;

private:
    float m_current = 0;
    bool m_dead = false;
    double m_lastHurtSound = -1e9;
    int m_nextId = 1;
    std::vector<std::pair<int, std::function<void()>>> m_onDeath;
};

}  // namespace kits::shooter
