/*
 * Awake stores this component in the static mee, so the latest one to wake is found there.
 */
#include "game/gun_selection.h"

#include "engine/core/property_registry.h"

void GunSelection::Awake() { mee = this; }

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<GunSelection>("GunSelection", "Behaviour")
        .field("equipmentWindow", &GunSelection::equipmentWindow)
        .staticField("mee", GunSelection::mee);
    return true;
}();
}  // namespace
