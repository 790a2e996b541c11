#pragma once
// The engine log: info and error lines of plain text. The text carries no
// prefix; sinks decorate it (the app's stdout sink adds the game clock and the
// level letter). Lines are delivered to every sink in the order they are
// written, on the thread that writes them.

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

    /// Adds a sink; returns an id for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int id);

    /// Source of the time stamp; defaults to 0 until an engine installs its clock.
    static void setClock(std::function<double()> clock);

    /// Formats a line as the app prints it: "[  12.345] I text".
    static std::string format(const LogLine& line);
};

/// Collects every line written while it lives. Tests read `lines()`.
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
    /// Number of lines that contain `text`.
    int count(std::string_view text) const;
    void clear() { m_lines.clear(); }

private:
    std::vector<LogLine> m_lines;
    int m_sink;
};

}  // namespace engine
