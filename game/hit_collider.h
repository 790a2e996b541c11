#pragma once
// An object that strikes cars and enemies physically leaves a hit effect at
// its own position: green on a car, red on an enemy.

#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/template.h"

class HitCollider : public engine::Behaviour {
public:
    std::shared_ptr<const engine::Template> hitParticlesgreen;
    std::shared_ptr<const engine::Template> hitParticleRed;

    void OnCollisionEnter(engine::Collision& collision) override;

private:
    void spawn(const std::shared_ptr<const engine::Template>& effect);
};
