#include "engine/core/timers.h"

#include <algorithm>

#include "engine/core/behaviour.h"
#include "engine/core/log.h"

namespace engine {

void Timers::schedule(Behaviour& owner, const Operation& operation, double due) {
    m_heap.push_back({due, m_nextSequence++, Ref<Behaviour>(owner), &operation, false});
    std::push_heap(m_heap.begin(), m_heap.end(), later);
}

void Timers::cancel(const Behaviour& owner, std::string_view name) {
    for (Entry& e : m_heap)
        if (e.owner.handle() == owner.handle() && e.operation->name == name) e.cancelled = true;
}

void Timers::cancelAll(const Behaviour& owner) {
    for (Entry& e : m_heap)
        if (e.owner.handle() == owner.handle()) e.cancelled = true;
}

bool Timers::pending(const Behaviour& owner, std::string_view name) const {
    for (const Entry& e : m_heap)
        if (!e.cancelled && e.owner.handle() == owner.handle() && e.operation->name == name) return true;
    return false;
}

void Timers::runDue(double now) {
    // Anything scheduled from here on waits for a later frame, even with delay 0.
    const std::uint64_t end = m_nextSequence;
    while (!m_heap.empty() && m_heap.front().due <= now && m_heap.front().sequence < end) {
        std::pop_heap(m_heap.begin(), m_heap.end(), later);
        Entry entry = m_heap.back();
        m_heap.pop_back();
        if (entry.cancelled) continue;
        // A behaviour marked for destruction this frame still gets its due
        // work: removal happens at the end of the frame.
        Behaviour* owner = entry.owner.get();
        if (!owner) continue;
        std::string error;
        if (!entry.operation->call(*owner, std::nullopt, error))
            Log::error("Invoke: " + owner->typeName() + "." + std::string(entry.operation->name) + " " + error);
    }
}

}  // namespace engine

namespace engine {

void Timers::dropDead() {
    auto dead = [](const Entry& e) { return e.cancelled || !e.owner; };
    if (std::erase_if(m_heap, dead) > 0) std::make_heap(m_heap.begin(), m_heap.end(), later);
}

}  // namespace engine
