#pragma once
// Resumable per-frame routines (C++20 coroutines).
//
//   engine::Routine loadRoutine() {
//       while (!op->isDone()) { bar.setFillAmount(...); co_await engine::nextFrame(); }
//   }
//   startRoutine(loadRoutine());
//
// A routine is owned by the world once started; it is destroyed (its frame
// freed) when it finishes, or when its behaviour's object is deactivated or
// destroyed. Routine bodies must not outlive what they capture: capture `this`
// only, the world stops the routine before its behaviour goes.

#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

class Routine {
public:
    struct promise_type {
        double resumeAt = 0;          // game time before which the routine stays suspended
        double resumeAtUnscaled = 0;  // the same on the unscaled clock
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(m_handle); }
    bool done() const { return !m_handle || m_handle.done(); }
    /// Resumes once if it is due at game time `now` and unscaled time
    /// `unscaledNow`; returns false when it has finished.
    bool resume(double now, double unscaledNow = 0) {
        if (done()) return false;
        if (m_handle.promise().resumeAt > now || m_handle.promise().resumeAtUnscaled > unscaledNow) return true;
        m_handle.resume();
        return !m_handle.done();
    }

private:
    void reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

/// Suspends until the next frame's routine phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};
inline NextFrame nextFrame() { return {}; }

/// Suspends until at least `seconds` of game time have passed.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return seconds <= 0; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};
inline WaitSeconds waitSeconds(double seconds) { return {seconds}; }

/// Suspends until at least `seconds` of unscaled time have passed: goes on
/// while the time scale is 0. For engine and kit work.
struct WaitSecondsUnscaled {
    double seconds;
    bool await_ready() const noexcept { return seconds <= 0; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};
inline WaitSecondsUnscaled waitSecondsUnscaled(double seconds) { return {seconds}; }

}  // namespace engine
