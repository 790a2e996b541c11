#pragma once
// The hero's motor: moves the hero's character from the player's input.
// Publishes itself in `instance` when it is created. `reinitialise()` refills
// health (the hero's Health fills on start) and stamina and resets the ground,
// jump and collision state.

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/statics.h"

namespace kits::shooter {

class HeroMotor : public engine::Behaviour {
public:
    static inline engine::Static<engine::Ref<HeroMotor>> instance{};

    float maxStamina = 100;
    float stamina() const { return m_stamina; }
    bool grounded() const { return m_grounded; }
    bool jumping() const { return m_jumping; }

    void reinitialise();

    void Awake() override;

protected:
    float m_stamina = 100;
    bool m_grounded = true;
    bool m_jumping = false;
    bool m_colliding = false;
};

}  // namespace kits::shooter
