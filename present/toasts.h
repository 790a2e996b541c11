#pragma once
// Toasts as a phone shows them: a short message near the bottom of the screen
// for a few seconds, one after another. They are taken from the log as the
// game writes them: the desktop's "Toast=…" error lines and the simulated
// phone's "Android toast: …" lines.

#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace present {

class Toasts {
public:
    /// A phone's short toast.
    static constexpr double kShowSeconds = 2.0;

    /// Listens to the log while it lives.
    Toasts();
    ~Toasts();
    Toasts(const Toasts&) = delete;
    Toasts& operator=(const Toasts&) = delete;

    /// The message a log line carries as a toast, or empty.
    static std::string_view messageOf(std::string_view line);
    /// Queues a message (any thread).
    void add(std::string message);
    /// The message to show at `now` (unscaled seconds, never decreasing), or empty.
    std::string current(double now);

private:
    int m_sink = -1;
    std::mutex m_mutex;
    std::deque<std::string> m_pending;
    std::string m_showing;
    double m_until = -1;
};

}  // namespace present
