#pragma once
// A part of the engine that the world owns and calls at fixed points of the
// frame (engine/core/world.h): physics, animation, audio, navigation,
// particles, the interface toolkit. Created on first use by
// World::subsystem<T>() or by its module as the world is made
// (engine/core/module.h), destroyed with the world after every object is gone.

namespace engine {

class Subsystem {
public:
    /// The hooks of the fixed step and the animation phase, for hooks().
    enum Hook : unsigned { kFixedStep = 1, kAnimate = 2 };

    virtual ~Subsystem() = default;
    /// Which of fixedStep and animate the world calls (and a phase probe hears
    /// of); a subsystem with no work there leaves its bit out.
    virtual unsigned hooks() const { return kFixedStep | kAnimate; }
    /// Once per fixed step, right after FixedUpdate. Physics steps here and then
    /// dispatches the events it buffered during the step.
    virtual void fixedStep(float fixedDeltaTime) { (void)fixedDeltaTime; }
    /// Once per frame after the routines, before LateUpdate.
    virtual void animate(float deltaTime) { (void)deltaTime; }
    /// Once per frame after LateUpdate, right before OnGUI runs. The interface
    /// toolkit clears the last pass's label records here.
    virtual void beforeLabelPass() {}
    /// When the screen's size or orientation has changed (World::notifyScreenResized).
    virtual void screenChanged() {}
    /// Once per frame, after destroyed objects have been removed.
    virtual void endOfFrame() {}
};

}  // namespace engine
