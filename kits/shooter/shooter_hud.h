#pragma once
// The heads-up display. It subscribes to the hero's health when it starts;
// on the hero's death it shows "You are Dead!" and then tells every
// HeroDeathListener on its own object.
//
// Its labels (engine::Text; unset ones are taken from the children "Health",
// "Ammo", "Kills" and "Message" when it starts) show, from LateUpdate on:
// the hero's health rounded up ("100"), the rounds in the magazine of the gun
// in hand, with the reserve when it is limited ("12" or "12/48", "-" without
// a gun), and the enemies defeated since the display started ("0", "1" …).
// The death message goes again once the hero lives again (re-initialised).

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

namespace kits::shooter {

class Health;
class WeaponHolder;

class ShooterHUD : public engine::Behaviour {
public:
    static constexpr const char* kDeathMessage = "You are Dead!";

    /// The hero's health; when unset, the hero motor's object's health.
    engine::Ref<Health> heroHealth;
    /// The hero's guns; when unset, the hero motor's object's holder.
    engine::Ref<WeaponHolder> heroWeapons;
    engine::Ref<engine::Text> healthLabel;
    engine::Ref<engine::Text> ammoLabel;
    engine::Ref<engine::Text> killsLabel;
    engine::Ref<engine::Text> messageLabel;

    /// The message line ("" until something is said).
    const std::string& message() const { return m_message; }
    /// Enemies defeated since the display started.
    int kills() const;

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void heroDied();
    void show(engine::Ref<engine::Text>& label, const std::string& text);

    std::string m_message;
    engine::Ref<Health> m_subscribed;
    int m_subscription = 0;
    int m_defeatsAtStart = 0;
};

}  // namespace kits::shooter
