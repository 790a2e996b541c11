#pragma once
// An effect or hazard that ends itself 20 s of game time after it starts, and
// can set off one of its blast pieces when the scene asks.

#include <vector>

#include "engine/core/behaviour.h"

class SelfDestroy : public engine::Behaviour {
public:
    /// Blast pieces; entry 0 is never chosen, so the scene gives at least 20.
    std::vector<engine::Ref<engine::GameObject>> blastthings;

    void Start() override;
    /// Destroys the object that carries this behaviour.
    void DestroyThisObject();
    /// Activates blastthings[r] for r drawn uniformly from 1 to 19. With fewer
    /// than 20 entries it is an error line and nothing is activated.
    void blast();
    std::span<const engine::Operation> operations() const override;
};
