#include "engine/render/mesh_renderer.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh_filter.h"

namespace engine {

std::shared_ptr<const Mesh> MeshRenderer::mesh() const {
    const MeshFilter* filter = gameObject().getComponent<MeshFilter>();
    return filter ? filter->sharedMesh : nullptr;
}

}  // namespace engine
