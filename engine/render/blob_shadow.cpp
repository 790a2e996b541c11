/*
 * Keeps a shadow in the render scene's list while it is enabled; leaving looks the scene up
 * without assuming that it still exists.
 */
#include "engine/render/blob_shadow.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/render_scene.h"

namespace engine {

void BlobShadow::onEnabled() {
    if (World* world = gameObject().world()) RenderScene::join(world->subsystem<RenderScene>().m_blobShadows, *this);
}

void BlobShadow::onDisabled() {
    if (World* world = gameObject().world())
        if (auto* scene = world->findSubsystem<RenderScene>()) RenderScene::leave(scene->m_blobShadows, *this);
}

}  // namespace engine
