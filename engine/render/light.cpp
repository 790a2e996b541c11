/*
 * Checks a light's brightness and range, and enters the light in its world's RenderScene list
 * while it is enabled.
 */
#include "engine/render/light.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/render_scene.h"

namespace engine {

// NaN fails isfinite and becomes 0 too, so a bad value darkens the light instead of throwing.
void Light::setIntensity(float intensity) { m_intensity = std::isfinite(intensity) && intensity > 0 ? intensity : 0; }

void Light::setRange(float range) {
    if (!std::isfinite(range) || !(range > 0)) throw std::invalid_argument("light range must be finite and above 0");
    m_range = range;
}

void Light::onEnabled() {
    // An object without a world joins no list.
    if (World* world = gameObject().world()) RenderScene::join(world->subsystem<RenderScene>().m_lights, *this);
}

void Light::onDisabled() {
    if (World* world = gameObject().world())
        if (auto* scene = world->findSubsystem<RenderScene>()) RenderScene::leave(scene->m_lights, *this);
}

}  // namespace engine
