#pragma once
// Draws a mesh deformed by bones: each vertex follows the bones its weights
// name (Mesh::boneWeights index into `bones`). The animator poses the bone
// transforms; this component only says which transforms they are.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/transform.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
public:
    SkinnedMeshRenderer() = default;

    std::shared_ptr<const Mesh> sharedMesh;
    /// Bone i is the transform that bone index i of the mesh's weights follows.
    /// A destroyed bone reads absent and its vertices stay in the bind pose.
    std::vector<Ref<Transform>> bones;
    /// The transform the skeleton hangs from (bounds are taken around it).
    Ref<Transform> rootBone;

    std::string typeName() const override { return "SkinnedMeshRenderer"; }
};

}  // namespace engine
