#pragma once
// The humanoid rig the game's characters share: a hierarchy of sixteen bone
// objects under a character's root, each carrying the size of the simple shape
// (a box) that draws it. Clips made for this rig (engine/anim/humanoid_clips.h)
// address bones by the paths below, relative to the root.
//
//   Hips ─┬─ Spine ── Chest ─┬─ Head
//         │                  ├─ LeftUpperArm ── LeftLowerArm ── LeftHand
//         │                  └─ RightUpperArm ── RightLowerArm ── RightHand
//         ├─ LeftUpperLeg ── LeftLowerLeg ── LeftFoot
//         └─ RightUpperLeg ── RightLowerLeg ── RightFoot
//
// The crowd's rig is lighter: eleven of those bones, without the spine, the
// hands and the feet (Hips ─ Chest at (0, 0.32, 0), the arms and legs ending
// at the forearms and shins). Clips for it fold the spine into the chest
// (HumanoidClips::forCrowd).
//
// +y is up, +z forward, +x the character's right. Limbs hang along -y from their
// joint at rest, so a positive x rotation swings an arm or a leg backwards and a
// positive x rotation of the spine leans it forwards.

#include <array>
#include <cstddef>
#include <string>

#include "engine/core/math.h"

namespace engine {

class Transform;

enum class HumanoidBone {
    Hips,
    Spine,
    Chest,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
};

class HumanoidRig {
public:
    static constexpr std::size_t kBoneCount = 16;

    struct BoneInfo {
        const char* name;
        int parent;           ///< index of the parent bone; -1 for the hips (under the root)
        Vector3 restPosition; ///< local position at rest
        Vector3 shapeCenter;  ///< centre of the bone's box, local to the bone
        Vector3 shapeSize;    ///< the box's size
    };

    static const BoneInfo& info(HumanoidBone bone);
    /// Path below the rig's root, e.g. "Hips/Spine/Chest/Head".
    static const std::string& path(HumanoidBone bone);

    /// Creates the bones under `root` at their rest pose, in bone order; returns
    /// them indexed by bone.
    static std::array<Transform*, kBoneCount> build(Transform& root);

    static constexpr std::size_t kCrowdBoneCount = 11;
    /// Whether the crowd's rig has the bone.
    static bool inCrowdRig(HumanoidBone bone);
    /// The bone's path in the crowd's rig ("Hips/Chest/Head"); "" for one it lacks.
    static const std::string& crowdPath(HumanoidBone bone);
    /// The bone's rest position in the crowd's rig (the chest's takes the spine's too).
    static Vector3 crowdRestPosition(HumanoidBone bone);
    /// The crowd's rig under `root` at rest, indexed by bone; nullptr for the bones it lacks.
    static std::array<Transform*, kBoneCount> buildCrowd(Transform& root);
};

}  // namespace engine
