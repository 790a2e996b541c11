#pragma once
// The game's character controllers, built on the humanoid clips. All three
// share one parameter set, so a character keeps its parameters when its
// controller is swapped and a trigger meant for another controller is never an
// unknown name:
//   triggers "isheat1" … "isheat7", "shoot"; bools "isDead" (false),
//   "isGrounded" (true); float "speed" (0).
//
// standard()   hero and enemies. Idle ⇄ Walk ⇄ Run by "speed" (above 0.1 walks,
//              above 4 runs); "shoot" plays Shoot, then back to Idle; "isGrounded"
//              false falls, true lands in Idle; "isheat7" fast-walks, "isheat3"
//              walks (and "speed" then decides).
// pedestrian() the city's characters, Idle at first. The start animations:
//              "isheat1" LookAround, "isheat2" Wave, "isheat3" Walk, "isheat4" Talk,
//              "isheat5" Dance, "isheat6" Clap, "isheat7" FastWalk, each from any
//              state (again while it plays: restarts it).
// crowd()      pedestrian()'s states and triggers on the crowd's lighter rig
//              (HumanoidRig::crowdPath), its clips folded for it.
// casting()    the power-casting controller: Cast once, then Idle.
// In all three "isDead" true goes to Dead from any state and holds it; false
// again stands the character up in Idle. Triggers fired at a dead character wait,
// as every unused trigger does, until it stands up.

#include <memory>
#include <vector>

#include "engine/anim/animator_controller.h"

namespace engine {

class HumanoidController {
public:
    static std::shared_ptr<const AnimatorController> standard();
    static std::shared_ptr<const AnimatorController> pedestrian();
    static std::shared_ptr<const AnimatorController> crowd();
    static std::shared_ptr<const AnimatorController> casting();

    /// The parameter set the three share.
    static std::vector<AnimatorParameter> parameters();
};

}  // namespace engine
