#pragma once
// A hit effect that removes itself 10 s after it starts.

#include "engine/core/behaviour.h"

class GreenBloodDestroy : public engine::Behaviour {
public:
    void Start() override;
    /// Destroys the object that carries this behaviour.
    void destroyObject();
    std::span<const engine::Operation> operations() const override;
};
