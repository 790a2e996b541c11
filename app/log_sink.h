#pragma once
// The app's log output: every line to a stream as "[  12.345] I text", flushed
// at once, so a run that is stopped or killed keeps every line it wrote. Lives
// as long as the run; the window and the headless runner each hold one.

#include <ostream>

#include "engine/core/log.h"

namespace app {

class StreamLogSink {
public:
    explicit StreamLogSink(std::ostream& out)
        : m_id(engine::Log::addSink([&out](const engine::LogLine& line) { out << engine::Log::format(line) << '\n' << std::flush; })) {}
    ~StreamLogSink() { engine::Log::removeSink(m_id); }
    StreamLogSink(const StreamLogSink&) = delete;
    StreamLogSink& operator=(const StreamLogSink&) = delete;

private:
    int m_id;
};

}  // namespace app
