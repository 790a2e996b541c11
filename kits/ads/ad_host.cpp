/*
 * Queues callbacks on a game object and runs them later from the engine's unscaled timers. `post`
 * stores the event and sets a timer, and `deliver` runs one event per firing.
 */
#include "kits/ads/ad_host.h"

#include <algorithm>

#include "engine/core/property_registry.h"
#include "engine/core/world.h"

namespace kits::ads {

AdHost& AdHost::on(engine::GameObject& object) {
    if (auto* host = object.getComponent<AdHost>()) return *host;
    return object.addComponent<AdHost>();
}

void AdHost::post(double delay, std::function<void()> event) {
    // A negative delay would otherwise sort the event ahead of ones already due.
    if (delay < 0) delay = 0;
    m_pending.push_back({gameObject().world()->unscaledTime() + delay, m_order++, std::move(event)});
    // One timer per event: each firing delivers the earliest one, which is the one it was set for.
    invokeUnscaled("deliver", delay);
}

void AdHost::deliver() {
    if (m_pending.empty()) return;
    auto first = std::min_element(m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // Taken out of the list before it runs, because the event may post another one and so move the
    // list's storage.
    std::function<void()> event = std::move(first->event);
    m_pending.erase(first);
    event();
}

std::span<const engine::Operation> AdHost::operations() const {
    static const engine::Operation ops[] = {engine::op<&AdHost::deliver>("deliver")};
    return ops;
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global().add<AdHost>("AdHost", "Behaviour");
    return true;
}();
}  // namespace

}  // namespace kits::ads
