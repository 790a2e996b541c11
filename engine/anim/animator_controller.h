#pragma once
// Animator controllers: the state machine an Animator runs.
//
// A controller is an immutable shared asset (`std::shared_ptr<const
// AnimatorController>`) made from a definition: parameters with defaults,
// states (a clip and a speed each), transitions between them and a default
// state. Names in the definition are resolved once here, so a running animator
// works with indices only.
//
// Transitions, as an Animator evaluates them each frame while no cross-fade runs:
//  - "Any State" transitions are tried first, then those leaving the current
//    state, each list in definition order; the first that holds is taken.
//  - A transition holds when every condition holds and, with an exit time, the
//    source state's normalized time has reached it (for a looping clip and an
//    exit time below 1: has passed it in this lap).
//  - Taking a transition consumes the triggers its conditions test.
//  - An "Any State" transition never re-enters the state it targets unless it
//    says `canTransitionToSelf`.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace engine {

enum class AnimatorParameterType { Trigger, Bool, Float, Int };
/// "trigger", "bool", "float", "int".
const char* toString(AnimatorParameterType type);

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;

    static AnimatorParameter trigger(std::string name) { return {std::move(name), AnimatorParameterType::Trigger}; }
    static AnimatorParameter boolean(std::string name, bool value = false) {
        return {std::move(name), AnimatorParameterType::Bool, 0, 0, value};
    }
    static AnimatorParameter floating(std::string name, float value = 0) {
        return {std::move(name), AnimatorParameterType::Float, value};
    }
    static AnimatorParameter integer(std::string name, int value = 0) {
        return {std::move(name), AnimatorParameterType::Int, 0, value};
    }
};

/// If: a trigger is set or a bool is true. IfNot: a bool is false.
/// Greater / Less: a float or int against the threshold. Equals / NotEqual: an int.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;

    static AnimatorCondition trigger(std::string name) { return {std::move(name), AnimatorConditionMode::If}; }
    static AnimatorCondition isTrue(std::string name) { return {std::move(name), AnimatorConditionMode::If}; }
    static AnimatorCondition isFalse(std::string name) { return {std::move(name), AnimatorConditionMode::IfNot}; }
    static AnimatorCondition greater(std::string name, float v) {
        return {std::move(name), AnimatorConditionMode::Greater, v};
    }
    static AnimatorCondition less(std::string name, float v) { return {std::move(name), AnimatorConditionMode::Less, v}; }
    static AnimatorCondition equals(std::string name, int v) {
        return {std::move(name), AnimatorConditionMode::Equals, static_cast<float>(v)};
    }
};

struct AnimatorStateDefinition {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  ///< may be null: the state holds the rest pose
    float speed = 1;                            ///< multiplies the animator's speed; >= 0
};

struct AnimatorTransitionDefinition {
    std::string from;  ///< a state name, or AnimatorController::kAnyState
    std::string to;
    std::vector<AnimatorCondition> conditions;
    std::optional<float> exitTime = std::nullopt;  ///< normalized time of `from`; none: conditions alone decide
    float duration = 0;             ///< cross-fade in seconds; 0 switches at once
    bool canTransitionToSelf = false;
};

struct AnimatorControllerDefinition {
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorStateDefinition> states;
    std::vector<AnimatorTransitionDefinition> transitions;
    std::string defaultState;  ///< empty: the first state
};

class AnimatorController {
public:
    static constexpr std::string_view kAnyState = "Any State";

    struct State {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
        float speed = 1;
        std::vector<int> transitions;  ///< indices into transitions(), in definition order
        std::vector<int> trackBones;   ///< per track of the clip: index into bonePaths()
        /// Length used for normalized time: the clip's, or 1 s without a clip.
        float length() const { return clip ? clip->length() : 1.0f; }
    };
    struct Condition {
        int parameter = 0;
        AnimatorConditionMode mode = AnimatorConditionMode::If;
        float threshold = 0;
    };
    struct Transition {
        int from = -1;  ///< -1: any state
        int to = 0;
        std::vector<Condition> conditions;
        std::optional<float> exitTime;
        float duration = 0;
        bool canTransitionToSelf = false;
    };

    /// Checks and freezes a definition. Faults are error lines naming the
    /// controller and what is wrong, and are left out: a state or parameter name
    /// used twice (the second is dropped), a transition naming an unknown state or
    /// parameter, a condition that does not fit its parameter's type, a
    /// transition with neither conditions nor an exit time, a negative or
    /// non-finite speed or duration (read as 1 and 0). An unknown default state
    /// falls back to the first state. A controller without states is valid and
    /// animates nothing.
    static std::shared_ptr<const AnimatorController> create(AnimatorControllerDefinition definition);

    const std::string& name() const { return m_name; }
    const std::vector<AnimatorParameter>& parameters() const { return m_parameters; }
    const std::vector<State>& states() const { return m_states; }
    const std::vector<Transition>& transitions() const { return m_transitions; }
    /// Indices of the "Any State" transitions, in definition order.
    const std::vector<int>& anyStateTransitions() const { return m_anyState; }
    /// -1 when the controller has no states.
    int defaultState() const { return m_defaultState; }
    /// A bone path some state's clip animates. Listed once each, parents before
    /// children, so an animator finds each bone once, one level below a bone it
    /// has already found.
    struct BonePath {
        std::string path;
        int base = -1;        ///< index of the longest listed path this one extends; -1: the animator's object
        std::string below;    ///< the rest of the path, below `base`
    };
    const std::vector<BonePath>& bonePaths() const { return m_bonePaths; }

    /// -1 when there is none of that name.
    int parameterIndex(std::string_view name) const;
    int stateIndex(std::string_view name) const;

private:
    AnimatorController() = default;
    void indexBones();

    std::string m_name;
    std::vector<AnimatorParameter> m_parameters;
    std::vector<State> m_states;
    std::vector<Transition> m_transitions;
    std::vector<int> m_anyState;
    std::vector<BonePath> m_bonePaths;
    int m_defaultState = -1;
};

}  // namespace engine
