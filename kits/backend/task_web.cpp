#include "kits/backend/task.h"

#include <emscripten.h>

#include <atomic>
#include <deque>
#include <memory>

// A page runs one thread (no cross-origin isolation needed to serve it): work
// meant for a worker runs on the browser's event loop between frames, as a
// worker would finish it, and hands its results over the same way.
namespace kits::backend {

namespace {

std::deque<std::function<void()>>& pending() {
    static std::deque<std::function<void()>> queue;
    return queue;
}

void runOne(void*) {
    if (pending().empty()) return;
    std::function<void()> work = std::move(pending().front());
    pending().pop_front();
    work();
}

}  // namespace

void runOnWorker(std::function<void()> work) {
    pending().push_back(std::move(work));
    emscripten_async_call(runOne, nullptr, 0);
}

// Nothing can be waited for on the page's only thread; what has not started yet runs now.
void waitIdle() {
    while (!pending().empty()) runOne(nullptr);
}

Task<Done> WhenAll(const std::vector<Task<Done>>& tasks) {
    Task<Done> group;
    if (tasks.empty()) {
        group.complete(Done{});
        return group;
    }
    auto left = std::make_shared<std::atomic<std::size_t>>(tasks.size());
    for (const auto& task : tasks)
        task.ContinueWith([group, left](Task<Done>) {
            if (left->fetch_sub(1) == 1) group.complete(Done{});
        });
    return group;
}

}  // namespace kits::backend
