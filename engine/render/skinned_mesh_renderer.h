#pragma once
// Draws a mesh deformed by bones: each vertex follows the bones its weights
// name. A mesh that names its bones (Mesh::boneNames, as a glTF skin does)
// follows the transforms of those names: among `bones` first, else anywhere
// under the character that carries the renderer (the object above `rootBone`,
// or the renderer's own root), so a model drops onto any rig with the same
// bone names. A mesh without bone names indexes `bones` directly. The animator
// or the ragdoll poses the bone transforms; this component only says which
// transforms they are.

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

    /// The transform each bone of the mesh follows, index for index with the
    /// mesh's bones (nullptr where none is found); empty without a mesh.
    std::vector<Transform*> resolveBones() const;

    std::string typeName() const override { return "SkinnedMeshRenderer"; }
};

}  // namespace engine
