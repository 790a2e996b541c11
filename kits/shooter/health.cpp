/*
 * Keeps a character's hit points and turns the first drop to zero into one round of death
 * callbacks. The dead flag is set before the callbacks run, so damage dealt from inside one
 * returns early; it also blocks refills until a revive clears it.
 */
#include "kits/shooter/health.h"

#include <algorithm>

#include "engine/audio/sound.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace kits::shooter {

void Health::Awake() {
    if (fillOnStart) m_current = maxHealth;
}

void Health::Start() {
    // Filled again here so that a maxHealth changed after Awake still counts; a character killed
    // in between stays at zero.
    if (fillOnStart && !m_dead) m_current = maxHealth;
}

void Health::takeDamage(float amount) {
    // Written as a negated test so that NaN is turned away along with zero and negative amounts.
    if (m_dead || !(amount > 0)) return;
    m_current = std::max(0.0f, m_current - amount);
    engine::Vector3 at = transform().position() + engine::Vector3{0, 1.5f, 0};
    if (m_current > 0) {
        double now = gameObject().world() ? gameObject().world()->time() : 0;
        if (!hurtSound.empty() && now - m_lastHurtSound >= 0.4) {
            m_lastHurtSound = now;
            engine::sound::at(hurtSound, at, 1, 1, 40, name());
        }
        return;
    }
    m_dead = true;
    if (!deathSound.empty()) engine::sound::at(deathSound, at, 1, 1, 30, name());
    // Copy: a subscriber may unsubscribe or destroy this character.
    auto subscribers = m_onDeath;
    for (auto& [id, onDeath] : subscribers) onDeath();
}

void Health::refill() {
    if (!m_dead) m_current = maxHealth;
}

void Health::revive() {
    m_dead = false;
    m_current = maxHealth;
}

int Health::subscribeDeath(std::function<void()> onDeath) {
    m_onDeath.emplace_back(m_nextId, std::move(onDeath));
    return m_nextId++;
}

void Health::unsubscribeDeath(int id) {
    std::erase_if(m_onDeath, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace kits::shooter
