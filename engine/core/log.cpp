#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/core/statics.h"

namespace engine {

namespace {
struct LogState {
    // Recursive so that a sink may log; the nested line reaches every sink at once.
    std::recursive_mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;  // a removed sink is null until the dispatch ends
    int dispatching = 0;
    std::function<double()> clock;
    std::thread::id clockThread;
    double lastTime = 0;  // what the clock said last, for lines from other threads
    int nextId = 1;
};

LogState& state() {
    static LogState s = [] {
        Statics::add([] { Log::setClock(nullptr); });
        return LogState{};
    }();
    return s;
}

// The clock reads the game's state, which only its own thread may touch.
double stamp(LogState& s) {
    if (s.clock && std::this_thread::get_id() == s.clockThread) s.lastTime = s.clock();
    return s.lastTime;
}
}  // namespace

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    LogLine line{level, std::string(text), stamp(s)};
    ++s.dispatching;
    // By index: a sink may add or remove sinks while it runs.
    for (std::size_t i = 0; i < s.sinks.size(); ++i) {
        if (s.sinks[i].second) s.sinks[i].second(line);
    }
    if (--s.dispatching == 0) std::erase_if(s.sinks, [](const auto& entry) { return !entry.second; });
}

int Log::addSink(Sink sink) {
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int id = s.nextId++;
    if (sink) s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    for (auto& entry : s.sinks)
        if (entry.first == id) entry.second = nullptr;
    if (s.dispatching == 0) std::erase_if(s.sinks, [](const auto& entry) { return !entry.second; });
}

void Log::setClock(std::function<double()> clock) {
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.clock = std::move(clock);
    s.clockThread = std::this_thread::get_id();
    s.lastTime = 0;
    stamp(s);
}

void Log::refreshClock() {
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    stamp(s);
}

namespace {
constexpr char kHex[] = "0123456789abcdef";

// Bytes of a control character starting at `at`: 1 for C0 and DEL, 2 for a
// C1 control in UTF-8 (U+0080..U+009F, which some terminals obey), else 0.
std::size_t controlAt(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 || c == 0x7f) return 1;
    if (c == 0xc2 && at + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[at + 1]);
        if (next >= 0x80 && next <= 0x9f) return 2;
    }
    return 0;
}
}  // namespace

std::string printable(std::string_view text, std::size_t limit) {
    std::size_t end = std::min(text.size(), limit);
    // Never cut inside a UTF-8 sequence.
    if (end < text.size())
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
    std::string out;
    out.reserve(end + 8);
    for (std::size_t at = 0; at < end; ++at) {
        if (std::size_t n = controlAt(text, at)) {
            const auto c = static_cast<unsigned char>(text[at + n - 1]);
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            at += n - 1;
        } else {
            out += text[at];
        }
    }
    if (end < text.size()) out += "...";
    return out;
}

std::string Log::format(const LogLine& line) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%8.3f] %c ", line.time, line.level == LogLevel::Info ? 'I' : 'E');
    // The last guard: a line printed is one line, whatever text reached it.
    for (std::size_t at = 0; at < line.text.size(); ++at)
        if (controlAt(line.text, at)) return stamp + printable(line.text);
    return stamp + line.text;
}

LogCapture::LogCapture() : m_sink(Log::addSink([this](const LogLine& l) { m_lines.push_back(l); })) {}
LogCapture::~LogCapture() { Log::removeSink(m_sink); }

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

bool LogCapture::contains(LogLevel level, std::string_view text) const {
    for (const auto& l : m_lines)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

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
