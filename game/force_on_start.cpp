/*
 * Applies two configured forces to the body in Start and is idle afterwards.
 */
#include "game/force_on_start.h"

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/physics/rigidbody.h"

void ForceOnStart::Start() {
    auto* body = gameObject().getComponent<engine::Rigidbody>();
    // The error gives the object's path, so the scene object lacking a body can be found.
    if (!body) {
        engine::Log::error("ForceOnStart: " + engine::objectPath(gameObject()) + " has no rigid body to push");
        return;
    }
    // Both forces are added in the same call and act together; a zero vector adds nothing.
    body->addForce(force, engine::ForceMode::Force);
    body->addRelativeForce(relativeForce, engine::ForceMode::Force);
}

const bool ForceOnStart::s_registered = [] {
    engine::PropertyRegistry::global()
        .add<ForceOnStart>("ForceOnStart", "Behaviour")
        .field("force", &ForceOnStart::force)
        .field("relativeForce", &ForceOnStart::relativeForce);
    return true;
}();
