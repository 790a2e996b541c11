/*
 * Hands the cars and props that touch it to HazardTrigger's static whirl functions, without being
 * a HazardTrigger itself.
 */
#include "game/harricane.h"

#include "engine/core/property_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/hazard_trigger.h"

void Harricane::Awake() { mee = this; }

void Harricane::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& o = other.gameObject();
    if (o.compareTag("Car")) HazardTrigger::whirlCar(o);
    if (o.compareTag("Props")) HazardTrigger::whirlProp(o);
}

void Harricane::OnCollisionEnter(engine::Collision& collision) {
    // The collision's object may be null, so it is tested before its tag is read. Cars are caught
    // only through the trigger event.
    if (collision.gameObject && collision.gameObject->compareTag("Props")) HazardTrigger::whirlProp(*collision.gameObject);
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<Harricane>("Harricane", "Behaviour")
        .field("centerObject", &Harricane::centerObject)
        .staticField("mee", Harricane::mee);
    return true;
}();
}  // namespace
