/*
 * Forwards each call to the world that World::current() returns at that moment. No clock state is
 * held here, so the same call can give another world's values once the current world changes.
 */
#include "engine/core/time.h"

#include "engine/core/world.h"

namespace engine {

double Time::time() { return World::current().time(); }
float Time::deltaTime() { return World::current().deltaTime(); }
float Time::unscaledDeltaTime() { return World::current().unscaledDeltaTime(); }
double Time::unscaledTime() { return World::current().unscaledTime(); }
float Time::timeScale() { return World::current().timeScale(); }
void Time::setTimeScale(float scale) { World::current().setTimeScale(scale); }
float Time::fixedDeltaTime() { return World::current().fixedDeltaTime(); }
long long Time::frameCount() { return World::current().frameCount(); }

}  // namespace engine
