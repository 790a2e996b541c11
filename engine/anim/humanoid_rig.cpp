/*
 * Holds the bone table and derives from it the paths, rest positions and transform hierarchies of
 * the full rig and the lighter crowd rig. The table is indexed by HumanoidBone, so its rows must
 * keep the enum's order. Parents also come before their children, which lets every path and object
 * be made in a single forward pass. Path lists are computed on first use and then shared.
 */
#include "engine/anim/humanoid_rig.h"

#include "engine/core/game_object.h"

namespace engine {

namespace {

// Proportions of a 1.8 m figure; the hips sit 0.95 m above the root.
const HumanoidRig::BoneInfo kBones[HumanoidRig::kBoneCount] = {
    {"Hips", -1, {0, 0.95f, 0}, {0, 0.05f, 0}, {0.32f, 0.16f, 0.2f}},
    {"Spine", 0, {0, 0.12f, 0}, {0, 0.1f, 0}, {0.3f, 0.2f, 0.18f}},
    {"Chest", 1, {0, 0.2f, 0}, {0, 0.12f, 0}, {0.38f, 0.26f, 0.22f}},
    {"Head", 2, {0, 0.3f, 0}, {0, 0.12f, 0}, {0.2f, 0.24f, 0.22f}},
    {"LeftUpperArm", 2, {-0.23f, 0.22f, 0}, {0, -0.14f, 0}, {0.09f, 0.28f, 0.09f}},
    {"LeftLowerArm", 4, {0, -0.28f, 0}, {0, -0.13f, 0}, {0.08f, 0.26f, 0.08f}},
    {"LeftHand", 5, {0, -0.26f, 0}, {0, -0.08f, 0}, {0.07f, 0.16f, 0.04f}},
    {"RightUpperArm", 2, {0.23f, 0.22f, 0}, {0, -0.14f, 0}, {0.09f, 0.28f, 0.09f}},
    {"RightLowerArm", 7, {0, -0.28f, 0}, {0, -0.13f, 0}, {0.08f, 0.26f, 0.08f}},
    {"RightHand", 8, {0, -0.26f, 0}, {0, -0.08f, 0}, {0.07f, 0.16f, 0.04f}},
    {"LeftUpperLeg", 0, {-0.1f, -0.03f, 0}, {0, -0.2f, 0}, {0.13f, 0.42f, 0.13f}},
    {"LeftLowerLeg", 10, {0, -0.42f, 0}, {0, -0.2f, 0}, {0.11f, 0.42f, 0.11f}},
    {"LeftFoot", 11, {0, -0.44f, 0}, {0, -0.03f, 0.06f}, {0.1f, 0.06f, 0.24f}},
    {"RightUpperLeg", 0, {0.1f, -0.03f, 0}, {0, -0.2f, 0}, {0.13f, 0.42f, 0.13f}},
    {"RightLowerLeg", 13, {0, -0.42f, 0}, {0, -0.2f, 0}, {0.11f, 0.42f, 0.11f}},
    {"RightFoot", 14, {0, -0.44f, 0}, {0, -0.03f, 0.06f}, {0.1f, 0.06f, 0.24f}},
};

std::array<std::string, HumanoidRig::kBoneCount> makePaths() {
    std::array<std::string, HumanoidRig::kBoneCount> paths;
    for (std::size_t i = 0; i < HumanoidRig::kBoneCount; ++i) {
        int parent = kBones[i].parent;
        // The parent's path is already complete because its index is lower. Chest, with parent 1,
        // extends "Hips/Spine" to "Hips/Spine/Chest".
        paths[i] = parent < 0 ? kBones[i].name : paths[parent] + "/" + kBones[i].name;
    }
    return paths;
}

// The bone a crowd bone hangs from: its own parent, or the spine's for the chest.
int crowdParent(std::size_t i) {
    int parent = kBones[i].parent;
    // The chest's parent is 1, the spine, so it gets the spine's own parent, 0, the hips. The
    // other omitted bones are hands and feet, which have no children to reattach.
    return parent == static_cast<int>(HumanoidBone::Spine) ? kBones[parent].parent : parent;
}

}  // namespace

bool HumanoidRig::inCrowdRig(HumanoidBone bone) {
    switch (bone) {
        case HumanoidBone::Spine:
        case HumanoidBone::LeftHand:
        case HumanoidBone::RightHand:
        case HumanoidBone::LeftFoot:
        case HumanoidBone::RightFoot: return false;
        default: return true;
    }
}

const std::string& HumanoidRig::crowdPath(HumanoidBone bone) {
    static const auto paths = [] {
        std::array<std::string, kBoneCount> out;
        for (std::size_t i = 0; i < kBoneCount; ++i) {
            // Skipped bones keep an empty string but hold their slot, so the array can still be
            // indexed by bone.
            if (!inCrowdRig(HumanoidBone(i))) continue;
            int parent = crowdParent(i);
            out[i] = parent < 0 ? kBones[i].name : out[parent] + "/" + kBones[i].name;
        }
        return out;
    }();
    return paths[static_cast<std::size_t>(bone)];
}

Vector3 HumanoidRig::crowdRestPosition(HumanoidBone bone) {
    const BoneInfo& b = info(bone);
    // Adds the offset of the missing spine so the chest stays at its full-rig height: 0.12 + 0.2 =
    // 0.32 above the hips. A plain sum is enough because the rest pose sets no rotations.
    if (b.parent == static_cast<int>(HumanoidBone::Spine)) return info(HumanoidBone::Spine).restPosition + b.restPosition;
    return b.restPosition;
}

std::array<Transform*, HumanoidRig::kBoneCount> HumanoidRig::buildCrowd(Transform& root) {
    // Value-initialised, so the bones skipped below stay nullptr and callers must check before
    // using them.
    std::array<Transform*, kBoneCount> bones{};
    for (std::size_t i = 0; i < kBoneCount; ++i) {
        if (!inCrowdRig(HumanoidBone(i))) continue;
        int parent = crowdParent(i);
        // The parent's slot is never null here: crowdParent steps over the spine, and lower
        // indices have been created already.
        Transform& t = GameObject::create(kBones[i].name, parent < 0 ? &root : bones[parent]).transform();
        t.setLocalPosition(crowdRestPosition(HumanoidBone(i)));
        bones[i] = &t;
    }
    return bones;
}

const HumanoidRig::BoneInfo& HumanoidRig::info(HumanoidBone bone) { return kBones[static_cast<std::size_t>(bone)]; }

const std::string& HumanoidRig::path(HumanoidBone bone) {
    static const auto paths = makePaths();
    return paths[static_cast<std::size_t>(bone)];
}

std::array<Transform*, HumanoidRig::kBoneCount> HumanoidRig::build(Transform& root) {
    std::array<Transform*, kBoneCount> bones{};
    for (std::size_t i = 0; i < kBoneCount; ++i) {
        // Hips have parent -1 and hang from the caller's root; each other bone finds its parent
        // already created.
        Transform* parent = kBones[i].parent < 0 ? &root : bones[kBones[i].parent];
        Transform& t = GameObject::create(kBones[i].name, parent).transform();
        t.setLocalPosition(kBones[i].restPosition);
        bones[i] = &t;
    }
    return bones;
}

}  // namespace engine
