/*
 * Runs the life of game objects and steps the frame. Components are brought live through goLive(),
 * which makes a behaviour wait for its Awake and queues its Start, and they are taken down through
 * leaveLive(). Destruction has two halves: requestDestroy() marks and queues, then
 * removeDestroyed() runs the callbacks, sweeps the raw pointers out of the lists and frees the
 * memory last. Game callbacks can create, switch off or destroy objects in the middle of these
 * steps, so the loops around them walk by index, swap a queue into a local first, or hold Ref
 * handles.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "engine/core/log.h"
#include "engine/core/module.h"

namespace engine {

namespace {
// Top of a stack of worlds linked through m_previous. Each constructor puts its world here and
// each destructor puts back the one it found, so nested worlds must be destroyed in reverse order
// of creation.
World* g_current = nullptr;
// Distance in list entries. With 20 behaviours, i = 3 fetches entry 11, and from i = 12 on nothing
// is left to fetch.
constexpr std::size_t kPrefetchAhead = 8;
// Bounds the re-runs of a phase that keeps creating work for itself (a Start
// that activates an object whose Start activates another …).
constexpr int kMaxStartRounds = 64;
// An OnDisable or OnDestroy may create objects during an unload, which can take another round to
// remove; this keeps such a chain from looping forever.
constexpr int kMaxUnloadRounds = 16;

// Drops the null entries runPhase() leaves behind. Erasing inside that loop would shift the
// entries it has yet to visit.
void compact(std::vector<Behaviour*>& list, bool& dirty) {
    if (!dirty) return;
    std::erase(list, nullptr);
    dirty = false;
}

// Sequence numbers are unique within a world, so the unstable std::sort still gives exactly one
// order.
bool bySequence(const Component* a, const Component* b) { return a->sequence() < b->sequence(); }
}  // namespace

// Runs once per subsystem type, from the static in subsystemId(). The ids are shared by all worlds
// in the process, so a world's m_subsystemById can have null gaps for types it never made. The
// counter is atomic because two types may be asked for first on different threads.
std::size_t World::nextSubsystemId() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

// g_current is set before the modules install, so an install function can already reach this world
// through current().
World::World() : m_scenes(*this) {
    m_previous = g_current;
    g_current = this;
    for (const Module& module : engineModules())
        if (module.install) module.install(*this);
}

World::~World() {
    // Shut down like a final unload: every object goes, persistent ones too.
    for (int round = 0; round < kMaxUnloadRounds && !m_objects.empty(); ++round) {
        // With this flag set, createObject() queues new root objects for destruction at once, so
        // what a dying object creates goes too.
        m_unloading = true;
        // Marking runs no game callbacks, so m_objects does not grow under this loop. Roots are
        // enough, as requestDestroy() walks down to the children.
        for (auto& object : m_objects)
            if (!object->m_transform->parent()) requestDestroy(*object);
        removeDestroyed();
    }
    // Routines and timers go before the subsystems, so whatever they still hold is released while
    // the subsystems exist.
    m_routines.clear();
    m_timers.clear();
    m_unscaledTimers.clear();
    // The lookup table empties before its owners do: findSubsystem() then returns nullptr instead
    // of a pointer to a subsystem that is being destroyed.
    m_subsystemById.clear();
    m_subsystems.clear();
    g_current = m_previous;
}

// Needs a running world. The assert vanishes when NDEBUG is defined, so code that may run without
// a world has to use currentOrNull().
World& World::current() {
    assert(g_current && "no engine::World is running");
    return *g_current;
}

World* World::currentOrNull() { return g_current; }

// ---- Objects -----------------------------------------------------------------

GameObject& World::createObject(std::string name, Transform* parent, bool rectTransform) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject& object = *owned;
    object.m_world = this;
    // The reference taken above stays good when m_objects grows, because the vector moves the
    // owning pointers and not the objects.
    m_objects.push_back(std::move(owned));

    std::unique_ptr<Transform> transform = rectTransform && m_rectTransformFactory ? m_rectTransformFactory()
                                                                                     : std::make_unique<Transform>();
    if (rectTransform && m_rectTransformFactory) ++m_rectTransformsMade;
    transform->m_gameObject = &object;
    transform->m_sequence = m_nextSequence++;
    object.m_transform = transform.get();
    // The transform bypasses attachComponent() and so is not brought live here; collectSubtree()
    // and closeBatch() skip it as well.
    object.m_components.push_back(std::move(transform));
    if (parent) {
        object.m_transform->m_parent = parent;
        parent->m_children.push_back(object.m_transform);
    }
    object.m_activeInHierarchy = !parent || parent->gameObject().activeInHierarchy();
    // While m_inBatch is set, attachComponent() and refreshComponent() return before any callback;
    // closeBatch() makes up for it.
    if (m_batchDepth > 0) {
        object.m_inBatch = true;
        m_batchCreated.push_back(&object);
    }
    // Whatever an unloading scene creates goes with it.
    if (m_unloading && !parent) requestDestroy(object);
    return object;
}

void World::attachComponent(GameObject& object, std::unique_ptr<Component> component) {
    Component& c = *component;
    c.m_gameObject = &object;
    c.m_sequence = m_nextSequence++;
    object.m_components.push_back(std::move(component));
    auto* behaviour = dynamic_cast<Behaviour*>(&c);
    if (behaviour) {
        // The behaviour joins all four lists, and runPhase() drops it from those whose entry point
        // it turns out not to use. Sequence numbers only grow, so appending keeps the lists in
        // creation order without a sort.
        m_update.push_back(behaviour);
        m_lateUpdate.push_back(behaviour);
        m_fixedUpdate.push_back(behaviour);
        m_gui.push_back(behaviour);
    }
    // A component added to a doomed object never wakes, and since OnDestroy depends on m_awake it
    // does not get that call either.
    if (object.m_destroyRequested) {
        c.m_destroyRequested = true;
        return;
    }
    // Nothing is lost by returning: closeBatch() or refreshActive() collects the component when
    // its object is ready.
    if (!object.m_activeInHierarchy || object.m_inBatch) return;
    if (behaviour)
        wake(*behaviour);
    else
        goLive(c);
}

// Safe to call repeatedly: it does nothing unless the component is off, not marked for
// destruction, switched on and on an active object.
void World::goLive(Component& c) {
    if (c.m_live || c.m_destroyRequested || !c.switchedOn() || !c.m_gameObject->m_activeInHierarchy) return;
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (b && !b->m_awake) return;  // wakes first; wake() brings it live
    // Set before the callbacks, so a nested goLive() returns at once and a callback that switches
    // the component off finds it live and gets a proper leaveLive().
    c.m_live = true;
    c.onEnabled();
    if (!b) return;
    // Start runs once in a behaviour's life. If it is enabled, disabled and enabled again before
    // its Start, m_startQueued keeps it to one queue entry.
    if (!b->m_started && !b->m_startQueued) {
        b->m_startQueued = true;
        m_pendingStart.push_back(b);
    }
    b->OnEnable();
}

// Mirrors goLive() in reverse: OnDisable runs before the engine-side onDisabled(). A queued Start
// is left in place, and runStarts() passes over it while the behaviour is not live.
void World::leaveLive(Component& c) {
    if (!c.m_live) return;
    c.m_live = false;
    if (auto* b = dynamic_cast<Behaviour*>(&c)) b->OnDisable();
    c.onDisabled();
}

// Awake runs once, even for a behaviour whose own switch is off. goLive() then tests the
// conditions afresh, since Awake may have changed them.
void World::wake(Behaviour& b) {
    if (!b.m_awake) {
        b.m_awake = true;
        b.Awake();
    }
    goLive(b);
}

void World::refreshComponent(Component& c) {
    GameObject& object = *c.m_gameObject;
    if (object.m_removed || object.m_inBatch) return;
    if (c.switchedOn() && object.m_activeInHierarchy)
        goLive(c);
    else
        leaveLive(c);
}

void World::bringUp(std::vector<Component*>& components) {
    // Engine components first, so an Awake or OnEnable can already use them;
    // then behaviours, each in creation order.
    std::sort(components.begin(), components.end(), bySequence);
    std::vector<Ref<Component>> engineParts, behaviours;
    for (Component* c : components)
        (dynamic_cast<Behaviour*>(c) ? behaviours : engineParts).emplace_back(c);
    for (auto& ref : engineParts)
        if (Component* c = ref.get()) goLive(*c);
    // An earlier Awake can deactivate an object further down the list. Its behaviours are skipped
    // here and collected again when the object next becomes active.
    for (auto& ref : behaviours)
        if (auto* b = static_cast<Behaviour*>(ref.get()); b && b->gameObject().m_activeInHierarchy) wake(*b);
}

// Updates the active flags of a subtree and gathers the affected components without calling any of
// them, so the first callback already sees the whole subtree settled.
void World::collectSubtree(GameObject& object, bool parentActive, std::vector<Component*>& changed) {
    bool active = parentActive && object.m_activeSelf;
    // An unchanged object ends the descent, as its children's state depends on it. If A is
    // switched off and its child B was already off by its own flag, nothing below B is touched.
    if (active == object.m_activeInHierarchy) return;
    object.m_activeInHierarchy = active;
    if (!object.m_inBatch)
        for (auto& c : object.m_components)
            if (c.get() != object.m_transform && !c->m_destroyRequested) changed.push_back(c.get());
    for (Transform* child : object.m_transform->children()) collectSubtree(child->gameObject(), active, changed);
}

void World::refreshActive(GameObject& object, bool parentActive) {
    std::vector<Component*> changed;
    collectSubtree(object, parentActive, changed);
    if (object.m_activeInHierarchy) {
        bringUp(changed);
        return;
    }
    std::sort(changed.begin(), changed.end(), bySequence);
    std::vector<Ref<Component>> refs(changed.begin(), changed.end());
    for (auto& ref : refs) {
        Component* c = ref.get();
        if (!c) continue;
        leaveLive(*c);
        // Routines end when the object is deactivated. Switching off just the component goes
        // through refreshComponent(), which leaves them running.
        if (auto* b = dynamic_cast<Behaviour*>(c)) stopRoutines(*b);
    }
}

World::Batch::Batch(World& world) : m_world(world) { ++m_world.m_batchDepth; }

World::Batch::~Batch() {
    // Only the outermost batch wakes anything: closing a nested one takes the depth from 2 to 1.
    // The depth is already 0 when closeBatch() runs, so objects created by those Awakes wake
    // immediately.
    if (--m_world.m_batchDepth == 0) m_world.closeBatch();
}

void World::closeBatch() {
    std::vector<GameObject*> created;
    created.swap(m_batchCreated);
    std::vector<Component*> components;
    for (GameObject* object : created) {
        // Cleared for the whole batch before bringUp() makes the first callback, so an Awake can
        // use any object of the batch.
        object->m_inBatch = false;
        if (object->m_removed || !object->m_activeInHierarchy) continue;
        for (auto& c : object->m_components)
            if (c.get() != object->m_transform && !c->m_destroyRequested) components.push_back(c.get());
    }
    bringUp(components);
}

std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> out;
    for (const auto& o : m_objects)
        if (!o->m_transform->parent()) out.push_back(o.get());
    return out;
}

GameObject* World::find(std::string_view path, bool includeInactive) const {
    auto slash = path.find('/');
    if (slash != std::string_view::npos) {
        // For "Ui/Panel/Ok" the root must be named "Ui" and the search goes on below it with
        // "Panel/Ok". Several roots may share the name, so a miss moves on to the next one.
        std::string_view rootName = path.substr(0, slash);
        for (const auto& o : m_objects) {
            if (o->m_transform->parent() || o->m_name != rootName) continue;
            if (!includeInactive && !o->m_activeInHierarchy) continue;
            Transform* t = o->m_transform->find(path.substr(slash + 1));
            if (t && (includeInactive || t->gameObject().m_activeInHierarchy)) return &t->gameObject();
        }
        return nullptr;
    }
    // Without a slash the name matches objects at any depth, and those waiting for removal are
    // passed over.
    for (const auto& o : m_objects)
        if (o->m_name == path && !o->m_destroyRequested && (includeInactive || o->m_activeInHierarchy)) return o.get();
    return nullptr;
}

// ---- Destruction -------------------------------------------------------------

void World::requestDestroy(GameObject& object) {
    if (object.m_destroyRequested) return;
    object.m_destroyRequested = true;
    for (auto& c : object.m_components) c->m_destroyRequested = true;
    // Children are queued before their parent. No callback runs here, and live components keep
    // getting their frame calls until removeDestroyed().
    for (Transform* child : object.m_transform->children()) requestDestroy(child->gameObject());
    m_destroyQueue.push_back(&object);
}

void World::requestDestroy(Component& component) {
    if (component.m_destroyRequested) return;
    if (&component == component.m_gameObject->m_transform) {
        Log::error("Destroying the transform of " + component.name() + " is not allowed; destroy the object");
        return;
    }
    component.m_destroyRequested = true;
    m_componentDestroyQueue.push_back(&component);
}

void World::removeComponentNow(Component& component, std::vector<Component*>& removed) {
    leaveLive(component);
    if (auto* b = dynamic_cast<Behaviour*>(&component)) {
        stopRoutines(*b);
        // A behaviour that never had its Awake gets no OnDestroy.
        if (b->m_awake) b->OnDestroy();
    }
    component.onRemoved();
    removed.push_back(&component);
}

void World::removeObjectNow(GameObject& object, std::vector<Component*>& removed) {
    // An object can be reached twice: requestDestroy() queues child B and then parent A, and the
    // walk down from A meets B again.
    if (object.m_removed) return;
    object.m_removed = true;
    // Children go first so that a parent's OnDestroy sees its subtree gone.
    std::vector<Transform*> children = object.m_transform->children();
    // The children are read at removal time, so one attached after the request goes as well.
    for (Transform* child : children) removeObjectNow(child->gameObject(), removed);
    std::vector<Component*> parts;
    for (auto& c : object.m_components) parts.push_back(c.get());
    // Three passes over a copy of the list: all parts are disabled before the first OnDestroy, and
    // all OnDestroy calls finish before the first onRemoved(), so an OnDestroy can still use its
    // sibling components.
    for (Component* c : parts) {
        leaveLive(*c);
        if (auto* b = dynamic_cast<Behaviour*>(c)) stopRoutines(*b);
    }
    for (Component* c : parts)
        if (auto* b = dynamic_cast<Behaviour*>(c); b && b->m_awake) b->OnDestroy();
    for (Component* c : parts) {
        c->onRemoved();
        removed.push_back(c);
    }
    // A parent that goes too drops all its children at once below; only a
    // surviving parent needs this object taken out of its list.
    if (Transform* parent = object.m_transform->parent();
        parent && !parent->gameObject().m_removed && !parent->m_childrenDirty) {
        // The flag keeps a parent that loses many children to one entry in m_sweepChildren.
        parent->m_childrenDirty = true;
        m_sweepChildren.push_back(parent);
    }
}

void World::removeDestroyed() {
    if (m_destroyQueue.empty() && m_componentDestroyQueue.empty()) return;
    std::vector<Component*> removed;
    // The objects that lose a component and stay: only their lists are swept below.
    std::vector<GameObject*> owners;
    // Callbacks may request more destruction, so this repeats until both queues are empty. Nothing
    // is freed inside the loop, which keeps the queued pointers valid.
    while (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) {
        std::vector<Component*> components;
        components.swap(m_componentDestroyQueue);
        // A component whose object is going too is left to removeObjectNow(), or it would be
        // removed twice.
        for (Component* c : components)
            if (!c->m_gameObject->m_destroyRequested) {
                removeComponentNow(*c, removed);
                owners.push_back(c->m_gameObject);
            }
        std::vector<GameObject*> objects;
        objects.swap(m_destroyQueue);
        for (GameObject* o : objects) removeObjectNow(*o, removed);
    }
    // One pass over each list for the whole batch keeps removal linear.
    for (Component* c : removed) c->m_removed = true;
    for (Transform* parent : m_sweepChildren) {
        std::erase_if(parent->m_children, [](Transform* t) { return t->gameObject().m_removed; });
        parent->m_childrenDirty = false;
    }
    m_sweepChildren.clear();
    // The null test is needed because runPhase() may have left empty entries in these lists.
    auto gone = [](Behaviour* b) { return b && b->m_removed; };
    for (auto* list : {&m_update, &m_lateUpdate, &m_fixedUpdate, &m_gui, &m_pendingStart}) std::erase_if(*list, gone);
    // An owner can appear twice, which is harmless, or have been removed itself since; in that
    // case its components are freed along with it.
    for (GameObject* o : owners)
        if (!o->m_removed) std::erase_if(o->m_components, [](const auto& c) { return c->m_removed; });
    // Cuts the links between doomed transforms first, so none points at a relative that is freed
    // before it.
    for (auto& o : m_objects)
        if (o->m_removed) {
            o->m_transform->m_parent = nullptr;
            o->m_transform->m_children.clear();
        }
    // Freeing the objects releases their handles: every Ref to them reads absent.
    std::erase_if(m_objects, [](const auto& o) { return o->m_removed; });
    std::erase_if(m_routines, [](const RunningRoutine& r) { return r.owner == nullptr; });
    m_timers.dropDead();
    m_unscaledTimers.dropDead();
}

// Only roots are tested for m_persistent, so a persistent root keeps its whole subtree.
void World::destroySceneObjects() {
    m_unloading = true;
    for (int round = 0; round < kMaxUnloadRounds; ++round) {
        bool any = false;
        for (auto& object : m_objects)
            if (!object->m_transform->parent() && !object->m_persistent && !object->m_destroyRequested) {
                requestDestroy(*object);
                any = true;
            }
        // Objects marked earlier do not set any, so the queue is checked as well before stopping.
        if (!any && m_destroyQueue.empty()) break;
        removeDestroyed();
    }
    m_unloading = false;
}

// ---- Routines ----------------------------------------------------------------

void World::startRoutine(Behaviour& owner, Routine routine) {
    if (!routine.valid()) return;
    if (!owner.gameObject().activeInHierarchy() || owner.m_destroyRequested) {
        Log::error("Routine of " + owner.typeName() + " on " + owner.name() +
                   " not started: the object is inactive");
        return;
    }
    // The first stretch of the routine runs right here, inside the caller.
    if (!routine.resume(m_time, m_unscaledTime)) return;  // finished before its first suspension
    m_routines.push_back({&owner, std::move(routine), m_frameCount});
}

void World::stopRoutines(const Behaviour& owner) {
    // Mark only: this may run while the routine phase iterates.
    for (auto& r : m_routines)
        if (r.owner == &owner) r.owner = nullptr;
}

void World::runRoutines() {
    // The count is fixed up front: with three routines, one started by the second lands at index 3
    // and waits for the next frame.
    for (std::size_t i = 0, n = m_routines.size(); i < n; ++i) {
        // One started earlier in this frame (by Update or a timer) already ran to its first suspension.
        if (!m_routines[i].owner || m_routines[i].startedFrame == m_frameCount) continue;
        // Resuming may start new routines and reallocate the list.
        Routine routine = std::move(m_routines[i].routine);
        // The routine runs from a local variable, so stopping itself or its owner merely clears
        // the slot's owner. The routine is then destroyed after it has returned, not while it is
        // executing.
        bool running = routine.resume(m_time, m_unscaledTime);
        if (running && m_routines[i].owner)
            m_routines[i].routine = std::move(routine);
        else
            m_routines[i].owner = nullptr;
    }
    std::erase_if(m_routines, [](const RunningRoutine& r) { return r.owner == nullptr; });
}

// ---- The frame ---------------------------------------------------------------

void World::runStarts() {
    // Behaviours queued by a Start run in the next round, after the current ones. Any still
    // waiting when the rounds run out stay queued for the next call.
    for (int round = 0; round < kMaxStartRounds && !m_pendingStart.empty(); ++round) {
        std::vector<Behaviour*> pending;
        pending.swap(m_pendingStart);
        std::sort(pending.begin(), pending.end(), bySequence);
        std::vector<Ref<Behaviour>> refs(pending.begin(), pending.end());
        for (auto& ref : refs) {
            Behaviour* b = ref.get();
            if (!b) continue;
            // Cleared before the checks, so a behaviour skipped for not being live can be queued
            // again by its next goLive().
            b->m_startQueued = false;
            if (b->m_started || !b->m_live || b->m_destroyRequested) continue;
            b->m_started = true;
            b->Start();
        }
    }
}

template <void (Behaviour::*Entry)(), unsigned Wants>
void World::runPhase(std::vector<Behaviour*>& list, bool& dirty) {
    // Indexing with a fixed count matters: an entry point may add behaviours and reallocate the
    // list, and those added wait for a later pass.
    for (std::size_t i = 0, n = list.size(); i < n; ++i) {
        // Fetch ahead: the loop otherwise waits on memory in large scenes.
        if (i + kPrefetchAhead < n) __builtin_prefetch(list[i + kPrefetchAhead]);
        Behaviour* b = list[i];
        if (!b || !b->m_started || !b->m_live) continue;
        (b->*Entry)();
        // The base entry point clears its bit: this class does not use it.
        if (!(b->m_wants & Wants)) {
            list[i] = nullptr;
            dirty = true;
        }
    }
    compact(list, dirty);
}

void World::frame(double seconds) {
    // Written as a negation so that NaN, which fails every comparison, also becomes 0.
    if (!(seconds >= 0)) seconds = 0;
    // 1. Activate a finished scene load.
    m_scenes.activatePending();

    // 2. Time.
    ++m_frameCount;
    m_unscaledDeltaTime = static_cast<float>(seconds);
    m_deltaTime = static_cast<float>(seconds * m_timeScale);
    m_unscaledTime += seconds;
    m_time += m_deltaTime;

    // 3. Input.
    m_input.snapshot();

    // 4. Work from other threads.
    m_mainThread->drain();

    // 5. Fixed steps.
    m_fixedAccumulator += m_deltaTime;
    // The remainder carries over: a scaled 0.05 s frame with a 0.02 s step runs two steps and
    // keeps about 0.01 s. A zero step would never drain the accumulator, hence the second test.
    while (m_fixedAccumulator >= m_fixedDeltaTime && m_fixedDeltaTime > 0) {
        m_fixedAccumulator -= m_fixedDeltaTime;
        // Makes deltaTime() return the fixed step for code called inside it.
        m_inFixedStep = true;
        probe(FramePhase::FixedUpdate);
        runPhase<&Behaviour::FixedUpdate, Behaviour::kWantsFixedUpdate>(m_fixedUpdate, m_compactFixed);
        // Walked by index because a call may create a subsystem and grow the vector; the size is
        // read again each time, so the new one takes part in this same pass.
        for (std::size_t i = 0; i < m_subsystems.size(); ++i) {
            if (!(m_subsystems[i]->hooks() & Subsystem::kFixedStep)) continue;
            probe(FramePhase::FixedStep, m_subsystems[i].get());
            m_subsystems[i]->fixedStep(m_fixedDeltaTime);
        }
        m_inFixedStep = false;
    }

    // 6. Start.
    probe(FramePhase::Start);
    runStarts();

    // 7. Update.
    probe(FramePhase::Update);
    runPhase<&Behaviour::Update, Behaviour::kWantsUpdate>(m_update, m_compactUpdate);

    // 8. Delayed invocations.
    probe(FramePhase::Timers);
    m_timers.runDue(m_time);
    m_unscaledTimers.runDue(m_unscaledTime);

    // 9. Routines, then whatever was activated since the first Start pass.
    probe(FramePhase::Routines);
    runRoutines();
    runStarts();

    // 10. Animation.
    for (std::size_t i = 0; i < m_subsystems.size(); ++i) {
        if (!(m_subsystems[i]->hooks() & Subsystem::kAnimate)) continue;
        probe(FramePhase::Animate, m_subsystems[i].get());
        m_subsystems[i]->animate(m_deltaTime);
    }

    // 11. LateUpdate and the label pass.
    probe(FramePhase::LateUpdate);
    runPhase<&Behaviour::LateUpdate, Behaviour::kWantsLateUpdate>(m_lateUpdate, m_compactLate);
    // No probe call separates the label pass, so a profiler counts it as LateUpdate.
    for (std::size_t i = 0; i < m_subsystems.size(); ++i) m_subsystems[i]->beforeLabelPass();
    runPhase<&Behaviour::OnGUI, Behaviour::kWantsGUI>(m_gui, m_compactGUI);

    // 12. End of frame.
    probe(FramePhase::EndOfFrame);
    // Removal comes first, so the endOfFrame() hooks work with the surviving objects; anything
    // they mark for destruction waits for a later removal.
    removeDestroyed();
    for (std::size_t i = 0; i < m_subsystems.size(); ++i) m_subsystems[i]->endOfFrame();
    m_scenes.prepareStep();
    probe(FramePhase::Done);
}

void World::notifyScreenResized() {
    for (std::size_t i = 0; i < m_subsystems.size(); ++i) m_subsystems[i]->screenChanged();
}

}  // namespace engine
