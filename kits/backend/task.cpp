/*
 * Starts one thread for each piece of work and keeps its handle, so that waiting or program exit
 * can join it.
 */
#include "kits/backend/task.h"

#include <thread>

namespace kits::backend {

namespace {

struct Workers {
    std::mutex mutex;
    std::vector<std::thread> threads;
    ~Workers() { joinAll(); }
    void joinAll() {
        for (;;) {
            std::vector<std::thread> batch;
            {
                std::lock_guard lock(mutex);
                // Swapped out so the joins run unlocked: a running thread may start another, which
                // the next round joins.
                batch.swap(threads);
            }
            if (batch.empty()) return;
            for (auto& t : batch) t.join();
        }
    }
};

Workers& workers() {
    static Workers w;
    return w;
}

}  // namespace

void runOnWorker(std::function<void()> work) {
    Workers& w = workers();
    std::lock_guard lock(w.mutex);
    w.threads.emplace_back(std::move(work));
}

void waitIdle() { workers().joinAll(); }

}  // namespace kits::backend
