/*
 * Describes the characters' animation graphs as data, named states with clips plus the transitions
 * between them, and hands each to AnimatorController::create. Small helpers make the recurring
 * transition shapes, and addDeath appends the shared dead state once a definition's own lists are
 * filled. Each controller is built on first request and kept in a function-local static, so later
 * callers share one immutable object.
 */
#include "engine/anim/humanoid_controller.h"

#include <string>

#include "engine/anim/humanoid_clips.h"

namespace engine {

namespace {

using C = AnimatorCondition;
constexpr float kBlend = 0.25f;
// Idle has no direct way to Run: at speed 5 it passes this threshold into Walk, then the next one
// into Run.
constexpr float kWalkSpeed = 0.1f;
constexpr float kRunSpeed = 4.0f;

// Leaves the exit time unset, so the conditions alone decide when the transition is taken.
AnimatorTransitionDefinition when(std::string from, std::string to, std::vector<AnimatorCondition> conditions,
                                  float duration = kBlend) {
    return {std::move(from), std::move(to), std::move(conditions), std::nullopt, duration};
}

// A trigger fired again while its state plays restarts the state, so the trigger
// is consumed instead of lingering until the state is next left.
AnimatorTransitionDefinition onTrigger(const std::string& trigger, std::string to, float duration = kBlend) {
    // The isDead condition keeps a trigger from pulling a dead character out of Dead through the
    // any-state source.
    AnimatorTransitionDefinition t{std::string(AnimatorController::kAnyState), std::move(to),
                                   {C::trigger(trigger), C::isFalse("isDead")}, std::nullopt, duration};
    t.canTransitionToSelf = true;
    return t;
}

// Sets no conditions, so the exit time alone releases the state.
AnimatorTransitionDefinition afterPlaying(std::string from, std::string to, float exitTime = 1, float duration = kBlend) {
    return {std::move(from), std::move(to), {}, exitTime, duration};
}

using ClipFor = std::shared_ptr<const AnimationClip> (*)(std::shared_ptr<const AnimationClip>);

std::shared_ptr<const AnimationClip> asMade(std::shared_ptr<const AnimationClip> clip) { return clip; }
std::shared_ptr<const AnimationClip> forCrowd(std::shared_ptr<const AnimationClip> clip) {
    return HumanoidClips::forCrowd(*clip);
}

// The definition needs an Idle state, which the revival transition names. Pass the clip function
// used for its other states, so that Dead addresses the same rig.
void addDeath(AnimatorControllerDefinition& d, ClipFor clip = asMade) {
    d.states.push_back({"Dead", clip(HumanoidClips::dead())});
    d.transitions.push_back(when(std::string(AnimatorController::kAnyState), "Dead", {C::isTrue("isDead")}, 0.15f));
    d.transitions.push_back(when("Dead", "Idle", {C::isFalse("isDead")}, 0.4f));
}

}  // namespace

std::vector<AnimatorParameter> HumanoidController::parameters() {
    std::vector<AnimatorParameter> p;
    for (int i = 1; i <= 7; ++i) p.push_back(AnimatorParameter::trigger("isheat" + std::to_string(i)));
    p.push_back(AnimatorParameter::trigger("shoot"));
    p.push_back(AnimatorParameter::boolean("isDead", false));
    // Starts true because standard() sends a living character to Fall while this is false.
    p.push_back(AnimatorParameter::boolean("isGrounded", true));
    p.push_back(AnimatorParameter::floating("speed", 0));
    return p;
}

std::shared_ptr<const AnimatorController> HumanoidController::standard() {
    static const auto controller = [] {
        AnimatorControllerDefinition d{"HumanoidStandard", parameters(), {}, {}, "Idle"};
        d.states = {{"Idle", HumanoidClips::idle()},   {"Walk", HumanoidClips::walk()},
                    {"Run", HumanoidClips::run()},     {"FastWalk", HumanoidClips::fastWalk()},
                    {"Shoot", HumanoidClips::shoot()}, {"Fall", HumanoidClips::fall()}};
        std::string any(AnimatorController::kAnyState);
        // FastWalk has no exit of its own: a trigger, a fall or death ends it. Walk started by
        // isheat3 at speed 0 drops back to Idle, as 0 is below kWalkSpeed.
        d.transitions = {
            when(any, "Fall", {C::isFalse("isGrounded"), C::isFalse("isDead")}, 0.15f),
            when("Fall", "Idle", {C::isTrue("isGrounded")}, 0.15f),
            onTrigger("shoot", "Shoot", 0.1f),
            afterPlaying("Shoot", "Idle", 1, 0.15f),
            onTrigger("isheat7", "FastWalk"),
            onTrigger("isheat3", "Walk"),
            when("Idle", "Walk", {C::greater("speed", kWalkSpeed)}),
            when("Walk", "Idle", {C::less("speed", kWalkSpeed)}),
            when("Walk", "Run", {C::greater("speed", kRunSpeed)}),
            when("Run", "Walk", {C::less("speed", kRunSpeed)}),
        };
        // Must follow the assignments above, which replace the whole lists and would discard what
        // this adds.
        addDeath(d);
        return AnimatorController::create(std::move(d));
    }();
    return controller;
}

namespace {

// Passes each clip through the given function, so one graph serves both rigs. No state has a timed
// return: a show lasts until another trigger or death.
std::shared_ptr<const AnimatorController> makePedestrian(const char* name, ClipFor clip) {
    AnimatorControllerDefinition d{name, HumanoidController::parameters(), {}, {}, "Idle"};
    d.states = {{"Idle", clip(HumanoidClips::idle())},   {"LookAround", clip(HumanoidClips::lookAround())},
                {"Wave", clip(HumanoidClips::wave())},   {"Walk", clip(HumanoidClips::walk())},
                {"Talk", clip(HumanoidClips::talk())},   {"Dance", clip(HumanoidClips::dance())},
                {"Clap", clip(HumanoidClips::clap())},   {"FastWalk", clip(HumanoidClips::fastWalk())}};
    // The order is the mapping: index 0 answers isheat1 with LookAround, index 6 answers isheat7
    // with FastWalk. Each name must match a state above.
    const char* shows[] = {"LookAround", "Wave", "Walk", "Talk", "Dance", "Clap", "FastWalk"};
    for (int i = 0; i < 7; ++i) d.transitions.push_back(onTrigger("isheat" + std::to_string(i + 1), shows[i]));
    addDeath(d, clip);
    return AnimatorController::create(std::move(d));
}

}  // namespace

std::shared_ptr<const AnimatorController> HumanoidController::pedestrian() {
    static const auto controller = makePedestrian("HumanoidPedestrian", asMade);
    return controller;
}

std::shared_ptr<const AnimatorController> HumanoidController::crowd() {
    static const auto controller = makePedestrian("HumanoidCrowd", forCrowd);
    return controller;
}

std::shared_ptr<const AnimatorController> HumanoidController::casting() {
    static const auto controller = [] {
        AnimatorControllerDefinition d{"HumanoidCasting", parameters(), {}, {}, "Cast"};
        // Idle is the target of both the timed exit and the revival, so a character that stands up
        // again does not recast.
        d.states = {{"Cast", HumanoidClips::cast()}, {"Idle", HumanoidClips::idle()}};
        d.transitions = {afterPlaying("Cast", "Idle", 1, 0.3f)};
        addDeath(d);
        return AnimatorController::create(std::move(d));
    }();
    return controller;
}

}  // namespace engine
