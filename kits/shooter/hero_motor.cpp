#include "kits/shooter/hero_motor.h"

#include "kits/shooter/health.h"

namespace kits::shooter {

void HeroMotor::Awake() {
    instance = engine::Ref<HeroMotor>(this);
    m_stamina = maxStamina;
}

void HeroMotor::reinitialise() {
    if (auto* health = gameObject().getComponent<Health>()) health->revive();
    m_stamina = maxStamina;
    m_grounded = true;
    m_jumping = false;
    m_colliding = false;
}

}  // namespace kits::shooter
