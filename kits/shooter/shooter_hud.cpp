#include "kits/shooter/shooter_hud.h"

#include <vector>

#include "kits/shooter/health.h"
#include "kits/shooter/hero_motor.h"
#include "kits/shooter/listeners.h"

namespace kits::shooter {

void ShooterHUD::Start() {
    Health* health = heroHealth.get();
    if (!health)
        if (HeroMotor* motor = HeroMotor::instance->get()) health = motor->gameObject().getComponent<Health>();
    if (!health) return;
    m_subscribed = health;
    engine::Ref<ShooterHUD> self(this);
    m_subscription = health->subscribeDeath([self] {
        if (ShooterHUD* hud = self.get()) hud->heroDied();
    });
}

void ShooterHUD::OnDestroy() {
    if (Health* health = m_subscribed.get()) health->unsubscribeDeath(m_subscription);
}

void ShooterHUD::heroDied() {
    m_message = kDeathMessage;
    std::vector<engine::Ref<engine::Behaviour>> listeners;
    for (const auto& c : gameObject().components())
        if (auto* b = dynamic_cast<engine::Behaviour*>(c.get()); b && dynamic_cast<HeroDeathListener*>(b) && b->isLive())
            listeners.emplace_back(b);
    for (auto& ref : listeners)
        if (engine::Behaviour* b = ref.get()) dynamic_cast<HeroDeathListener*>(b)->onHeroDeath();
}

}  // namespace kits::shooter
