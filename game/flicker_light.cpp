/*
 * Computes the light's intensity from accumulated time on each update, so equal times give equal
 * light.
 */
#include "game/flicker_light.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/property_registry.h"
#include "engine/core/time.h"
#include "engine/render/light.h"

void FlickerLight::Update() {
    m_time += engine::Time::deltaTime();
    auto* light = gameObject().getComponent<engine::Light>();
    if (!light) return;
    // Three unrelated sines read as a flame's unsteadiness without a random draw.
    float t = m_time * speed;
    // The sine weights add up to 0.25 + 0.15 + 0.1 = 0.5, so the wave stays within 0 to 1.
    float wave = 0.5f + 0.25f * std::sin(t * 1.7f) + 0.15f * std::sin(t * 3.1f + 1.3f) + 0.1f * std::sin(t * 7.3f + 0.4f);
    float f = std::clamp(flicker, 0.0f, 1.0f);
    // With the default values, wave 0 gives the full 2 and wave 1 gives 2 * (1 - 0.4) = 1.2.
    light->setIntensity(baseIntensity * std::clamp(fade, 0.0f, 1.0f) * (1 - f * std::clamp(wave, 0.0f, 1.0f)));
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<FlickerLight>("FlickerLight", "Behaviour")
        .field("baseIntensity", &FlickerLight::baseIntensity)
        .field("flicker", &FlickerLight::flicker)
        .field("speed", &FlickerLight::speed)
        .field("fade", &FlickerLight::fade);
    return true;
}();
}  // namespace
