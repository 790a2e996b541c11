#pragma once
// The mesh an object shows: a MeshRenderer draws it, a MeshCollider may use it.

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshFilter : public Component {
public:
    MeshFilter() = default;
    explicit MeshFilter(std::shared_ptr<const Mesh> mesh) : sharedMesh(std::move(mesh)) {}

    /// nullptr shows nothing.
    std::shared_ptr<const Mesh> sharedMesh;

    std::string typeName() const override { return "MeshFilter"; }
};

}  // namespace engine
