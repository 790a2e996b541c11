#pragma once
// The hero's powers besides the snow storm (which the mission manager runs):
// each operation makes its hazard template at the scene root, with the
// template's rotation, on the ground ahead of the hero: at the hero's front
// position moved by the power's own offset (x to the hero's right, z ahead,
// level with the front position), so the five hazards cast in a row stand
// side by side instead of on one spot (the snow storm keeps the front
// position itself). What a hazard does and how long it lives belong to the
// template (its hazard behaviour, its SelfDestroy or SelfDisable); the
// display's power buttons call these.

#include <memory>
#include <span>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/template.h"

class HeroPowers : public engine::Behaviour {
public:
    std::shared_ptr<const engine::Template> fireStormEffect;
    std::shared_ptr<const engine::Template> spikesEffect;
    std::shared_ptr<const engine::Template> hurricaneEffect;
    std::shared_ptr<const engine::Template> blastEffect;
    // Footprints 6, 6, 8 and 10 m across beside the snow storm's 6 m at the front position.
    engine::Vector3 fireStormOffset{-6.5f, 0, 1};
    engine::Vector3 spikesOffset{6.5f, 0, 1};
    engine::Vector3 hurricaneOffset{-5, 0, 9.5f};
    engine::Vector3 blastOffset{5.5f, 0, 9.5f};

    void FireStormPower();
    void SpikesPower();
    void HurricanePower();
    void BlastPower();
    std::span<const engine::Operation> operations() const override;

private:
    void makeInFront(const std::shared_ptr<const engine::Template>& effect, engine::Vector3 offset, const char* what);
};
