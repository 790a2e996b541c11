/*
 * Copies the followed object's world x and z and keeps its own y: a hero at (10, 2, 5) puts a
 * height of 50 at (10, 50, 5).
 */
#include "game/minimap.h"

#include "engine/core/property_registry.h"

void minimap::LateUpdate() {
    engine::Transform* hero = player.get();
    if (!hero) return;
    const engine::Vector3 at = hero->position();
    transform().setPosition({at.x, transform().position().y, at.z});
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global().add<minimap>("minimap", "Behaviour").field("player", &minimap::player);
    return true;
}();
}  // namespace
