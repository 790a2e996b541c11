#pragma once
// Behaviours: components with engine-called entry points.
//
// One frame calls, in this order (engine/core/world.h has the whole frame):
// FixedUpdate (per fixed step) and the physics events of that step, Start
// (once, in the first frame the behaviour is enabled and active, before its
// first Update), Update, due delayed invocations, routines, Start again for
// behaviours activated since, LateUpdate, OnGUI. Only enabled behaviours on
// active objects are called. Every entry point is optional.

#include <optional>
#include <span>
#include <string_view>

#include "engine/core/enableable.h"
#include "engine/core/game_object.h"
#include "engine/core/operations.h"
#include "engine/core/routine.h"

namespace engine {

class Collider;
struct Collision;

class Behaviour : public Enableable {
public:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    // The base versions of the per-frame entry points tell the world that this
    // class does not use them, so it stops calling them.
    virtual void Update() { m_wants &= ~kWantsUpdate; }
    virtual void LateUpdate() { m_wants &= ~kWantsLateUpdate; }
    virtual void FixedUpdate() { m_wants &= ~kWantsFixedUpdate; }
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(Collision&) {}
    virtual void OnCollisionExit(Collision&) {}
    virtual void OnRectTransformDimensionsChange() {}
    /// The label pass, once a frame after LateUpdate (engine/ui/gui.h).
    virtual void OnGUI() { m_wants &= ~kWantsGUI; }
    virtual void OnDestroy() {}

    /// Operations this class lets timers, buttons and scripts call by name.
    virtual std::span<const Operation> operations() const { return {}; }
    /// Looks an operation up by name; nullptr when the class has none of that name.
    const Operation* findOperation(std::string_view name) const;
    /// Calls an operation by name now. Unknown names and bad arguments are
    /// error lines; returns whether it ran.
    bool callOperation(std::string_view name, std::optional<std::string_view> arg = std::nullopt);

    /// Schedules the named operation `seconds` of game time from now. Each call
    /// adds one more pending invocation. They run while the object is inactive
    /// and die with this behaviour. Unknown names are an error line.
    void invoke(std::string_view name, double seconds);
    /// Drops this behaviour's pending invocations of `name`.
    void cancelInvoke(std::string_view name);
    /// Drops all of this behaviour's pending invocations.
    void cancelInvoke();
    bool isInvoking(std::string_view name) const;
    /// Like invoke, in unscaled time: runs while the time scale is 0 (an ad
    /// loading while the game is paused). For engine and kit work.
    void invokeUnscaled(std::string_view name, double seconds);

    /// Starts a routine: it runs at once up to its first suspension, then resumes
    /// once per frame. Stops when this object is deactivated or destroyed.
    void startRoutine(Routine routine);
    void stopAllRoutines();

protected:
    Behaviour() = default;

private:
    friend class World;
    static constexpr unsigned kWantsUpdate = 1, kWantsLateUpdate = 2, kWantsFixedUpdate = 4, kWantsGUI = 8;
    bool m_awake = false;
    bool m_started = false;
    bool m_startQueued = false;
    unsigned m_wants = kWantsUpdate | kWantsLateUpdate | kWantsFixedUpdate | kWantsGUI;
};

}  // namespace engine
