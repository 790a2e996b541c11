#include "kits/shooter/enemy_ai.h"

#include <vector>

#include "engine/anim/animator.h"
#include "kits/shooter/health.h"
#include "kits/shooter/listeners.h"

namespace kits::shooter {

void EnemyAI::Awake() {
    m_health = gameObject().getComponent<Health>();
    if (m_health) {
        engine::Ref<EnemyAI> self(this);
        m_deathSubscription = m_health->subscribeDeath([self] {
            if (EnemyAI* enemy = self.get()) enemy->deathStep();
        });
    }
}

void EnemyAI::deathStep() {
    if (m_deathStepDone) return;
    m_deathStepDone = true;
    auto* animator = gameObject().getComponentInChildren<engine::Animator>(true);
    if (animator) {
        animator->setCullingMode(engine::Animator::CullingMode::AlwaysAnimate);
        if (deathMode != DeathMode::Ragdoll) animator->SetBool("isDead", m_health && m_health->isDead());
    }
    std::vector<engine::Ref<engine::Behaviour>> listeners;
    for (const auto& c : gameObject().components())
        if (auto* b = dynamic_cast<engine::Behaviour*>(c.get()); b && dynamic_cast<DefeatListener*>(b) && b->isLive())
            listeners.emplace_back(b);
    for (auto& ref : listeners)
        if (engine::Behaviour* b = ref.get()) dynamic_cast<DefeatListener*>(b)->onDefeated(*this);
    afterDeath();
}

void EnemyAI::afterDeath() {
    if (removeComponentsAfterDeath && deathMode == DeathMode::Ragdoll) destroy();
}

}  // namespace kits::shooter
