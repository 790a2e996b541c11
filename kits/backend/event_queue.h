#pragma once
// The analytics events waiting to leave the device: a SQLite file of its own
// beside settings.db (WAL), so a phone that is offline, killed and restarted
// loses none. Each event is one JSON line, committed before append() returns,
// with an id unique per install and event: a random install id kept in the
// file and a sequence number that never goes back, even when events are
// removed. Bounded: past the cap the oldest are dropped and counted; the count
// travels as an "analytics_dropped" event at the head of the next batch.
//
// Thread-safe; the uploader reads and removes on the game thread while the
// game appends.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kits::backend {

struct QueueLimits {
    std::size_t maxEvents = 10000;
    std::size_t maxBytes = 5 * 1024 * 1024;  ///< the JSON lines' bytes
};

/// What goes into one line, besides the id the queue gives it.
struct QueuedEvent {
    std::string name;
    double time = 0;       ///< the game clock
    double wallMs = 0;     ///< milliseconds since 1970 UTC
    std::string parameters = "{}";  ///< a JSON object, as text
    std::string user = "{}";        ///< the user properties in force, a JSON object as text
};

/// The oldest events, ready to send: `lines` holds one JSON object a line.
struct QueueBatch {
    std::vector<std::int64_t> seqs;
    std::string lines;
    bool empty() const { return seqs.empty(); }
    std::size_t size() const { return seqs.size(); }
};

class EventQueue {
public:
    static constexpr std::string_view kFileName = "analytics_queue.db";
    static constexpr std::string_view kDroppedEvent = "analytics_dropped";

    /// Opens dataDir/analytics_queue.db, creating it as needed. A file that is
    /// not a readable queue is moved aside to analytics_queue.db.unreadable-N
    /// (an error line says where) and a fresh one is made. nullptr with
    /// `error` set when no file can be used there.
    static std::unique_ptr<EventQueue> open(const std::filesystem::path& dataDir, QueueLimits limits,
                                            std::string& error);
    /// A queue that lives in memory only (no data folder).
    static std::unique_ptr<EventQueue> inMemory(QueueLimits limits);

    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    /// The id the next append() gives its event.
    std::string nextId() const;
    /// Commits one event (dropping the oldest past the cap in the same
    /// transaction). True once it is on disk; on a disk failure an error line
    /// names the reason and the event is not queued.
    bool append(const QueuedEvent& event, std::string* id = nullptr);

    /// Up to `maxEvents` of the oldest events, a pending drop count first
    /// (made into an event of its own here, so a retry sends the same bytes).
    QueueBatch peek(std::size_t maxEvents);
    /// Removes a batch that has been delivered (or refused for good).
    void remove(const QueueBatch& batch);

    std::size_t size() const;
    std::size_t bytes() const;
    /// Dropped by the cap and not yet made into a report.
    std::int64_t unreportedDrops() const;
    const std::string& installId() const { return m_installId; }
    /// The file; empty for an in-memory queue.
    const std::filesystem::path& file() const { return m_file; }

    /// A batch's line for one event (exposed for the tests of the format).
    static std::string line(const std::string& id, const std::string& installId, std::int64_t seq,
                            const QueuedEvent& event);

private:
    struct Db;
    EventQueue();
    bool load(std::string& reason, bool& unreadable);
    bool commit(const std::string* lineText, std::int64_t seq, int kind, std::string& reason);

    mutable std::mutex m_mutex;
    QueueLimits m_limits;
    std::unique_ptr<Db> m_db;  // null in memory
    std::filesystem::path m_file;
    std::string m_installId;
    std::int64_t m_nextSeq = 1;
    std::int64_t m_drops = 0;
    double m_lastTime = 0, m_lastWallMs = 0;
    // In memory (and the mirror of the file's rows): seq -> (kind, line).
    struct Row {
        std::int64_t seq;
        int kind;  // 0 an event, 1 a drop report
        std::string line;
    };
    std::vector<Row> m_rows;  // by seq
    std::vector<Row> dropForRoom(std::size_t incoming);
    bool isNextRow(std::int64_t a, std::int64_t b) const;
    std::size_t m_bytes = 0;
};

}  // namespace kits::backend
