/*
 * Works out which transform each bone of a mesh follows. Names are matched against `bones` first,
 * then by a depth-first search from the character down; a mesh without names takes its bone count
 * from its vertex weights.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include <algorithm>
#include <string_view>

#include "engine/core/game_object.h"

namespace engine {

namespace {

Transform* findNamed(Transform& under, std::string_view name) {
    // The object itself is tested before its children, so the first match in depth-first order
    // wins.
    if (under.gameObject().name() == name) return &under;
    for (Transform* child : under.children())
        if (Transform* found = findNamed(*child, name)) return found;
    return nullptr;
}

}  // namespace

std::vector<Transform*> SkinnedMeshRenderer::resolveBones() const {
    std::vector<Transform*> out;
    if (!sharedMesh) return out;
    const auto& names = sharedMesh->boneNames();
    if (names.empty()) {
        // Starting at -1 gives an empty list when there are no weights. A highest index of 5 gives
        // six entries, null where `bones` is shorter.
        int highest = -1;
        for (const BoneWeight& w : sharedMesh->boneWeights())
            for (int k = 0; k < 4; ++k) highest = std::max(highest, w.bones[k]);
        for (int i = 0; i <= highest; ++i)
            out.push_back(static_cast<std::size_t>(i) < bones.size() ? bones[static_cast<std::size_t>(i)].get() : nullptr);
        return out;
    }
    // The character: the object above the skeleton, else the renderer's topmost object.
    Transform* character = rootBone ? rootBone->parent() : nullptr;
    if (!character) {
        character = &gameObject().transform();
        while (character->parent()) character = character->parent();
    }
    for (const std::string& name : names) {
        Transform* found = nullptr;
        for (const Ref<Transform>& bone : bones)
            if (bone && bone->gameObject().name() == name) {
                found = bone.get();
                break;
            }
        if (!found && character) found = findNamed(*character, name);
        // A miss is pushed as null too, so entry i still belongs to name i.
        out.push_back(found);
    }
    return out;
}

}  // namespace engine
