/*
 * Copies the hero's health, ammunition and the defeat count into text labels each frame, and turns
 * the hero's death into a message and a round of callbacks. Start finds the labels and the hero's
 * components and subscribes to the death; LateUpdate polls from then on, and OnDestroy hands the
 * subscription back. References are resolved at the moment of use, so a label or hero that has
 * gone is skipped.
 */
#include "kits/shooter/shooter_hud.h"

#include <cmath>
#include <vector>

#include "engine/ui/text.h"
#include "kits/shooter/enemy_ai.h"
#include "kits/shooter/health.h"
#include "kits/shooter/hero_motor.h"
#include "kits/shooter/listeners.h"
#include "kits/shooter/weapon.h"
#include "kits/shooter/weapon_holder.h"

namespace kits::shooter {

namespace {
engine::Text* childLabel(const engine::Transform& parent, std::string_view name) {
    for (engine::Transform* child : parent.children())
        if (child->gameObject().name() == name) return child->gameObject().getComponent<engine::Text>();
    return nullptr;
}
}  // namespace

void ShooterHUD::Start() {
    // The defeat count is a static total that outlives this display: with 7 at the start and 10
    // now, kills() gives 3.
    m_defeatsAtStart = EnemyAI::defeats;
    if (!healthLabel) healthLabel = childLabel(transform(), "Health");
    if (!ammoLabel) ammoLabel = childLabel(transform(), "Ammo");
    if (!killsLabel) killsLabel = childLabel(transform(), "Kills");
    if (!messageLabel) messageLabel = childLabel(transform(), "Message");
    HeroMotor* motor = HeroMotor::instance->get();
    if (!heroWeapons && motor) heroWeapons = motor->gameObject().getComponent<WeaponHolder>();
    Health* health = heroHealth.get();
    if (!health && motor) health = motor->gameObject().getComponent<Health>();
    if (!health) return;
    heroHealth = health;
    // Kept apart from the public heroHealth, which may be pointed elsewhere later: the
    // subscription id belongs to this Health.
    m_subscribed = health;
    engine::Ref<ShooterHUD> self(this);
    m_subscription = health->subscribeDeath([self] {
        if (ShooterHUD* hud = self.get()) hud->heroDied();
    });
}

int ShooterHUD::kills() const { return EnemyAI::defeats - m_defeatsAtStart; }

void ShooterHUD::show(engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get(); t && t->text != text) t->text = text;
}

void ShooterHUD::LateUpdate() {
    if (Health* health = heroHealth.get()) {
        // Rounded up so that a living hero with 0.3 left reads 1, not 0.
        show(healthLabel, std::to_string(static_cast<int>(std::ceil(health->current()))));
        // A hero brought back (the motor's re-initialise) is not dead any more.
        if (!health->isDead() && m_message == kDeathMessage) {
            m_message.clear();
            show(messageLabel, m_message);
        }
    }
    std::string ammo = "-";
    if (WeaponHolder* holder = heroWeapons.get())
        if (Weapon* w = holder->current()) {
            ammo = std::to_string(w->ammo);
            // A negative reserve means unlimited and is left out; an empty one still shows, as
            // "12/0".
            if (w->reserveAmmo >= 0) ammo += "/" + std::to_string(w->reserveAmmo);
        }
    show(ammoLabel, ammo);
    show(killsLabel, std::to_string(kills()));
}

void ShooterHUD::OnDestroy() {
    if (Health* health = m_subscribed.get()) health->unsubscribeDeath(m_subscription);
}

void ShooterHUD::heroDied() {
    m_message = kDeathMessage;
    show(messageLabel, m_message);
    // Gathered before any is called, since a listener may change the components being walked; the
    // references then drop those destroyed meanwhile.
    std::vector<engine::Ref<engine::Behaviour>> listeners;
    for (const auto& c : gameObject().components())
        if (auto* b = dynamic_cast<engine::Behaviour*>(c.get()); b && dynamic_cast<HeroDeathListener*>(b) && b->isLive())
            listeners.emplace_back(b);
    for (auto& ref : listeners)
        if (engine::Behaviour* b = ref.get()) dynamic_cast<HeroDeathListener*>(b)->onHeroDeath();
}

}  // namespace kits::shooter
