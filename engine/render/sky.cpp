/*
 * Lists the sky in its world's RenderScene when enabled and takes it out when disabled; without a
 * world both hooks do nothing.
 */
#include "engine/render/sky.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/render_scene.h"

namespace engine {

void Sky::onEnabled() {
    if (World* world = gameObject().world()) RenderScene::join(world->subsystem<RenderScene>().m_skies, *this);
}

void Sky::onDisabled() {
    if (World* world = gameObject().world())
        if (auto* scene = world->findSubsystem<RenderScene>()) RenderScene::leave(scene->m_skies, *this);
}

}  // namespace engine
