#include <atomic>
#include <memory>

#include "kits/backend/task.h"

// The same on a desktop and in a page: it only joins continuations.
namespace kits::backend {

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
