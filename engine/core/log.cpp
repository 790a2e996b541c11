#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace engine {

namespace {
struct LogState {
    // Backend continuations may log from other threads; recursive so that a sink may log.
    std::recursive_mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    std::function<double()> clock;
    int nextId = 1;
};

LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    LogLine line{level, std::string(text), s.clock ? s.clock() : 0.0};
    for (auto& [id, sink] : s.sinks) sink(line);
}

int Log::addSink(Sink sink) {
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

void Log::setClock(std::function<double()> clock) {
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.clock = std::move(clock);
}

std::string Log::format(const LogLine& line) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%8.3f] %c ", line.time, line.level == LogLevel::Info ? 'I' : 'E');
    return stamp + line.text;
}

LogCapture::LogCapture() : m_sink(Log::addSink([this](const LogLine& l) { m_lines.push_back(l); })) {}
LogCapture::~LogCapture() { Log::removeSink(m_sink); }

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

bool LogCapture::has(LogLevel level, std::string_view text) const {
    for (const auto& l : m_lines)
        if (l.level == level && l.text == text) return true;
    return false;
}

int LogCapture::count(std::string_view text) const {
    int n = 0;
    for (const auto& l : m_lines)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
