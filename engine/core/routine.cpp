/*
 * Sets a suspending routine's wake time on its promise, one clock per awaiter; Routine::resume
 * keeps it suspended until both times are reached.
 */
#include "engine/core/routine.h"

#include "engine/core/time.h"

namespace engine {

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
    h.promise().resumeAt = Time::time() + seconds;
}

void WaitSecondsUnscaled::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
    h.promise().resumeAtUnscaled = Time::unscaledTime() + seconds;
}

}  // namespace engine
