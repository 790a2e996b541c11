#include "kits/backend/task.h"

#include <emscripten.h>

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

}  // namespace kits::backend
