#pragma once
// The engine log: info and error lines of plain text. The text carries no
// prefix; sinks decorate it (the app's stdout sink adds the game clock and the
// level letter). Lines are delivered to every sink in the order they are
// written, on the thread that writes them.
//
// Any thread may log. Writes are serialised, so a sink sees one line at a time
// and never two at once; a sink may itself log (its line reaches every sink
// before the outer line goes on) and may add or remove sinks. A sink must not
// wait for another thread that logs. The clock is read only on the thread that
// installed it; a line from another thread carries the time the clock gave
// last (the host refreshes it once a frame).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
    double time;  ///< game clock when written
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    static void info(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    /// Adds a sink; returns an id for removeSink. Sinks belong to whoever
    /// added them: Statics::resetAll() leaves them in place.
    static int addSink(Sink sink);
    /// After it returns the sink gets no further line (except one being
    /// delivered on another thread, which finishes first: writes are serialised).
    static void removeSink(int id);

    /// Source of the time stamp, called on the installing thread only; 0 until
    /// one is installed, and again after Statics::resetAll().
    static void setClock(std::function<double()> clock);
    /// Reads the clock now (from its own thread), so lines from other threads
    /// carry this frame's time.
    static void refreshClock();

    /// Formats a line as the app prints it: "[  12.345] I text".
    static std::string format(const LogLine& line);
};

/// Outside text (remote values, stored text, addresses, file contents) as it
/// may stand in a log line: control characters (C0, DEL and C1) shown as
/// \xNN, so no value can start a line of its own; text beyond `limit` bytes
/// cut at a character boundary and marked "...".
std::string printable(std::string_view text, std::size_t limit = std::string_view::npos);

/// Collects every line written while it lives. Tests read `lines()` once no
/// other thread is logging.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return m_lines; }
    /// True when some line (of any level) contains `text`.
    bool contains(std::string_view text) const;
    /// True when a line of `level` equals `text` exactly.
    bool has(LogLevel level, std::string_view text) const;
    /// True when a line of `level` contains `text`.
    bool contains(LogLevel level, std::string_view text) const;
    /// Number of lines that contain `text`.
    int count(std::string_view text) const;
    void clear() { m_lines.clear(); }

private:
    std::vector<LogLine> m_lines;
    int m_sink;
};

}  // namespace engine
