#include "engine/core/world.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"

namespace engine {

std::unique_ptr<Transform> makeRectTransform();  // engine/ui.cpp

namespace {
World* g_current = nullptr;
constexpr std::size_t kPrefetchAhead = 8;

void compact(std::vector<Behaviour*>& list, bool& dirty) {
    if (!dirty) return;
    std::erase(list, nullptr);
    dirty = false;
}
}  // namespace

World::World() : m_scenes(*this) {
    m_previous = g_current;
    g_current = this;
}

World::~World() {
    // Shut down like a final unload: every object goes, persistent ones too.
    for (auto& object : m_objects)
        if (!object->m_transform->parent()) requestDestroy(*object);
    removeDestroyed();
    m_routines.clear();
    m_timers.clear();
    g_current = m_previous;
}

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
    m_objects.push_back(std::move(owned));

    std::unique_ptr<Transform> transform =
        rectTransform ? makeRectTransform() : std::make_unique<Transform>();
    transform->m_gameObject = &object;
    transform->m_sequence = m_nextSequence++;
    object.m_transform = transform.get();
    object.m_components.push_back(std::move(transform));
    if (parent) {
        object.m_transform->m_parent = parent;
        parent->m_children.push_back(object.m_transform);
    }
    object.m_activeInHierarchy = !parent || parent->gameObject().activeInHierarchy();
    if (m_batchDepth > 0) {
        object.m_inBatch = true;
        m_batchCreated.push_back(&object);
    }
    return object;
}

void World::attachComponent(GameObject& object, std::unique_ptr<Component> component) {
    Component& c = *component;
    c.m_gameObject = &object;
    c.m_sequence = m_nextSequence++;
    object.m_components.push_back(std::move(component));
    auto* behaviour = dynamic_cast<Behaviour*>(&c);
    if (!behaviour) return;
    m_update.push_back(behaviour);
    m_lateUpdate.push_back(behaviour);
    m_fixedUpdate.push_back(behaviour);
    if (object.m_destroyRequested) {
        c.m_destroyRequested = true;
        return;
    }
    if (object.m_activeInHierarchy && !object.m_inBatch) wake(*behaviour);
}

void World::wake(Behaviour& b) {
    if (!b.m_awake) {
        b.m_awake = true;
        b.Awake();
    }
    if (b.m_enabled && b.gameObject().m_activeInHierarchy && !b.m_destroyRequested) enable(b);
}

void World::enable(Behaviour& b) {
    if (b.m_enabledAndActive) return;
    b.m_enabledAndActive = true;
    if (!b.m_started) m_pendingStart.push_back(&b);
    b.OnEnable();
}

void World::disable(Behaviour& b) {
    if (!b.m_enabledAndActive) return;
    b.m_enabledAndActive = false;
    b.OnDisable();
}

void World::refreshActive(GameObject& object, bool parentActive) {
    bool active = parentActive && object.m_activeSelf;
    if (active == object.m_activeInHierarchy) return;
    object.m_activeInHierarchy = active;
    bool deferred = object.m_inBatch;
    // Copy: entry points may add components to this object.
    std::vector<Behaviour*> behaviours;
    for (auto& c : object.m_components)
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->m_destroyRequested) behaviours.push_back(b);
    if (active) {
        if (!deferred)
            for (Behaviour* b : behaviours)
                if (object.m_activeInHierarchy) wake(*b);
    } else {
        for (Behaviour* b : behaviours) {
            disable(*b);
            stopRoutines(*b);
        }
    }
    std::vector<Transform*> children = object.m_transform->children();
    for (Transform* child : children) refreshActive(child->gameObject(), object.m_activeInHierarchy);
}

World::Batch::Batch(World& world) : m_world(world) { ++m_world.m_batchDepth; }

World::Batch::~Batch() {
    if (--m_world.m_batchDepth == 0) m_world.closeBatch();
}

void World::closeBatch() {
    std::vector<GameObject*> created;
    created.swap(m_batchCreated);
    std::vector<Behaviour*> toWake;
    for (GameObject* object : created) {
        object->m_inBatch = false;
        if (object->m_removed) continue;
        for (auto& c : object->m_components)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) toWake.push_back(b);
    }
    std::sort(toWake.begin(), toWake.end(),
              [](const Behaviour* a, const Behaviour* b) { return a->m_sequence < b->m_sequence; });
    std::vector<Ref<Behaviour>> refs(toWake.begin(), toWake.end());
    for (auto& ref : refs) {
        Behaviour* b = ref.get();
        if (b && !b->m_awake && !b->m_destroyRequested && b->gameObject().m_activeInHierarchy) wake(*b);
    }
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
        std::string_view rootName = path.substr(0, slash);
        for (const auto& o : m_objects) {
            if (o->m_transform->parent() || o->m_name != rootName) continue;
            if (!includeInactive && !o->m_activeInHierarchy) continue;
            Transform* t = o->m_transform->find(path.substr(slash + 1));
            if (t && (includeInactive || t->gameObject().m_activeInHierarchy)) return &t->gameObject();
        }
        return nullptr;
    }
    for (const auto& o : m_objects)
        if (o->m_name == path && !o->m_destroyRequested && (includeInactive || o->m_activeInHierarchy)) return o.get();
    return nullptr;
}

// ---- Destruction -------------------------------------------------------------

void World::requestDestroy(GameObject& object) {
    if (object.m_destroyRequested) return;
    object.m_destroyRequested = true;
    for (auto& c : object.m_components) c->m_destroyRequested = true;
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

void World::removeComponentNow(Component& component) {
    GameObject& object = *component.m_gameObject;
    if (auto* b = dynamic_cast<Behaviour*>(&component)) {
        disable(*b);
        stopRoutines(*b);
        if (b->m_awake) b->OnDestroy();
        for (auto* list : {&m_update, &m_lateUpdate, &m_fixedUpdate, &m_pendingStart})
            std::replace(list->begin(), list->end(), static_cast<Behaviour*>(b), static_cast<Behaviour*>(nullptr));
        m_compactUpdate = m_compactLate = m_compactFixed = true;
    }
    std::erase_if(object.m_components, [&](const auto& c) { return c.get() == &component; });
}

void World::removeObjectNow(GameObject& object) {
    if (object.m_removed) return;
    object.m_removed = true;
    // Children go first so that a parent's OnDestroy sees its subtree gone.
    std::vector<Transform*> children = object.m_transform->children();
    for (Transform* child : children) removeObjectNow(child->gameObject());
    std::vector<Behaviour*> behaviours;
    for (auto& c : object.m_components)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.push_back(b);
    for (Behaviour* b : behaviours) {
        disable(*b);
        stopRoutines(*b);
    }
    for (Behaviour* b : behaviours)
        if (b->m_awake) b->OnDestroy();
    for (Behaviour* b : behaviours)
        for (auto* list : {&m_update, &m_lateUpdate, &m_fixedUpdate, &m_pendingStart})
            std::replace(list->begin(), list->end(), b, static_cast<Behaviour*>(nullptr));
    m_compactUpdate = m_compactLate = m_compactFixed = true;
    if (Transform* parent = object.m_transform->parent()) std::erase(parent->m_children, object.m_transform);
    object.m_transform->m_parent = nullptr;
}

void World::removeDestroyed() {
    bool removedAny = false;
    while (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) {
        std::vector<Component*> components;
        components.swap(m_componentDestroyQueue);
        for (Component* c : components)
            if (!c->m_gameObject->m_destroyRequested) removeComponentNow(*c);
        std::vector<GameObject*> objects;
        objects.swap(m_destroyQueue);
        for (GameObject* o : objects) removeObjectNow(*o);
        removedAny = true;
    }
    if (!removedAny) return;
    std::erase(m_pendingStart, nullptr);
    // Freeing the objects releases their handles: every Ref to them reads absent.
    std::erase_if(m_objects, [](const auto& o) { return o->m_removed; });
    std::erase_if(m_routines, [](const RunningRoutine& r) { return r.owner == nullptr; });
    m_timers.dropDead();
}

void World::destroySceneObjects() {
    for (auto& object : m_objects)
        if (!object->m_transform->parent() && !object->m_persistent) requestDestroy(*object);
    removeDestroyed();
}

// ---- Routines ----------------------------------------------------------------

void World::startRoutine(Behaviour& owner, Routine routine) {
    if (!routine.valid()) return;
    if (!owner.gameObject().activeInHierarchy() || owner.m_destroyRequested) {
        Log::error("Routine of " + owner.typeName() + " on " + owner.name() +
                   " not started: the object is inactive");
        return;
    }
    if (!routine.resume(m_time)) return;  // finished before its first suspension
    m_routines.push_back({&owner, std::move(routine), m_frameCount});
}

void World::stopRoutines(const Behaviour& owner) {
    // Mark only: this may run while the routine phase iterates.
    for (auto& r : m_routines)
        if (r.owner == &owner) r.owner = nullptr;
}

// ---- The frame ---------------------------------------------------------------

void World::runStarts() {
    std::vector<Behaviour*> pending;
    pending.swap(m_pendingStart);
    for (Behaviour*& b : pending) {
        if (!b || b->m_started || !b->m_enabledAndActive || b->m_destroyRequested) continue;
        b->m_started = true;
        b->Start();
    }
}

template <void (Behaviour::*Entry)(), unsigned Wants>
void World::runPhase(std::vector<Behaviour*>& list, bool& dirty) {
    for (std::size_t i = 0, n = list.size(); i < n; ++i) {
        // Fetch ahead: the loop otherwise waits on memory in large scenes.
        if (i + kPrefetchAhead < n) __builtin_prefetch(list[i + kPrefetchAhead]);
        Behaviour* b = list[i];
        if (!b || !b->m_started || !b->m_enabledAndActive) continue;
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
    if (seconds < 0) seconds = 0;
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

    // 4. Fixed steps.
    m_fixedAccumulator += m_deltaTime;
    while (m_fixedAccumulator >= m_fixedDeltaTime && m_fixedDeltaTime > 0) {
        m_fixedAccumulator -= m_fixedDeltaTime;
        m_inFixedStep = true;
        runPhase<&Behaviour::FixedUpdate, Behaviour::kWantsFixedUpdate>(m_fixedUpdate, m_compactFixed);
        if (m_physicsStep) m_physicsStep(m_fixedDeltaTime);
        m_inFixedStep = false;
    }

    // 5. Start.
    runStarts();

    // 6. Update.
    runPhase<&Behaviour::Update, Behaviour::kWantsUpdate>(m_update, m_compactUpdate);

    // 7. Delayed invocations.
    m_timers.runDue(m_time);

    // 8. Routines.
    for (std::size_t i = 0, n = m_routines.size(); i < n; ++i) {
        // One started earlier in this frame (by Update or a timer) already ran to its first suspension.
        if (!m_routines[i].owner || m_routines[i].startedFrame == m_frameCount) continue;
        // Resuming may start new routines and reallocate the list.
        Routine routine = std::move(m_routines[i].routine);
        bool running = routine.resume(m_time);
        if (running && m_routines[i].owner)
            m_routines[i].routine = std::move(routine);
        else
            m_routines[i].owner = nullptr;
    }
    std::erase_if(m_routines, [](const RunningRoutine& r) { return r.owner == nullptr; });

    // 9. LateUpdate.
    runPhase<&Behaviour::LateUpdate, Behaviour::kWantsLateUpdate>(m_lateUpdate, m_compactLate);

    // 10. End of frame.
    removeDestroyed();
    m_scenes.prepareStep();
}

void World::notifyScreenResized() {
    std::vector<Ref<Behaviour>> targets;
    for (auto& o : m_objects)
        for (auto& c : o->m_components)
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->m_enabledAndActive) targets.emplace_back(b);
    std::sort(targets.begin(), targets.end(),
              [](const Ref<Behaviour>& a, const Ref<Behaviour>& b) { return a.get()->m_sequence < b.get()->m_sequence; });
    for (auto& ref : targets)
        if (Behaviour* b = ref.get(); b && b->m_enabledAndActive) b->OnRectTransformDimensionsChange();
}

}  // namespace engine
