/*
 * Adds a little yaw every frame, scaled by the frame's length so the speed doesn't depend on frame
 * rate.
 */
#include "game/rotate_object.h"

#include "engine/core/property_registry.h"
#include "engine/core/time.h"

void RotateObject::Update() { transform().rotate({0, 15 * engine::Time::deltaTime(), 0}); }

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global().add<RotateObject>("RotateObject", "Behaviour");
    return true;
}();
}  // namespace
