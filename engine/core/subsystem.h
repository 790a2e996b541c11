#pragma once
// A part of the engine that the world owns and calls at fixed points of the
// frame (engine/core/world.h): physics, animation, audio. Created on first use
// by World::subsystem<T>(), destroyed with the world after every object is gone.

namespace engine {

class Subsystem {
public:
    virtual ~Subsystem() = default;
    /// Once per fixed step, right after FixedUpdate. Physics steps here and then
    /// dispatches the events it buffered during the step.
    virtual void fixedStep(float fixedDeltaTime) { (void)fixedDeltaTime; }
    /// Once per frame after the routines, before LateUpdate.
    virtual void animate(float deltaTime) { (void)deltaTime; }
    /// Once per frame, after destroyed objects have been removed.
    virtual void endOfFrame() {}
};

}  // namespace engine
