/*
 * Records what a run does for tools outside the process: a trace file of settings writes and
 * analytics events, and a one-line summary of engine counts. A WriteTrace holds the open
 * descriptor; its two watch functions register callbacks that turn each notification into a JSON
 * line, and both paths end in writeLine(). Settings lines carry a sequence number shared by the
 * stages of one write, while analytics lines carry the event's id. The counts come from a walk
 * over the world and, for memory, from /proc.
 */
#include "app/run_probes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/device/files.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "kits/backend/analytics.h"

namespace app {

std::unique_ptr<WriteTrace> WriteTrace::open(const std::string& file, std::string& error) {
    std::string reason;
    int fd = engine::files::openForAppend(file, reason);
    if (fd < 0) {
        error = "cannot open the write trace: " + reason;
        return nullptr;
    }
    // The constructor is private and out of std::make_unique's reach, hence the plain new. From
    // here the trace owns the descriptor, and its destructor closes it.
    return std::unique_ptr<WriteTrace>(new WriteTrace(fd));
}

WriteTrace::~WriteTrace() { ::close(m_fd); }

void WriteTrace::watch(engine::SettingsStore& store) {
    store.setWriteObserver([this](const engine::SettingsStore::Entry& entry, engine::SettingsStore::WriteStage stage) {
        record(entry, stage);
    });
}

void WriteTrace::watchAnalytics() {
    kits::backend::Analytics::setQueueObserver([this](const std::string& id, const std::string& name, double time,
                                                      bool committed) {
        // JSON has no NaN or infinity, so such a time is written as 0. The id is what pairs a
        // begin line with its committed line.
        nlohmann::json line{{"run", static_cast<long long>(::getpid())},
                            {"event", id},
                            {"name", name},
                            {"time", std::isfinite(time) ? time : 0.0},
                            {"stage", committed ? "committed" : "begin"}};
        writeLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    });
}

void WriteTrace::record(const engine::SettingsStore::Entry& entry, engine::SettingsStore::WriteStage stage) {
    using Stage = engine::SettingsStore::WriteStage;
    using Type = engine::SettingsStore::Type;
    nlohmann::json line;
    line["run"] = static_cast<long long>(::getpid());
    if (stage == Stage::Begin) {
        // Only begin advances the counter and the closing stage reuses it, so one write has to
        // finish before the next begins: begin 7, then committed 7. Key and value stand on the
        // begin line alone.
        line["seq"] = ++m_seq;
        line["stage"] = "begin";
        line["key"] = entry.key;
        if (entry.removed) {
            line["type"] = "removed";
        } else {
            line["type"] = engine::SettingsStore::typeName(entry.type);
            // A float as text: its exact value, NaN and infinities included.
            if (entry.type == Type::Int) line["value"] = entry.i;
            else line["value"] = engine::SettingsStore::valueText(entry, true);
        }
    } else {
        line["seq"] = m_seq;
        line["stage"] = stage == Stage::Committed ? "committed" : "failed";
    }
    // Replace, not throw, on text that is not UTF-8: the trace must not stop the game.
    writeLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

// Normally one pass is enough. A call interrupted by a signal is repeated, and a short write goes
// on where it stopped: 50 of 120 bytes written leaves 70. Any other error silently drops the rest
// of the line, so a full disk does not stop the game.
void WriteTrace::writeLine(const std::string& line) {
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(m_fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    // Reads word by word up to the label, whose next word is the number. Where the file cannot be
    // opened the first read fails and the result is 0.
    while (status >> word)
        if (word == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    return 0;
}

std::string engineStatsLine(const engine::World& world) {
    std::size_t components = 0;
    for (const auto& object : world.objects()) components += object->components().size();
    auto& w = const_cast<engine::World&>(world);  // the timer queues have no const view
    char line[256];
    std::snprintf(line, sizeof line, "stats time=%.3f rss_kb=%ld objects=%zu components=%zu timers=%zu handles=%zu",
                  world.unscaledTime(), residentKilobytes(), world.objects().size(), components,
                  w.timers().size() + w.unscaledTimers().size(), engine::HandleTable::liveCount());
    return line;
}

}  // namespace app
