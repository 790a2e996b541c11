/*
 * Marks its object persistent once, in Awake, and needs no work per frame.
 */
#include "game/dont_distroy.h"

#include "engine/core/property_registry.h"

void dontDistroy::Awake() { gameObject().markPersistent(); }

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global().add<dontDistroy>("dontDistroy", "Behaviour");
    return true;
}();
}  // namespace
