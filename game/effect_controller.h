#pragma once
// Releases the pieces of an ice effect 1 s after it starts: each piece is
// activated, its box collider switched on and given a rigid body, so that
// physics carries it from then on.

#include <span>
#include <vector>

#include "engine/core/behaviour.h"

class EffectController : public engine::Behaviour {
public:
    /// The pieces, released in this order.
    std::vector<engine::Ref<engine::GameObject>> icebergs;

    /// Schedules Init 1 s later.
    void Start() override;
    void Init();
    std::span<const engine::Operation> operations() const override;
};
