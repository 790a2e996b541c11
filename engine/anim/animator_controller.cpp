/*
 * Turns a controller definition written with names into checked tables linked by indices. create
 * takes parameters and states before transitions, because each transition is resolved against
 * those two lists. Faulty entries are repaired or dropped on the way, so the animator can use the
 * remaining indices without checking them again. indexBones merges the bone paths of the states'
 * clips into one list, ordered so that a path comes after any other it builds on.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {

// Pairs each test with the parameter types whose stored value it can read; the animator relies on
// this when it evaluates conditions. A trigger can be tested for being set, but not for being
// unset.
bool fits(AnimatorConditionMode mode, AnimatorParameterType type) {
    using M = AnimatorConditionMode;
    using T = AnimatorParameterType;
    switch (mode) {
        case M::If: return type == T::Trigger || type == T::Bool;
        case M::IfNot: return type == T::Bool;
        case M::Greater:
        case M::Less: return type == T::Float || type == T::Int;
        case M::Equals:
        case M::NotEqual: return type == T::Int;
    }
    return false;
}

}  // namespace

const char* toString(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Trigger: return "trigger";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
    }
    return "?";
}

std::shared_ptr<const AnimatorController> AnimatorController::create(AnimatorControllerDefinition d) {
    auto c = std::shared_ptr<AnimatorController>(new AnimatorController());
    c->m_name = std::move(d.name);
    auto fault = [&](const std::string& what) { Log::error("Animator controller '" + c->m_name + "': " + what); };

    for (AnimatorParameter& p : d.parameters) {
        if (p.name.empty()) {
            fault("a parameter without a name is ignored");
        } else if (c->parameterIndex(p.name) >= 0) {
            fault("parameter '" + p.name + "' is declared twice; the second is ignored");
        } else {
            // NaN or infinity becomes 0 without an error line.
            if (!std::isfinite(p.defaultFloat)) p.defaultFloat = 0;
            c->m_parameters.push_back(std::move(p));
        }
    }

    for (AnimatorStateDefinition& s : d.states) {
        // kAnyState is reserved: as the source of a transition it stands for whichever state is
        // playing.
        if (s.name.empty() || s.name == kAnyState) {
            fault("a state may not be called '" + s.name + "'; it is ignored");
            continue;
        }
        if (c->stateIndex(s.name) >= 0) {
            fault("state '" + s.name + "' is declared twice; the second is ignored");
            continue;
        }
        // Speed 0 is allowed and freezes the state's clock.
        if (!std::isfinite(s.speed) || s.speed < 0) {
            fault("state '" + s.name + "' has speed " + std::to_string(s.speed) + "; using 1");
            s.speed = 1;
        }
        c->m_states.push_back({std::move(s.name), std::move(s.clip), s.speed, {}, {}});
    }
    // Needs the finished state list and must run once, since it appends to m_bonePaths and to each
    // state's trackBones.
    c->indexBones();

    for (AnimatorTransitionDefinition& t : d.transitions) {
        std::string label = "transition '" + t.from + "' -> '" + t.to + "'";
        Transition out;
        // -1 comes out both for any state and for an unknown name, so the check below has to look
        // at the name again.
        out.from = t.from == kAnyState ? -1 : c->stateIndex(t.from);
        out.to = c->stateIndex(t.to);
        if (t.from != kAnyState && out.from < 0) {
            fault(label + " leaves an unknown state; ignored");
            continue;
        }
        // A transition to kAnyState ends here too, since no state can have that name.
        if (out.to < 0) {
            fault(label + " goes to an unknown state; ignored");
            continue;
        }
        bool ok = true;
        for (const AnimatorCondition& cond : t.conditions) {
            int p = c->parameterIndex(cond.parameter);
            if (p < 0) {
                fault(label + " tests unknown parameter '" + cond.parameter + "'; ignored");
                ok = false;
                break;
            }
            AnimatorParameterType type = c->m_parameters[p].type;
            // Equals and NotEqual convert the threshold to int, which has no defined result for
            // NaN or infinity.
            if (!fits(cond.mode, type) || !std::isfinite(cond.threshold)) {
                fault(label + " has a condition that does not fit " + toString(type) + " '" + cond.parameter +
                      "'; ignored");
                ok = false;
                break;
            }
            out.conditions.push_back({p, cond.mode, cond.threshold});
        }
        // One bad condition drops the whole transition; keeping the others would let it fire more
        // easily than written.
        if (!ok) continue;
        if (t.exitTime && (!std::isfinite(*t.exitTime) || *t.exitTime < 0)) {
            fault(label + " has an exit time that is not a number >= 0; ignored");
            continue;
        }
        // With nothing to wait for, it would hold at every test.
        if (out.conditions.empty() && !t.exitTime) {
            fault(label + " has neither conditions nor an exit time; ignored");
            continue;
        }
        if (!std::isfinite(t.duration) || t.duration < 0) {
            fault(label + " has duration " + std::to_string(t.duration) + "; using 0");
            t.duration = 0;
        }
        out.exitTime = t.exitTime;
        out.duration = t.duration;
        out.canTransitionToSelf = t.canTransitionToSelf;
        int index = static_cast<int>(c->m_transitions.size());
        c->m_transitions.push_back(std::move(out));
        // Each index lands in exactly one list, in declaration order, which is also the order of
        // priority when several hold.
        if (c->m_transitions.back().from < 0)
            c->m_anyState.push_back(index);
        else
            c->m_states[c->m_transitions.back().from].transitions.push_back(index);
    }

    if (!c->m_states.empty()) {
        // An empty name picks the first state that was kept.
        c->m_defaultState = d.defaultState.empty() ? 0 : c->stateIndex(d.defaultState);
        if (c->m_defaultState < 0) {
            fault("default state '" + d.defaultState + "' is unknown; using '" + c->m_states[0].name + "'");
            c->m_defaultState = 0;
        }
    }
    return c;
}

// Lets the animator find a deep bone from an already found one instead of walking the whole path
// again.
void AnimatorController::indexBones() {
    std::vector<std::string> paths;
    for (const State& state : m_states)
        if (state.clip)
            for (const BoneTrack& track : state.clip->tracks())
                if (std::find(paths.begin(), paths.end(), track.path) == paths.end()) paths.push_back(track.path);
    // "" has depth 0, "Hips" 1 and "Hips/Spine" 2.
    auto depth = [](const std::string& p) { return p.empty() ? 0 : 1 + std::count(p.begin(), p.end(), '/'); };
    // Shallow paths first, so a base always has a smaller index than the paths using it. The
    // stable sort keeps paths of equal depth in the order they were met.
    std::stable_sort(paths.begin(), paths.end(), [&](const auto& a, const auto& b) { return depth(a) < depth(b); });
    for (std::string& path : paths) {
        BonePath bone{path, -1, path};
        // Tries the longest prefix first. With "Hips" listed, "Hips/Spine/Head" tries
        // "Hips/Spine", then finds "Hips" and keeps "Spine/Head" as below. If nothing matches,
        // base stays -1 and below stays the full path. Testing cut > 0 also keeps cut - 1 from
        // wrapping around.
        for (auto cut = path.rfind('/'); cut != std::string::npos && cut > 0; cut = path.rfind('/', cut - 1)) {
            std::string_view prefix(path.data(), cut);
            auto at = std::find_if(m_bonePaths.begin(), m_bonePaths.end(), [&](const BonePath& b) { return b.path == prefix; });
            if (at != m_bonePaths.end()) {
                bone.base = static_cast<int>(at - m_bonePaths.begin());
                bone.below = path.substr(cut + 1);
                break;
            }
        }
        m_bonePaths.push_back(std::move(bone));
    }
    for (State& state : m_states)
        if (state.clip)
            for (const BoneTrack& track : state.clip->tracks()) {
                // The search cannot fail, as the list was built from these same tracks. trackBones
                // thus runs parallel to the clip's tracks.
                auto at = std::find_if(m_bonePaths.begin(), m_bonePaths.end(),
                                       [&](const BonePath& b) { return b.path == track.path; });
                state.trackBones.push_back(static_cast<int>(at - m_bonePaths.begin()));
            }
}

// create also calls this on the half-built list, where a result of 0 or more means a duplicate
// name.
int AnimatorController::parameterIndex(std::string_view name) const {
    for (std::size_t i = 0; i < m_parameters.size(); ++i)
        if (m_parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::stateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace engine
