/*
 * Scrolls a texture by setting its offset from game time each update, using the renderer found in
 * Start.
 */
#include "game/arrow_for_turnings.h"

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/core/time.h"

void ArrowForTurnings::Start() {
    // Replaces whatever the registered "rend" field held.
    rend = gameObject().getComponent<engine::Renderer>();
    if (!rend)
        engine::Log::error("ArrowForTurnings: " + engine::objectPath(gameObject()) + " has no renderer to scroll");
}

void ArrowForTurnings::Update() {
    engine::Renderer* r = rend.get();
    if (!r) return;
    // Computed from total time, not accumulated: at speed 0.6, ten seconds give 6.
    const float offset = static_cast<float>(engine::Time::time() * scrollSpeed);
    r->material().setTextureOffset("_MainTex", {offset, 1});
}

const bool ArrowForTurnings::s_registered = [] {
    engine::PropertyRegistry::global()
        .add<ArrowForTurnings>("ArrowForTurnings", "Behaviour")
        .field("scrollSpeed", &ArrowForTurnings::scrollSpeed)
        .field("rend", &ArrowForTurnings::rend);
    return true;
}();
