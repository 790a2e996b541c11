/*
 * Start schedules the object's destruction as a delayed operation.
 */
#include "game/green_blood_destroy.h"

#include "engine/core/property_registry.h"

// The name listed here is the one Start passes to invoke, so renaming one means renaming the
// other.
std::span<const engine::Operation> GreenBloodDestroy::operations() const {
    static const engine::Operation ops[] = {engine::op<&GreenBloodDestroy::destroyObject>("destroyObject")};
    return ops;
}

void GreenBloodDestroy::Start() { invoke("destroyObject", 10); }

void GreenBloodDestroy::destroyObject() { gameObject().destroy(); }

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global().add<GreenBloodDestroy>("GreenBloodDestroy", "Behaviour");
    return true;
}();
}  // namespace
