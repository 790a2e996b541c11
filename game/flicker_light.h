#pragma once
// A light that flickers like a fire: its intensity wavers around
// `baseIntensity` by up to `flicker` of it, `speed` times a second or so, on
// game time (a paused game holds it still). An EffectFade above it dims the
// light through `fade`.

#include "engine/core/behaviour.h"

class FlickerLight : public engine::Behaviour {
public:
    float baseIntensity = 2;
    /// 0 steady .. 1 down to dark at the dips.
    float flicker = 0.4f;
    float speed = 8;
    /// Multiplies the intensity; EffectFade lowers it to 0.
    float fade = 1;

    void Update() override;

private:
    float m_time = 0;
};
