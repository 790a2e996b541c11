#pragma once
// A hazard that ends itself 15 s of game time after it is enabled. Every
// enabling schedules one more end and disabling cancels none: the first due wins.

#include "engine/core/behaviour.h"

class SelfDisable : public engine::Behaviour {
public:
    void OnEnable() override;
    /// Destroys the object that carries this behaviour.
    void disableObject();
    std::span<const engine::Operation> operations() const override;
};
