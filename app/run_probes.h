#pragma once
// What the reliability tools read from a headless run, kept out of the log:
// the settings writes as they reach the disk (kill trials) and the engine's
// counts over time (the soak).

#include <memory>
#include <string>

#include "engine/store/settings_store.h"

namespace engine {
class World;
}

namespace app {

/// Appends one JSON line per stage of each settings write to a file:
///   {"run":4242,"seq":7,"stage":"begin","key":"LU1","type":"int","value":100}
///   {"run":4242,"seq":7,"stage":"committed"}          (or "failed")
/// `run` is the process id, `seq` counts the writes of that run.
/// A removal has "type":"removed" and no value. Each line is written with one
/// write(2) to a file opened for appending, so a line that is there survives
/// the process being killed; "committed" is written only after the store's
/// commit returned.
class WriteTrace {
public:
    /// Opens (creates) the file; nullptr with `error` set when it cannot.
    static std::unique_ptr<WriteTrace> open(const std::string& file, std::string& error);
    ~WriteTrace();
    WriteTrace(const WriteTrace&) = delete;
    WriteTrace& operator=(const WriteTrace&) = delete;

    /// Watches `store` until this trace ends (the store must outlive it or be
    /// told to stop watching first).
    void watch(engine::SettingsStore& store);
    void record(const engine::SettingsStore::Entry& entry, engine::SettingsStore::WriteStage stage);
    /// Also each analytics event as it is queued, in the same file:
    ///   {"run":4242,"event":"<id>","name":"level_start","time":12.5,"stage":"begin"}   then "committed"
    /// "committed" is written only once the queue's commit returned, before LogEvent does.
    void watchAnalytics();

private:
    explicit WriteTrace(int fd) : m_fd(fd) {}
    void writeLine(const std::string& line);
    int m_fd;
    long long m_seq = 0;
};

/// "stats time=60.000 rss_kb=81234 objects=812 components=4410 timers=37 handles=5222"
/// (game time in unscaled seconds; the resident set of this process).
std::string engineStatsLine(const engine::World& world);

/// The resident set size of this process in KiB; 0 when unknown.
long residentKilobytes();

}  // namespace app
