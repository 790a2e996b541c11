#pragma once
// Animators: run an AnimatorController on an object and pose the bones below it.
//
// What a caller may rely on:
//  - A live animator (enabled, object active) advances once per frame in the
//    world's animate phase (engine/core/world.h step 10), by deltaTime × speed ×
//    the state's speed. A disabled animator does not advance and leaves its bones
//    where they are; enabling it again continues where it stopped.
//  - Per frame: the playing states advance, a finished cross-fade completes, then
//    (while no cross-fade runs) one transition may be taken (see
//    engine/anim/animator_controller.h); then the bones are posed; then the
//    animation events passed this frame call their operations, in play order, on
//    every behaviour of the animator's object that has an operation of that name
//    (enabled or not, as a message to the object); an event nobody receives is
//    an error line.
//  - Parameters set before the animate phase (in Update, a timer, a routine) are
//    seen in the same frame. A trigger stays set until a transition consumes it
//    or ResetTrigger clears it.
//  - Swapping the controller restarts in the new controller's default state at
//    time 0, drops any cross-fade, keeps the values of parameters whose name and
//    type the new controller shares, and gives the others their defaults.
//    Setting the controller it already runs changes nothing.
//  - During a cross-fade of d seconds, t seconds in (deltaTime × speed summed),
//    every bone is the blend of the two states' poses with weight t / d on the
//    state being entered.
//  - Bones are found by path below the animator's object when it goes live (for
//    a scene or template: when its batch closes, with the whole tree built), or
//    at its first update after a controller swap, a rebind(), or when a bone was
//    missing when it went live. A bone that some state of the controller
//    animates but the current one does not is held at its rest pose (its local
//    values when the animator first bound it).
//  - Culling: with CullUpdateTransforms the animator advances but does not pose
//    while not visible; with CullCompletely it does nothing while not visible.
//    AlwaysAnimate ignores visibility. Visibility is true until a renderer says
//    otherwise.
//  - Unknown parameter names are error lines, never faults; getters then read
//    false / 0.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/enableable.h"
#include "engine/core/handle.h"

namespace engine {

class AnimationSystem;

class Animator : public Enableable {
public:
    enum class CullingMode { AlwaysAnimate, CullUpdateTransforms, CullCompletely };

    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);

    const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return m_controller; }
    /// Restarts in the new controller's default state (see the header note).
    /// nullptr stops posing; the bones stay where they are.
    void setRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller);

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    /// Whether the trigger is set and not yet consumed.
    bool isTriggerSet(std::string_view name) const;

    CullingMode cullingMode() const { return m_cullingMode; }
    void setCullingMode(CullingMode mode) { m_cullingMode = mode; }
    bool visible() const { return m_visible; }
    /// Set by whoever draws the object.
    void setVisible(bool visible) { m_visible = visible; }

    float speed() const { return m_speed; }
    /// Negative and non-finite speeds are taken as 0.
    void setSpeed(float speed);

    /// The state playing (the source while a cross-fade runs); "" without a controller.
    const std::string& currentStateName() const;
    /// The state being entered during a cross-fade, else "".
    const std::string& nextStateName() const;
    /// Seconds played in the current state divided by its length; passes 1 on every lap.
    float normalizedTime() const;
    bool isInTransition() const { return m_fading; }

    /// Finds the bones again, e.g. after the rig below the object was rebuilt.
    void rebind() { m_bound = false; }

    std::string typeName() const override { return "Animator"; }

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class AnimationSystem;

    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Playing {
        int state = -1;
        double time = 0;  // seconds played in the state
    };
    struct Slot {
        Ref<Transform> bone;
        BonePose rest;
    };

    /// One frame: advance, transitions, pose (unless culled), events.
    void update(float deltaTime);
    /// Finds the bones. With `report`, missing ones are error lines; without, a
    /// missing bone leaves the animator unbound, to be bound (and reported) by its
    /// first update.
    void bind(bool report);
    void restart();
    bool conditionsHold(const AnimatorController::Transition& t, double previousTime, double time) const;
    int findTransition(double previousTime, double time) const;
    void take(int transition);
    void pose();
    int parameter(std::string_view name, AnimatorParameterType type, const char* use) const;

    std::shared_ptr<const AnimatorController> m_controller;
    std::vector<Value> m_values;  // parallel to the controller's parameters
    Playing m_current, m_next;
    bool m_fading = false;
    float m_fadeElapsed = 0, m_fadeDuration = 0;

    bool m_bound = false;
    std::vector<Slot> m_slots;                    // every bone this animator has posed, kept across swaps
    std::vector<int> m_posed;                     // slots the current controller poses
    std::vector<Transform*> m_moved;              // the bones a pose moved, until they change at its end
    std::vector<int> m_stateTracks;               // [state × m_posed.size() + k]: the track posing m_posed[k], or -1
    std::vector<const AnimationEvent*> m_events;  // scratch

    CullingMode m_cullingMode = CullingMode::AlwaysAnimate;
    bool m_visible = true;
    float m_speed = 1;
    AnimationSystem* m_system = nullptr;
};

}  // namespace engine
