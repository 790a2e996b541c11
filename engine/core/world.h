#pragma once
// The world: owner of every object, and the frame.
//
// One frame (World::frame), in this order:
//  1. A scene load that finished in the previous frame is activated: the old
//     scene's objects, except persistent ones, are disabled and destroyed; the
//     new scene is built and every one of its objects is awake.
//  2. Time advances: deltaTime = frame length × timeScale; time += deltaTime.
//  3. Input snapshot: keys that went down or up this frame, held keys.
//  4. Fixed steps: while the accumulator holds fixedDeltaTime (0.02 s of game
//     time): FixedUpdate, then the physics step hook.
//  5. Start for behaviours that have not started.
//  6. Update.
//  7. Delayed invocations that are due, in order of (due time, scheduling order).
//     Invocations scheduled while this runs wait for the next frame at least.
//  8. Routines resume.
//  9. LateUpdate.
// 10. End of frame: destroyed objects and components are removed (OnDisable,
//     OnDestroy); their handles read absent; their timers and routines drop.
//     A scene load in progress prepares one more step (see engine/scene.h).
// The windowed player draws after step 10.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/device/input.h"
#include "engine/core/scene.h"
#include "engine/core/timers.h"

namespace engine {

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

    Timers& timers() { return m_timers; }
    Scenes& scenes() { return m_scenes; }
    Input& input() { return m_input; }

    /// Called once per fixed step after FixedUpdate; physics installs itself here.
    void setPhysicsStep(std::function<void(float)> step) { m_physicsStep = std::move(step); }

    /// Calls OnRectTransformDimensionsChange on every enabled, active behaviour.
    void notifyScreenResized();

private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;
    friend class Transform;
    friend class Scenes;

    void attachComponent(GameObject& object, std::unique_ptr<Component> component);
    void refreshActive(GameObject& object, bool parentActive);
    void wake(Behaviour& behaviour);
    void enable(Behaviour& behaviour);
    void disable(Behaviour& behaviour);
    void requestDestroy(GameObject& object);
    void requestDestroy(Component& component);
    void removeDestroyed();
    void removeObjectNow(GameObject& object);
    void removeComponentNow(Component& component);
    void destroySceneObjects();
    void startRoutine(Behaviour& owner, Routine routine);
    void stopRoutines(const Behaviour& owner);
    void runStarts();
    template <void (Behaviour::*Entry)(), unsigned Wants>
    void runPhase(std::vector<Behaviour*>& list, bool& dirty);
    void closeBatch();

    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<Behaviour*> m_update, m_lateUpdate, m_fixedUpdate;
    std::vector<Behaviour*> m_pendingStart;
    std::vector<GameObject*> m_destroyQueue;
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
    bool m_compactUpdate = false, m_compactLate = false, m_compactFixed = false;

    double m_time = 0, m_unscaledTime = 0, m_fixedAccumulator = 0;
    float m_deltaTime = 0, m_unscaledDeltaTime = 0, m_timeScale = 1, m_fixedDeltaTime = 0.02f;
    bool m_inFixedStep = false;
    long long m_frameCount = 0;

    Timers m_timers;
    Scenes m_scenes;
    Input m_input;
    std::function<void(float)> m_physicsStep;
    World* m_previous = nullptr;
};

}  // namespace engine
