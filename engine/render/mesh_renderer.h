#pragma once
// Draws the mesh of the object's MeshFilter with the renderer's materials
// (one material per submesh; a mesh here has one, so the first is used).

#include <memory>
#include <string>

#include "engine/core/handle.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class MeshFilter;

class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
    /// The mesh of the MeshFilter on the same object, nullptr without one.
    std::shared_ptr<const Mesh> mesh() const;

    std::string typeName() const override { return "MeshRenderer"; }

private:
    mutable Ref<MeshFilter> m_filter;
};

}  // namespace engine
