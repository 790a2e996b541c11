#pragma once
// Clips for the humanoid rig (engine/anim/humanoid_rig.h), made from curves
// rather than files: real limb rotations over time, sampled into keys. Each is
// built once per process and shared.
//
// Loops: Idle, Walk, FastWalk, Run, Fall, and the pedestrians' LookAround,
// Wave, Talk, Dance, Clap. Played once and held at the end: Shoot, Cast, Dead.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace engine {

class HumanoidClips {
public:
    static std::shared_ptr<const AnimationClip> idle();
    static std::shared_ptr<const AnimationClip> walk();
    static std::shared_ptr<const AnimationClip> fastWalk();
    static std::shared_ptr<const AnimationClip> run();
    static std::shared_ptr<const AnimationClip> shoot();
    static std::shared_ptr<const AnimationClip> cast();
    static std::shared_ptr<const AnimationClip> fall();
    static std::shared_ptr<const AnimationClip> dead();
    static std::shared_ptr<const AnimationClip> lookAround();
    static std::shared_ptr<const AnimationClip> wave();
    static std::shared_ptr<const AnimationClip> talk();
    static std::shared_ptr<const AnimationClip> dance();
    static std::shared_ptr<const AnimationClip> clap();

    /// Every clip above, in that order.
    static const std::vector<std::shared_ptr<const AnimationClip>>& all();
    /// By clip name ("Idle", "Walk" …); nullptr for an unknown name.
    static std::shared_ptr<const AnimationClip> byName(std::string_view name);

    /// The clip for the crowd's lighter rig (HumanoidRig::crowdPath): the chest
    /// carries what the spine did, so it stands where the full rig's chest
    /// would; the hands' and feet's tracks go; tracks of other paths stay.
    static std::shared_ptr<const AnimationClip> forCrowd(const AnimationClip& clip);
};

}  // namespace engine
