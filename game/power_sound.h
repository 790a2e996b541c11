#pragma once
// A power's sound while its hazard lives: `loopSound` from the hazard as long
// as it stands, `startSound` once as it appears (the blast's explosion), and
// `endSound` where it stood when it goes (not when the scene is left). The
// casting sound plays from the hero as the power is used. The hero's powers
// give their hazards one.

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

class PowerSound : public engine::Behaviour {
public:
    std::string startSound;
    std::string loopSound;
    std::string endSound;

    /// The sounds of one of the powers by its name ("snow-storm", "fire-storm",
    /// "spikes", "hurricane", "blast"), put on `hazard`; the casting sound
    /// plays at `caster`. An unknown name adds nothing.
    static void give(engine::GameObject& hazard, std::string_view power, engine::Vector3 caster);

    void Start() override;
    void OnDestroy() override;
    std::string typeName() const override { return "PowerSound"; }

private:
    engine::Ref<engine::AudioSource> m_loop;
};
