/*
 * Plays one controller state, or two during a cross-fade, and writes the resulting local
 * placements to the bones. bind turns the controller's bone paths into slots and a table of tracks
 * per state; update then moves the clocks, looks for a transition and lets pose read that table.
 * The table is indexed by the current controller's states, so a swap clears m_bound and bind must
 * run again before the next pose. Events are gathered while the clocks move but called last, when
 * state and bones are final for the frame.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_system.h"
#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {

const std::string kNoName;


}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
    setRuntimeAnimatorController(std::move(controller));
}

// ---- Lifecycle ------------------------------------------------------------------

void Animator::onEnabled() {
    // An object outside a world has no system to join; m_system then stays null and onDisabled has
    // nothing to leave.
    if (World* world = gameObject().world()) {
        m_system = &world->subsystem<AnimationSystem>();
        m_system->join(*this);
    }
    // Binding here keeps a scene's first frame to posing: its tree is complete by now.
    if (m_controller && !m_bound && m_controller->defaultState() >= 0) bind(false);
}

void Animator::onDisabled() {
    if (m_system) m_system->leave(*this);
    m_system = nullptr;
}

// ---- Controller and parameters ------------------------------------------------------

void Animator::setRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller) {
    // Two nulls also compare equal, so clearing an animator that has no controller does nothing.
    if (controller == m_controller) return;
    std::vector<Value> values;
    if (controller) {
        for (const AnimatorParameter& p : controller->parameters()) {
            // The type test keeps a trigger from starting out set, whatever its defaultBool says.
            Value v{p.defaultFloat, p.defaultInt, p.type == AnimatorParameterType::Bool && p.defaultBool};
            if (m_controller) {
                // m_controller is still the old one here and m_values is still in its order, so
                // one index serves both. That is why the members are replaced only after the loop.
                int old = m_controller->parameterIndex(p.name);
                if (old >= 0 && m_controller->parameters()[old].type == p.type) v = m_values[old];
            }
            values.push_back(v);
        }
    }
    m_controller = std::move(controller);
    m_values = std::move(values);
    // The slots stay, but m_posed and m_stateTracks describe the old controller until bind
    // rebuilds them.
    m_bound = false;
    restart();
}

void Animator::restart() {
    m_current = {m_controller ? m_controller->defaultState() : -1, 0};
    m_next = {};
    m_fading = false;
    m_fadeElapsed = m_fadeDuration = 0;
}

// Gives the index shared by the controller's parameter list and m_values, or -1 after logging why
// there is none. A parameter of another type is refused, not converted.
int Animator::parameter(std::string_view name, AnimatorParameterType type, const char* use) const {
    int index = m_controller ? m_controller->parameterIndex(name) : -1;
    if (index >= 0 && m_controller->parameters()[index].type == type) return index;
    // Set every frame by motors and kits: the message is only built when something is wrong.
    std::string where = "Animator on '" + this->name() + "': " + use + "('" + std::string(name) + "')";
    if (!m_controller)
        Log::error(where + " without a controller");
    else if (index < 0)
        Log::error(where + ": controller '" + m_controller->name() + "' has no such parameter");
    else
        Log::error(where + ": it is a " + toString(m_controller->parameters()[index].type) + ", not a " + toString(type));
    return -1;
}

void Animator::SetTrigger(std::string_view name) {
    if (int i = parameter(name, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0) m_values[i].b = true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (int i = parameter(name, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0) m_values[i].b = false;
}

bool Animator::isTriggerSet(std::string_view name) const {
    int i = parameter(name, AnimatorParameterType::Trigger, "isTriggerSet");
    return i >= 0 && m_values[i].b;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (int i = parameter(name, AnimatorParameterType::Bool, "SetBool"); i >= 0) m_values[i].b = value;
}

bool Animator::GetBool(std::string_view name) const {
    int i = parameter(name, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && m_values[i].b;
}

void Animator::SetFloat(std::string_view name, float value) {
    // NaN compares false both ways, so a stored one would silence Greater and Less conditions
    // alike.
    if (!std::isfinite(value)) {
        Log::error("Animator on '" + this->name() + "': SetFloat('" + std::string(name) + "') with a value that is not finite");
        return;
    }
    if (int i = parameter(name, AnimatorParameterType::Float, "SetFloat"); i >= 0) m_values[i].f = value;
}

float Animator::GetFloat(std::string_view name) const {
    int i = parameter(name, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? m_values[i].f : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (int i = parameter(name, AnimatorParameterType::Int, "SetInteger"); i >= 0) m_values[i].i = value;
}

int Animator::GetInteger(std::string_view name) const {
    int i = parameter(name, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? m_values[i].i : 0;
}

// At 0 the clocks stand still, but update still tests transitions and poses the bones.
void Animator::setSpeed(float speed) { m_speed = std::isfinite(speed) && speed > 0 ? speed : 0.0f; }

const std::string& Animator::currentStateName() const {
    return m_controller && m_current.state >= 0 ? m_controller->states()[m_current.state].name : kNoName;
}

const std::string& Animator::nextStateName() const {
    // m_next.state is a usable index only while m_fading is set; otherwise it is -1.
    return m_controller && m_fading ? m_controller->states()[m_next.state].name : kNoName;
}

float Animator::normalizedTime() const {
    if (!m_controller || m_current.state < 0) return 0;
    // Three seconds into a two second state gives 1.5.
    return static_cast<float>(m_current.time / m_controller->states()[m_current.state].length());
}

// ---- The frame ----------------------------------------------------------------------

void Animator::bind(bool report) {
    // Binding a crowd is the first frame of a scene: keep it to a few allocations per animator.
    struct Found {
        Transform* bone;
        int posed;  // index into m_posed, -1 when missing
    };
    static std::vector<Found> found;  // main thread only, like every component
    const auto& paths = m_controller->bonePaths();
    found.assign(paths.size(), {nullptr, -1});
    m_posed.clear();
    m_posed.reserve(paths.size());
    m_slots.reserve(m_slots.size() + paths.size());
    const bool fresh = m_slots.empty();
    bool missing = false;
    for (std::size_t p = 0; p < paths.size(); ++p) {
        const auto& path = paths[p];
        // The controller lists a base path before the paths that build on it, so its entry in
        // found is already filled. A missing base makes the bones below it missing too, without
        // another search.
        Transform* base = path.base < 0 ? &transform() : found[path.base].bone;
        Transform* bone = !base || path.below.empty() ? base : base->find(path.below);
        if (!bone) {
            missing = true;
            // The quiet pass only remembers that something is missing, which makes update bind
            // again and report it.
            if (!report) continue;
            std::string clip;
            for (const auto& state : m_controller->states())
                for (std::size_t t = 0; t < state.trackBones.size() && clip.empty(); ++t)
                    if (state.trackBones[t] == static_cast<int>(p)) clip = state.clip->name();
            Log::error("Animator on '" + name() + "': clip '" + clip + "' animates '" + path.path +
                       "', which is not below the object");
            continue;
        }
        // Slots outlive controller swaps, so a bone keeps the rest pose it had when first seen.
        int slot = -1;
        if (!fresh)
            for (std::size_t i = 0; i < m_slots.size() && slot < 0; ++i)
                if (m_slots[i].bone.handle() == bone->handle()) slot = static_cast<int>(i);
        if (slot < 0) {
            slot = static_cast<int>(m_slots.size());
            // The rest pose is the bone's placement at this moment, so the slot must exist before
            // pose first writes to the bone.
            m_slots.push_back({Ref<Transform>(bone), {bone->localPosition(), bone->localRotation()}});
        }
        // Missing bones get no place in m_posed, so it can be shorter than paths; found maps
        // between the two numberings.
        found[p] = {bone, static_cast<int>(m_posed.size())};
        m_posed.push_back(slot);
    }
    const auto& states = m_controller->states();
    const std::size_t width = m_posed.size();
    // One row per state, one column per bone found. With 3 bones found, the cell for state 2 and
    // bone 1 is 2 * 3 + 1 = 7. Cells left at -1 make pose use the rest pose.
    m_stateTracks.assign(states.size() * width, -1);
    for (std::size_t s = 0; s < states.size(); ++s)
        for (std::size_t t = 0; t < states[s].trackBones.size(); ++t)
            if (int posed = found[states[s].trackBones[t]].posed; posed >= 0)
                m_stateTracks[s * width + posed] = static_cast<int>(t);
    // A reporting bind counts as done even with bones missing; otherwise update would search and
    // log again every frame.
    m_bound = report || !missing;
}

// Tells whether the exit time, if there is one, has been reached and all conditions hold now. Both
// times are seconds played in the current state, before and after this frame's step.
bool Animator::conditionsHold(const AnimatorController::Transition& t, double previousTime, double time) const {
    if (t.exitTime) {
        const auto& state = m_controller->states()[m_current.state];
        double length = state.length();
        double e = *t.exitTime;
        double before = previousTime / length, now = time / length;
        bool perLap = state.clip && state.clip->loop() && e < 1;
        // Per lap, the exit time counts only in the step that crosses it. With length 2 and e =
        // 0.75, going from 1.4 s to 1.6 s is 0.7 to 0.8 laps: floor(0.05) = 0 exceeds floor(-0.05)
        // = -1, so it is reached. Otherwise it stays reached once passed, so conditions may come
        // true later.
        bool reached = perLap ? std::floor(now - e) > std::floor(before - e) : now >= e;
        if (!reached) return false;
    }
    for (const auto& c : t.conditions) {
        const Value& v = m_values[c.parameter];
        bool isInt = m_controller->parameters()[c.parameter].type == AnimatorParameterType::Int;
        // Greater and Less accept both number types, so an int is compared as a float: 3 is
        // greater than a threshold of 2.5.
        float number = isInt ? static_cast<float>(v.i) : v.f;
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: holds = v.b; break;
            case AnimatorConditionMode::IfNot: holds = !v.b; break;
            case AnimatorConditionMode::Greater: holds = number > c.threshold; break;
            case AnimatorConditionMode::Less: holds = number < c.threshold; break;
            // The threshold loses its fraction, so 2.7 tests for 2.
            case AnimatorConditionMode::Equals: holds = v.i == static_cast<int>(c.threshold); break;
            case AnimatorConditionMode::NotEqual: holds = v.i != static_cast<int>(c.threshold); break;
        }
        if (!holds) return false;
    }
    return true;
}

// Any-state transitions go before the state's own, and within each list the first that holds wins.
// -1 means stay.
int Animator::findTransition(double previousTime, double time) const {
    const auto& transitions = m_controller->transitions();
    for (int index : m_controller->anyStateTransitions()) {
        const auto& t = transitions[index];
        // Without this, an any-state condition that stays true would restart its own target every
        // frame.
        if (t.to == m_current.state && !t.canTransitionToSelf) continue;
        if (conditionsHold(t, previousTime, time)) return index;
    }
    for (int index : m_controller->states()[m_current.state].transitions)
        if (conditionsHold(transitions[index], previousTime, time)) return index;
    return -1;
}

void Animator::take(int index) {
    const auto& t = m_controller->transitions()[index];
    // Only the triggers this transition tested are spent; others stay set for a later one.
    for (const auto& c : t.conditions)
        if (m_controller->parameters()[c.parameter].type == AnimatorParameterType::Trigger) m_values[c.parameter].b = false;
    if (t.duration <= 0) {
        // The new state starts at 0 whatever the old one overshot, and a pose in this same frame
        // already shows it.
        m_current = {t.to, 0};
        return;
    }
    m_next = {t.to, 0};
    m_fading = true;
    m_fadeElapsed = 0;
    m_fadeDuration = t.duration;
}

void Animator::pose() {
    const auto& states = m_controller->states();
    const AnimationClip* clipA = states[m_current.state].clip.get();
    const std::size_t width = m_posed.size();
    // The current state's row of the table, one entry per bone in m_posed. This is only valid
    // after bind has run for this controller.
    const int* tracksA = m_stateTracks.data() + m_current.state * width;
    const float timeA = clipA ? clipA->clipTime(m_current.time) : 0;
    const AnimationClip* clipB = nullptr;
    const int* tracksB = nullptr;
    float timeB = 0, weight = 0;
    if (m_fading) {
        clipB = states[m_next.state].clip.get();
        tracksB = m_stateTracks.data() + m_next.state * width;
        timeB = clipB ? clipB->clipTime(m_next.time) : 0;
        // 0.05 s into a 0.2 s fade gives 0.25.
        weight = m_fadeDuration > 0 ? std::clamp(m_fadeElapsed / m_fadeDuration, 0.0f, 1.0f) : 1.0f;
    }
    for (std::size_t k = 0; k < width; ++k) {
        const Slot& slot = m_slots[m_posed[k]];
        // A slot can outlast its bone, so each lookup may come back empty and the bone is then
        // skipped.
        Transform* bone = slot.bone.get();
        if (!bone) continue;
        // A state without a clip has -1 in its whole row, so a null clipA is never used here. The
        // same holds for clipB below.
        BonePose p = tracksA[k] >= 0 ? clipA->sample(tracksA[k], timeA, slot.rest) : slot.rest;
        if (m_fading && weight > 0) {  // a fade's first frame is all source
            BonePose q = tracksB[k] >= 0 ? clipB->sample(tracksB[k], timeB, slot.rest) : slot.rest;
            p.position = Vector3::lerp(p.position, q.position, weight);
            p.rotation = slerpUnit(p.rotation, q.rotation, weight);
        }
        // An unchanged bone keeps its version, so nothing downstream thinks it moved.
        if (bone->localPosition() == p.position && bone->localRotation() == p.rotation) continue;
        // Writes stay quiet during the loop; m_moved remembers which bones still have to announce
        // their change.
        bone->setLocalQuietly(p.position, p.rotation);
        m_moved.push_back(bone);
    }
    // The rig changes once: a bone's change covers its subtree, so a moved
    // bone under a moved bone posed before it has already changed.
    const std::uint64_t since = Transform::latestVersion();
    // m_moved follows m_posed, which follows the controller's shallow-first path order, so a
    // parent settles before the bones below it.
    for (Transform* bone : m_moved) bone->settle(since);
    m_moved.clear();
}

void Animator::update(float deltaTime) {
    if (!m_controller || m_current.state < 0) return;
    bool hidden = m_cullingMode != CullingMode::AlwaysAnimate && !m_visible;
    // Leaving before the clocks move means a fully culled animator later resumes where it stopped.
    if (hidden && m_cullingMode == CullingMode::CullCompletely) return;
    if (!m_bound) bind(true);

    // Events may swap the controller or drop the last owner of a clip: hold it until they have run.
    std::shared_ptr<const AnimatorController> controller = m_controller;
    const auto& states = controller->states();
    const float step = deltaTime * m_speed;
    m_events.clear();
    // Moves one clock and collects the events it passed. It returns the old time, which
    // findTransition needs to see an exit time being crossed.
    auto advance = [&](Playing& playing) {
        double before = playing.time;
        playing.time += static_cast<double>(step) * states[playing.state].speed;
        if (const auto& clip = states[playing.state].clip) clip->crossedEvents(before, playing.time, m_events);
        return before;
    };

    double before = advance(m_current);
    if (m_fading) {
        advance(m_next);
        // The fade runs on the animator's step alone; the speeds of the two states do not change
        // how long it takes.
        m_fadeElapsed += step;
        if (m_fadeElapsed >= m_fadeDuration) {
            // The entered state keeps the time it gathered during the fade. Its own transitions
            // are first tested in the next frame, as this branch excludes the search below.
            m_current = m_next;
            m_next = {};
            m_fading = false;
        }
    } else if (int t = findTransition(before, m_current.time); t >= 0) {
        take(t);
    }

    // Only posing depends on visibility here: clocks, transitions and events go on under
    // CullUpdateTransforms.
    if (!hidden) pose();

    if (m_events.empty()) return;
    std::vector<const AnimationEvent*> events;
    // Walking a local list keeps the loop independent of m_events, whatever the called operations
    // do.
    events.swap(m_events);
    for (const AnimationEvent* e : events) {
        std::optional<std::string_view> arg;
        // The view points into the clip's own event, which the controller held above keeps alive.
        if (e->argument) arg = *e->argument;
        bool received = false;
        for (Behaviour* b : gameObject().getComponents<Behaviour>()) {
            if (!b->findOperation(e->operation)) continue;
            received = true;
            b->callOperation(e->operation, arg);
        }
        if (!received)
            Log::error("Animator on '" + name() + "': event '" + e->operation + "' has no receiver on the object");
    }
    events.clear();
    if (m_events.empty()) m_events.swap(events);  // keep the capacity for the next frame
}

}  // namespace engine
