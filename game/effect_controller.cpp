/*
 * Start schedules Init under its name, and Init wakes the pieces one after another. The name given
 * to invoke is the one listed in operations(), so the two spellings must stay the same.
 */
#include "game/effect_controller.h"

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"

std::span<const engine::Operation> EffectController::operations() const {
    static const engine::Operation ops[] = {engine::op<&EffectController::Init>("Init")};
    return ops;
}

void EffectController::Start() { invoke("Init", 1); }

void EffectController::Init() {
    for (const auto& ref : icebergs) {
        engine::GameObject* piece = ref.get();
        // A missing piece is logged and passed over, so the rest are still released.
        if (!piece) {
            engine::Log::error("EffectController: an ice piece of " + engine::objectPath(gameObject()) + " is missing");
            continue;
        }
        piece->setActive(true);
        if (auto* box = piece->getComponent<engine::BoxCollider>()) box->setEnabled(true);
        // An object holds one rigid body at most.
        if (!piece->getComponent<engine::Rigidbody>()) piece->addComponent<engine::Rigidbody>();
    }
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<EffectController>("EffectController", "Behaviour")
        .field("icebergs", &EffectController::icebergs);
    return true;
}();
}  // namespace
