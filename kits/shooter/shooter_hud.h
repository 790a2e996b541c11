#pragma once
// The heads-up display. It subscribes to the hero's health when it starts;
// on the hero's death it shows "You are Dead!" and then tells every
// HeroDeathListener on its own object.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

namespace kits::shooter {

class Health;

class ShooterHUD : public engine::Behaviour {
public:
    static constexpr const char* kDeathMessage = "You are Dead!";

    /// The hero's health; when unset, the hero motor's object's health.
    engine::Ref<Health> heroHealth;

    /// The message line ("" until something is said).
    const std::string& message() const { return m_message; }

    void Start() override;
    void OnDestroy() override;

private:
    void heroDied();

    std::string m_message;
    engine::Ref<Health> m_subscribed;
    int m_subscription = 0;
};

}  // namespace kits::shooter
