#pragma once
// Work handed to the main thread from other threads (web requests, backend
// continuations). Any thread may post; the frame drains the queue at one named
// point (engine/core/world.h, phase 4), in the order the work arrived. Workers
// hold the queue by shared_ptr, so a worker finishing after its world is gone
// posts into a queue nobody drains instead of into freed memory.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    /// Thread-safe. The work runs on the main thread during a later frame.
    void post(std::function<void()> work) {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    /// Runs what was posted before this call; work posted while it runs waits for the next drain.
    void drain() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(m_mutex);
            batch.swap(m_work);
        }
        for (auto& work : batch) work();
    }
    std::size_t pending() const {
        std::lock_guard lock(m_mutex);
        return m_work.size();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_work;
};

}  // namespace engine
