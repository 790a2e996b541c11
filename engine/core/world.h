#pragma once
// The world: owner of every object, its subsystems, and the frame.
//
// One frame (World::frame), in this order:
//  1. A scene load that finished in the previous frame is activated: the old
//     scene's objects, except persistent ones, are disabled and destroyed (and
//     so is anything created while they go); the new scene is built and every
//     one of its objects is awake.
//  2. Time advances: deltaTime = frame length × timeScale; time += deltaTime.
//  3. Input snapshot: keys that went down or up this frame, held keys.
//  4. Work posted to the main-thread queue by other threads runs, in the order
//     it arrived.
//  5. Fixed steps: while the accumulator holds fixedDeltaTime (0.02 s of game
//     time): FixedUpdate, then every subsystem's fixedStep (physics steps and
//     dispatches the trigger and collision events of that step).
//  6. Start for behaviours that have not started, in creation order.
//  7. Update.
//  8. Delayed invocations that are due, in order of (due time, scheduling
//     order); then the unscaled ones. Invocations scheduled while this runs
//     wait for a later frame. An invocation due in the frame its behaviour is
//     destroyed still runs: removal comes at step 12.
//  9. Routines resume. Then Start again, for behaviours activated since step 6
//     (by Update, a timer or a routine), so they start in the frame they were
//     activated, before LateUpdate.
// 10. Every subsystem's animate (animators advance and pose their bones).
// 11. LateUpdate, then the label pass: every subsystem's beforeLabelPass (the
//     interface toolkit clears the last pass's records), then OnGUI.
// 12. End of frame: destroyed objects and components are removed (OnDisable,
//     OnDestroy, onRemoved); their handles read absent; their timers and
//     routines drop. Then every subsystem's endOfFrame. A scene load in
//     progress prepares one more step (engine/core/scene.h).
// The windowed player draws after step 12.
//
// Within a phase, behaviours run in creation order. Removing N objects costs
// O(N) plus one pass over the per-phase lists.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/scene.h"
#include "engine/core/subsystem.h"
#include "engine/core/timers.h"
#include "engine/core/input.h"

namespace engine {

/// The parts of a frame, as a profiler sees them (World::setPhaseProbe).
enum class FramePhase { FixedUpdate, FixedStep, Start, Update, Timers, Routines, Animate, LateUpdate, EndOfFrame, Done };

class World {
public:
    World();
    /// Disables and destroys every object (OnDisable, OnDestroy), then uninstalls itself.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world game code runs in. There is one at a time.
    static World& current();
    static World* currentOrNull();

    /// Runs one frame of `seconds` unscaled length.
    void frame(double seconds);

    /// Told as each part of a frame begins (with the subsystem for FixedStep and
    /// Animate, else nullptr) and with Done as the frame ends, so a profiler can
    /// split a frame's time. The engine reads no clock for it; nothing is told
    /// while no probe is set.
    using PhaseProbe = std::function<void(FramePhase, const Subsystem*)>;
    void setPhaseProbe(PhaseProbe probe) { m_probe = std::move(probe); }

    GameObject& createObject(std::string name, Transform* parent = nullptr, bool rectTransform = false);

    /// Objects created while a Batch is open are awoken together, in creation
    /// order, when the last open Batch closes.
    class Batch {
    public:
        explicit Batch(World& world);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        World& m_world;
    };

    /// Root objects in creation order (persistent ones included).
    std::vector<GameObject*> roots() const;
    /// Every live object in creation order.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return m_objects; }
    /// The first active object matching a name or a root path "A/B/C".
    GameObject* find(std::string_view nameOrPath, bool includeInactive = false) const;

    // Clock. Written down in engine/time.h.
    double time() const { return m_time; }
    float deltaTime() const { return m_inFixedStep ? m_fixedDeltaTime : m_deltaTime; }
    float unscaledDeltaTime() const { return m_unscaledDeltaTime; }
    double unscaledTime() const { return m_unscaledTime; }
    float timeScale() const { return m_timeScale; }
    void setTimeScale(float scale) { m_timeScale = scale > 0 ? scale : 0; }
    float fixedDeltaTime() const { return m_fixedDeltaTime; }
    long long frameCount() const { return m_frameCount; }

    /// True while a scene load destroys the old scene's objects (their
    /// OnDisable and OnDestroy can tell a scene change from a death).
    bool unloadingScene() const { return m_unloading; }

    Timers& timers() { return m_timers; }
    /// Timers on the unscaled clock (Behaviour::invokeUnscaled).
    Timers& unscaledTimers() { return m_unscaledTimers; }
    Scenes& scenes() { return m_scenes; }
    Input& input() { return m_input; }
    /// Other threads post main-thread work here; keep the shared_ptr, not a reference.
    const std::shared_ptr<MainThreadQueue>& mainThreadQueue() const { return m_mainThread; }

    /// The world's subsystem of type T, created on first use (T takes World& or
    /// nothing). Subsystems are called in the order they were created.
    template <class T>
    T& subsystem() {
        std::size_t id = subsystemId<T>();
        if (id >= m_subsystemById.size()) m_subsystemById.resize(id + 1, nullptr);
        if (!m_subsystemById[id]) {
            std::unique_ptr<T> made;
            if constexpr (std::is_constructible_v<T, World&>)
                made = std::make_unique<T>(*this);
            else
                made = std::make_unique<T>();
            m_subsystemById[id] = made.get();
            m_subsystems.push_back(std::move(made));
        }
        return static_cast<T&>(*m_subsystemById[id]);
    }
    /// nullptr until something asked for it.
    template <class T>
    T* findSubsystem() const {
        std::size_t id = subsystemId<T>();
        return id < m_subsystemById.size() ? static_cast<T*>(m_subsystemById[id]) : nullptr;
    }

    /// Re-evaluates whether a component is live after its switch changed.
    void refreshComponent(Component& component);

    /// Tells every subsystem that the screen's size or orientation changed (the
    /// interface toolkit calls OnRectTransformDimensionsChange on the live
    /// behaviours whose rectangle changed with it, in creation order).
    void notifyScreenResized();

    /// Makes the transform of an object created with rectTransform = true. The
    /// interface toolkit's module sets it as the world is made; without it
    /// such objects get a plain Transform.
    using TransformFactory = std::unique_ptr<Transform> (*)();
    void setRectTransformFactory(TransformFactory factory) { m_rectTransformFactory = factory; }
    /// Counts the interface transforms this world has made: unchanged (with
    /// Transform::parentChanges()) means no tree has gained one.
    std::uint64_t rectTransformsMade() const { return m_rectTransformsMade; }

private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;
    friend class Transform;
    friend class Scenes;

    static std::size_t nextSubsystemId();
    template <class T>
    static std::size_t subsystemId() {
        static const std::size_t id = nextSubsystemId();
        return id;
    }

    void attachComponent(GameObject& object, std::unique_ptr<Component> component);
    void refreshActive(GameObject& object, bool parentActive);
    void collectSubtree(GameObject& object, bool parentActive, std::vector<Component*>& changed);
    void goLive(Component& component);
    void leaveLive(Component& component);
    void wake(Behaviour& behaviour);
    void bringUp(std::vector<Component*>& components);
    void requestDestroy(GameObject& object);
    void requestDestroy(Component& component);
    void removeDestroyed();
    void removeObjectNow(GameObject& object, std::vector<Component*>& removed);
    void removeComponentNow(Component& component, std::vector<Component*>& removed);
    void destroySceneObjects();
    void startRoutine(Behaviour& owner, Routine routine);
    void stopRoutines(const Behaviour& owner);
    void runStarts();
    template <void (Behaviour::*Entry)(), unsigned Wants>
    void runPhase(std::vector<Behaviour*>& list, bool& dirty);
    void runRoutines();
    void closeBatch();

    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<Behaviour*> m_update, m_lateUpdate, m_fixedUpdate, m_gui;
    std::vector<Behaviour*> m_pendingStart;
    std::vector<GameObject*> m_destroyQueue;
    std::vector<Transform*> m_sweepChildren;
    std::vector<Component*> m_componentDestroyQueue;
    struct RunningRoutine {
        Behaviour* owner;
        Routine routine;
        long long startedFrame;
    };
    std::vector<RunningRoutine> m_routines;
    std::vector<GameObject*> m_batchCreated;
    int m_batchDepth = 0;
    std::uint64_t m_nextSequence = 1;
    bool m_compactUpdate = false, m_compactLate = false, m_compactFixed = false, m_compactGUI = false;
    bool m_unloading = false;

    double m_time = 0, m_unscaledTime = 0, m_fixedAccumulator = 0;
    float m_deltaTime = 0, m_unscaledDeltaTime = 0, m_timeScale = 1, m_fixedDeltaTime = 0.02f;
    bool m_inFixedStep = false;
    long long m_frameCount = 0;

    Timers m_timers;
    Timers m_unscaledTimers;
    Scenes m_scenes;
    Input m_input;
    std::shared_ptr<MainThreadQueue> m_mainThread = std::make_shared<MainThreadQueue>();
    // ~World removes every object before these go, so onRemoved can still reach its subsystem.
    std::vector<std::unique_ptr<Subsystem>> m_subsystems;
    std::vector<Subsystem*> m_subsystemById;
    PhaseProbe m_probe;
    TransformFactory m_rectTransformFactory = nullptr;
    std::uint64_t m_rectTransformsMade = 0;
    void probe(FramePhase phase, const Subsystem* subsystem = nullptr) {
        if (m_probe) m_probe(phase, subsystem);
    }
    World* m_previous = nullptr;
};

}  // namespace engine
