#pragma once
// The hero's powers besides the snow storm (which the mission manager runs):
// each operation makes its hazard template at the scene root, with the
// template's rotation, at the hero's front position. What a hazard does and
// how long it lives belong to the template (its hazard behaviour, its
// SelfDestroy or SelfDisable); the display's power buttons call these.

#include <memory>
#include <span>

#include "engine/core/behaviour.h"
#include "engine/core/template.h"

class HeroPowers : public engine::Behaviour {
public:
    std::shared_ptr<const engine::Template> fireStormEffect;
    std::shared_ptr<const engine::Template> spikesEffect;
    std::shared_ptr<const engine::Template> hurricaneEffect;
    std::shared_ptr<const engine::Template> blastEffect;

    void FireStormPower();
    void SpikesPower();
    void HurricanePower();
    void BlastPower();
    std::span<const engine::Operation> operations() const override;

private:
    void makeInFront(const std::shared_ptr<const engine::Template>& effect, const char* what);
};
