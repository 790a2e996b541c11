#pragma once
// Asynchronous results of the backend. Work runs on worker threads; a
// continuation runs on the thread that completes its task (or on a fresh
// worker when the task had already completed). Continuations may touch only
// thread-safe state: set-once flags and the log.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kits::backend {

/// Runs `work` on a new worker thread that waitIdle() can join.
void runOnWorker(std::function<void()> work);

/// Blocks until every worker thread started so far, and every one those
/// started, has finished. Headless hosts and tests call it between frames so
/// that asynchronous results land at a reproducible frame.
void waitIdle();

/// What an empty task yields.
struct Done {};

template <class T>
class Task {
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        std::optional<T> result;
        std::string error;
        std::vector<std::function<void(Task)>> continuations;
    };

public:
    Task() : m_state(std::make_shared<State>()) {}

    bool IsCompleted() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->result.has_value();
    }
    /// Completed with an error; Result() then holds a default value.
    bool IsFaulted() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->result.has_value() && !m_state->error.empty();
    }
    std::string Error() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->error;
    }
    /// Blocks until completed.
    T Result() const {
        std::unique_lock lock(m_state->mutex);
        m_state->cv.wait(lock, [&] { return m_state->result.has_value(); });
        return *m_state->result;
    }

    /// Attaches work to run once the task completes, on a worker thread.
    void ContinueWith(std::function<void(Task)> continuation) const {
        {
            std::lock_guard lock(m_state->mutex);
            if (!m_state->result) {
                m_state->continuations.push_back(std::move(continuation));
                return;
            }
        }
        Task self = *this;
        runOnWorker([self, continuation = std::move(continuation)] { continuation(self); });
    }

    /// Completes the task (once; later calls are ignored) and runs its continuations here.
    void complete(T value, std::string error = {}) const {
        std::vector<std::function<void(Task)>> continuations;
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->result) return;
            m_state->result = std::move(value);
            m_state->error = std::move(error);
            continuations.swap(m_state->continuations);
        }
        m_state->cv.notify_all();
        for (auto& continuation : continuations) continuation(*this);
    }

private:
    std::shared_ptr<State> m_state;
};

/// A task that completes when every given task has completed, on the thread
/// that completes the last of them. Faulted members do not fault the group.
Task<Done> WhenAll(const std::vector<Task<Done>>& tasks);

}  // namespace kits::backend
