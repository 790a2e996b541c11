#pragma once
// Delayed invocations of operations by name: a min-heap keyed by
// (due time, insertion number), so equal due times run in scheduling order.
// They run in game time (time scale 0 freezes them), also while their object
// is inactive, and die with their behaviour.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/operations.h"

namespace engine {

class Behaviour;

class Timers {
public:
    void schedule(Behaviour& owner, const Operation& operation, double due);
    void cancel(const Behaviour& owner, std::string_view name);
    void cancelAll(const Behaviour& owner);
    bool pending(const Behaviour& owner, std::string_view name) const;
    /// Runs every invocation due at `now` that was scheduled before this call.
    void runDue(double now);
    /// Drops cancelled invocations and those whose behaviour is gone.
    void dropDead();
    std::size_t size() const { return m_heap.size(); }
    void clear() { m_heap.clear(); }

private:
    struct Entry {
        double due;
        std::uint64_t sequence;
        Ref<Behaviour> owner;
        const Operation* operation;
        bool cancelled;
    };
    static bool later(const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }
    std::vector<Entry> m_heap;
    std::uint64_t m_nextSequence = 0;
};

}  // namespace engine
