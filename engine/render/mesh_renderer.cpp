#include "engine/render/mesh_renderer.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh_filter.h"

namespace engine {

std::shared_ptr<const Mesh> MeshRenderer::mesh() const {
    // Asked for every frame by the renderer: the filter found once is kept while it lives.
    const MeshFilter* filter = m_filter.get();
    if (!filter) {
        MeshFilter* found = gameObject().getComponent<MeshFilter>();
        m_filter = found;
        filter = found;
    }
    return filter ? filter->sharedMesh : nullptr;
}

}  // namespace engine
