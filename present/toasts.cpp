/*
 * Picks toast messages out of log lines and queues them under a lock; current() hands them out one
 * at a time.
 */
#include "present/toasts.h"

#include "engine/core/log.h"

namespace present {

Toasts::Toasts() {
    m_sink = engine::Log::addSink([this](const engine::LogLine& line) {
        std::string_view message = messageOf(line.text);
        if (!message.empty()) add(std::string(message));
    });
}

// The sink holds `this`, so it must go before the members do.
Toasts::~Toasts() { engine::Log::removeSink(m_sink); }

std::string_view Toasts::messageOf(std::string_view line) {
    for (std::string_view prefix : {std::string_view("Toast="), std::string_view("Android toast: ")})
        if (line.starts_with(prefix)) return line.substr(prefix.size());
    return {};
}

void Toasts::add(std::string message) {
    std::lock_guard lock(m_mutex);
    m_pending.push_back(std::move(message));
}

std::string Toasts::current(double now) {
    std::lock_guard lock(m_mutex);
    if (now >= m_until) {
        m_showing.clear();
        if (!m_pending.empty()) {
            m_showing = std::move(m_pending.front());
            m_pending.pop_front();
            // Time counts from first showing, not from queuing: shown at 10.0, a toast gives way
            // at 12.0.
            m_until = now + kShowSeconds;
        }
    }
    return m_showing;
}

}  // namespace present
