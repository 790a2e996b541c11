/*
 * Each enabling sets a 15-second timer that ends in `disableObject`, which destroys the object
 * rather than switching it off, so it can't be enabled again afterwards.
 */
#include "game/self_disable.h"

#include "engine/core/property_registry.h"

std::span<const engine::Operation> SelfDisable::operations() const {
    static const engine::Operation ops[] = {engine::op<&SelfDisable::disableObject>("disableObject")};
    return ops;
}

void SelfDisable::OnEnable() { invoke("disableObject", 15); }

void SelfDisable::disableObject() { gameObject().destroy(); }

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global().add<SelfDisable>("SelfDisable", "Behaviour");
    return true;
}();
}  // namespace
