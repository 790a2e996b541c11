/*
 * Lets behaviours be driven by operation name, at once or after a delay, and hands timers and
 * routines to the current world. Names are resolved when the call is made, so an unknown one is
 * logged there and nothing is scheduled. Game-time and unscaled invocations sit in two separate
 * timer queues.
 */
#include "engine/core/behaviour.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// The result points into the storage behind operations(), so an override must return a span over
// storage that outlives the call.
const Operation* Behaviour::findOperation(std::string_view name) const {
    for (const Operation& op : operations())
        if (op.name == name) return &op;
    return nullptr;
}

bool Behaviour::callOperation(std::string_view name, std::optional<std::string_view> arg) {
    const Operation* op = findOperation(name);
    if (!op) {
        // this-> is needed because the parameter hides the object's name().
        Log::error(typeName() + " on " + this->name() + " has no operation " + std::string(name));
        return false;
    }
    std::string error;
    // The operation reports a bad argument through error, which completes the log line after its
    // name.
    if (!op->call(*this, arg, error)) {
        Log::error(typeName() + "." + std::string(name) + " " + error);
        return false;
    }
    return true;
}

namespace {
// The operation a delayed invocation names; an unknown name is an error line.
const Operation* invocable(const Behaviour& b, std::string_view name) {
    const Operation* op = b.findOperation(name);
    if (!op) Log::error("Invoke: " + b.typeName() + " on " + b.name() + " has no operation " + std::string(name));
    return op;
}
}  // namespace

void Behaviour::invoke(std::string_view name, double seconds) {
    const Operation* op = invocable(*this, name);
    if (!op) return;
    World& world = World::current();
    // Negative and NaN delays both fail the comparison and become 0, so the due time is never in
    // the past.
    world.timers().schedule(*this, *op, world.time() + (seconds > 0 ? seconds : 0));
}

void Behaviour::invokeUnscaled(std::string_view name, double seconds) {
    const Operation* op = invocable(*this, name);
    if (!op) return;
    World& world = World::current();
    // The due time must come from the same clock as the queue, here unscaled time.
    world.unscaledTimers().schedule(*this, *op, world.unscaledTime() + (seconds > 0 ? seconds : 0));
}

void Behaviour::cancelInvoke(std::string_view name) {
    // The caller need not know which clock an invocation was scheduled on, so both queues are
    // cleared.
    World::current().timers().cancel(*this, name);
    World::current().unscaledTimers().cancel(*this, name);
}
void Behaviour::cancelInvoke() {
    World::current().timers().cancelAll(*this);
    World::current().unscaledTimers().cancelAll(*this);
}
bool Behaviour::isInvoking(std::string_view name) const { return World::current().timers().pending(*this, name); }

void Behaviour::startRoutine(Routine routine) { World::current().startRoutine(*this, std::move(routine)); }
void Behaviour::stopAllRoutines() { World::current().stopRoutines(*this); }

}  // namespace engine
