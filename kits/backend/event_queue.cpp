/*
 * Holds analytics events as JSON lines in memory and, when there is a data folder, mirrors them
 * row for row in a SQLite file. load() checks the file and reads all its rows once; after that
 * batches are built from memory alone. An event enters through append(), is copied into a batch by
 * peek(), and leaves when remove() gets that batch back or when the cap pushes it out. Each change
 * is committed to the file before memory settles on it, and a failed commit leaves memory as it
 * was. The private helpers take no lock, so their callers must already hold m_mutex.
 */
#include "kits/backend/event_queue.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/core/log.h"
#include "engine/store/durable.h"

namespace fs = std::filesystem;

namespace kits::backend {

namespace {

// "VTEQ": our queue, not some other SQLite file.
constexpr int kApplicationId = 0x56544551;
// load() accepts this version alone and has no migration: raising it makes open() move existing
// files aside, along with the events waiting in them.
constexpr int kLayoutVersion = 1;

// One transaction makes both tables and both header marks, so a process killed halfway leaves an
// empty database that load() treats as new, not a half-made one. The numbers are in decimal
// because the text cannot use the constants above; the assertion below ties them together.
constexpr const char* kCreateSql =
    "BEGIN;"
    // AUTOINCREMENT: a sequence number is never handed out twice, even after its row is gone.
    "CREATE TABLE events(seq INTEGER PRIMARY KEY AUTOINCREMENT, kind INTEGER NOT NULL, line TEXT NOT NULL);"
    "CREATE TABLE meta(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA application_id = 1448363345;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
static_assert(kApplicationId == 1448363345 && kLayoutVersion == 1, "keep kCreateSql in step");

// Four 8-digit hex groups give 32 characters, and the last write also places the terminating zero
// in the 33rd byte. load() insists on this length and alphabet, so a change here must be matched
// there.
std::string randomInstallId() {
    // Not the game's seeded generator: two installs started with one seed must differ.
    std::random_device device;
    char text[33];
    for (int i = 0; i < 4; ++i) std::snprintf(text + i * 8, 9, "%08x", static_cast<unsigned>(device()));
    return text;
}

// Formats UTC with milliseconds: 1500 becomes 1970-01-01T00:00:01.500Z. A negative, infinite or
// NaN time becomes 0, the start of 1970, because converting a non-finite value to an integer is
// undefined.
std::string isoWall(double wallMs) {
    if (!std::isfinite(wallMs) || wallMs < 0) wallMs = 0;
    auto ms = static_cast<long long>(wallMs);
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, ms % 1000);
    return text;
}

// Parses without exceptions: broken JSON yields a discarded value, which is no object, so it ends
// as {} just as an array or a number does. The event is kept and loses only that field.
nlohmann::json objectOrEmpty(const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    return j.is_object() ? j : nlohmann::json::object();
}

// Returns 0 and sets movedTo, or returns an errno value. The first free number from 1 to 9999 is
// taken, so earlier moved files are not overwritten.
int renameAside(const fs::path& file, fs::path& movedTo) {
    for (int n = 1; n < 10000; ++n) {
        fs::path target = file;
        target += ".unreadable-" + std::to_string(n);
        std::error_code ec;
        // symlink_status looks at the link itself, so even a dangling link counts as a taken name.
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        // The -wal goes with it: replayed into a fresh file it would bring the bad pages back.
        for (const char* companion : {"-wal", "-shm"}) {
            fs::path from = file, to = target;
            from += companion;
            to += companion;
            if (fs::exists(fs::symlink_status(from, ec)) && std::rename(from.c_str(), to.c_str()) != 0) return errno;
        }
        // The main file goes last. If a companion cannot be moved, the main file is still in place
        // and no fresh one is started beside an old -wal.
        if (std::rename(file.c_str(), target.c_str()) != 0) return errno;
        movedTo = target;
        return 0;
    }
    return EEXIST;
}

}  // namespace

// Owns the connection and the four statements the queue reuses. EventQueue holds it by pointer,
// and a null pointer is what marks an in-memory queue.
struct EventQueue::Db {
    sqlite3* handle = nullptr;
    sqlite3_stmt* dropOlder = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* saveDrops = nullptr;
    sqlite3_stmt* removeRange = nullptr;
    std::int64_t savedDrops = 0;  // what the file's meta row holds
    ~Db() {
        // Statements go before the connection they belong to. Finalizing or closing null does
        // nothing, so a Db whose load() stopped early is destroyed the same way.
        for (sqlite3_stmt* st : {dropOlder, insert, saveDrops, removeRange}) sqlite3_finalize(st);
        sqlite3_close_v2(handle);
    }
    // SQLite checks table names while preparing, so this can run only once the tables exist.
    bool prepare() {
        const unsigned keep = SQLITE_PREPARE_PERSISTENT;
        return sqlite3_prepare_v3(handle, "DELETE FROM events WHERE kind = 0 AND seq < ?1", -1, keep, &dropOlder,
                                  nullptr) == SQLITE_OK &&
               sqlite3_prepare_v3(handle, "INSERT INTO events(seq, kind, line) VALUES(?1, ?2, ?3)", -1, keep, &insert,
                                  nullptr) == SQLITE_OK &&
               sqlite3_prepare_v3(handle, "INSERT OR REPLACE INTO meta VALUES('dropped', ?1)", -1, keep, &saveDrops,
                                  nullptr) == SQLITE_OK &&
               sqlite3_prepare_v3(handle, "DELETE FROM events WHERE seq BETWEEN ?1 AND ?2", -1, keep, &removeRange,
                                  nullptr) == SQLITE_OK;
    }
    // Steps a bound statement once; true when it ran to its end.
    static bool step(sqlite3_stmt* st) {
        const bool ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
        // Clearing the bindings drops the pointer to the line's text, which commit() binds without
        // a copy and which must stay alive only until the step is done.
        sqlite3_clear_bindings(st);
        return ok;
    }
    std::string error() const { return sqlite3_errmsg(handle); }
    bool exec(const char* sql) { return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

// Defined here, not in the header, because destroying the unique_ptr to Db needs the complete
// type.
EventQueue::EventQueue() = default;
EventQueue::~EventQueue() = default;

// With m_db left null, commit() succeeds at once. The install id is new for each such queue, so
// ids starting again at sequence 1 do not collide with those of an earlier run.
std::unique_ptr<EventQueue> EventQueue::inMemory(QueueLimits limits) {
    std::unique_ptr<EventQueue> q(new EventQueue);
    q->m_limits = limits;
    q->m_installId = randomInstallId();
    return q;
}

// Makes at most two attempts. An unreadable file is moved aside after the first and the second
// starts on an empty path; any other failure, such as a folder that cannot be written, returns
// nullptr and leaves the file where it is.
std::unique_ptr<EventQueue> EventQueue::open(const fs::path& dataDir, QueueLimits limits, std::string& error) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    const fs::path file = dataDir / kFileName;
    for (int attempt = 0;; ++attempt) {
        std::unique_ptr<EventQueue> q(new EventQueue);
        q->m_limits = limits;
        q->m_file = file;
        std::string reason;
        bool unreadable = false;
        if (q->load(reason, unreadable)) return q;
        // Closes the connection before the file is renamed; SQLite must not have a database open
        // while it moves.
        q.reset();
        if (!unreadable || attempt > 0) {
            error = "cannot open the analytics queue " + file.string() + ": " + reason;
            return nullptr;
        }
        fs::path movedTo;
        if (int err = renameAside(file, movedTo)) {
            error = "the analytics queue " + file.string() + " is unreadable (" + reason + ") and cannot be moved: " +
                    std::generic_category().message(err);
            return nullptr;
        }
        engine::Log::error("The analytics queue " + file.string() + " is unreadable (" + reason + "); moved it to " +
                           movedTo.string() + " and started a fresh one");
    }
}

// Sets unreadable only when the file's content is at fault, since that flag lets open() move the
// file away. Results gather in locals and reach the members at the very end, so a failure at any
// step leaves nothing half loaded.
bool EventQueue::load(std::string& reason, bool& unreadable) {
    auto db = std::make_unique<Db>();
    int rc = sqlite3_open_v2(m_file.c_str(), &db->handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        reason = db->handle ? db->error() : sqlite3_errstr(rc);
        return false;
    }
    sqlite3* h = db->handle;
    // Waits up to about 100 ms for a lock held by another connection, then the statement fails as
    // busy.
    sqlite3_busy_timeout(h, 100);
    // Until the file is proven ours, closing must not fold its -wal into it.
    sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    auto fail = [&](bool bad) {
        reason = db->error();
        unreadable = bad;
        return false;
    };
    // Runs a query and keeps the first column of its first row. A query without rows is no error
    // and leaves value as it was: a file with no 'dropped' row therefore reads as 0 drops.
    auto single = [&](const char* sql, sqlite3_int64& value, std::string* text = nullptr) -> int {
        sqlite3_stmt* st = nullptr;
        int code = sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        if (code == SQLITE_OK) {
            code = sqlite3_step(st);
            if (code == SQLITE_ROW) {
                value = sqlite3_column_int64(st, 0);
                if (text) {
                    const unsigned char* t = sqlite3_column_text(st, 0);
                    *text = t ? reinterpret_cast<const char*>(t) : "";
                }
                code = SQLITE_OK;
            } else if (code == SQLITE_DONE) {
                code = SQLITE_OK;
            }
        }
        sqlite3_finalize(st);
        return code;
    };
    sqlite3_int64 appId = 0, version = 0, objects = 0;
    std::string check;
    // SQLite opens a file without reading it, so one that is no database at all first shows up
    // here as an error code. Damage inside a real database comes back as text other than "ok".
    if (single("PRAGMA quick_check", appId, &check) != SQLITE_OK) return fail(true);
    if (check != "ok") {
        reason = "it fails the integrity check: " + check;
        unreadable = true;
        return false;
    }
    if (single("PRAGMA application_id", appId) != SQLITE_OK || single("PRAGMA user_version", version) != SQLITE_OK ||
        single("SELECT count(*) FROM sqlite_schema", objects) != SQLITE_OK)
        return fail(true);
    // All three are zero for a file just created, and also for one whose creating transaction
    // never committed; both get the tables below. A foreign database without an application id
    // still has objects and so is not taken for new.
    const bool fresh = appId == 0 && version == 0 && objects == 0;
    if (!fresh && (appId != kApplicationId || version != kLayoutVersion)) {
        reason = appId != kApplicationId ? "it is some other SQLite database"
                                         : "its layout version " + std::to_string(version) + " is unknown";
        unreadable = true;
        return false;
    }
    std::string mode;
    sqlite3_int64 ignored = 0;
    if (single("PRAGMA journal_mode = WAL", ignored, &mode) != SQLITE_OK) return fail(false);
    // WAL with NORMAL: a killed game keeps every commit; without shared memory, FULL is as safe.
    if (!db->exec(mode == "wal" ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL")) return fail(false);
    if (fresh) {
        std::string id = randomInstallId();
        // The install id goes in before COMMIT, so tables never exist without it. It is made of
        // hex digits only and needs no SQL quoting.
        std::string sql = std::string(kCreateSql).insert(std::string(kCreateSql).find("COMMIT;"),
                                                         "INSERT INTO meta VALUES('install', '" + id + "');");
        if (!db->exec(sql.c_str())) {
            db->exec("ROLLBACK");
            return fail(false);
        }
    }

    // Read everything: the queue is small by its cap, and peeks then never touch the disk.
    sqlite3_stmt* st = nullptr;
    // The order by seq matters beyond this loop: m_rows must stay sorted for isNextRow() to search
    // it and for the oldest event to come first.
    if (sqlite3_prepare_v2(h, "SELECT seq, kind, line FROM events ORDER BY seq", -1, &st, nullptr) != SQLITE_OK)
        return fail(true);
    std::vector<Row> rows;
    std::size_t bytes = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 2);
        Row row{sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1), t ? reinterpret_cast<const char*>(t) : ""};
        // A line goes out as one line of a batch: one that would break the framing is not ours.
        if (row.line.size() < 2 || row.line.front() != '{' || row.line.back() != '}' ||
            row.line.find('\n') != std::string::npos || (row.kind != 0 && row.kind != 1)) {
            sqlite3_finalize(st);
            reason = "event " + std::to_string(row.seq) + " is no JSON line of ours";
            unreadable = true;
            return false;
        }
        bytes += row.line.size();
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    // Anything but SQLITE_DONE means the reading broke off, and a partial list must not pass for
    // the whole queue.
    if (rc != SQLITE_DONE) return fail(true);
    std::string install;
    sqlite3_int64 drops = 0, lastSeq = 0;
    if (single("SELECT value FROM meta WHERE key = 'install'", ignored, &install) != SQLITE_OK ||
        single("SELECT value FROM meta WHERE key = 'dropped'", drops) != SQLITE_OK ||
        single("SELECT seq FROM sqlite_sequence WHERE name = 'events'", lastSeq) != SQLITE_OK)
        return fail(true);
    if (install.size() != 32 || install.find_first_not_of("0123456789abcdef") != std::string::npos) {
        reason = "it has no install id";
        unreadable = true;
        return false;
    }
    if (!db->prepare()) return fail(true);
    db->savedDrops = drops;
    // The file has passed every check, so closing may again fold the -wal into it.
    sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    m_db = std::move(db);
    m_rows = std::move(rows);
    m_bytes = bytes;
    m_installId = install;
    m_drops = drops;
    // The sequence table remembers numbers whose rows are gone. If events 1 to 7 were all
    // delivered and removed, lastSeq is still 7 and the next event gets 8; starting again at 1
    // would reuse ids already sent.
    m_nextSeq = std::max<std::int64_t>(lastSeq, m_rows.empty() ? 0 : m_rows.back().seq) + 1;
    return true;
}

std::string EventQueue::line(const std::string& id, const std::string& installId, std::int64_t seq,
                             const QueuedEvent& event) {
    nlohmann::json j;
    j["id"] = id;
    j["install"] = installId;
    j["seq"] = seq;
    j["name"] = event.name;
    // JSON has no NaN or infinity; the library would write null where a number belongs.
    j["time"] = std::isfinite(event.time) ? event.time : 0.0;
    j["wall"] = isoWall(event.wallMs);
    j["parameters"] = objectOrEmpty(event.parameters);
    j["user"] = objectOrEmpty(event.user);
    // A name that is not UTF-8 must not stop the event.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string EventQueue::nextId() const {
    std::lock_guard lock(m_mutex);
    return m_installId + "-" + std::to_string(m_nextSeq);
}

// Drops the oldest events (never a drop report) until `incoming` more bytes and one more row fit.
std::vector<EventQueue::Row> EventQueue::dropForRoom(std::size_t incoming) {
    std::vector<Row> dropped;
    auto over = [&] { return m_rows.size() + 1 > m_limits.maxEvents || m_bytes + incoming > m_limits.maxBytes; };
    for (auto it = m_rows.begin(); over() && it != m_rows.end();) {
        if (it->kind != 0) {
            ++it;
            continue;
        }
        m_bytes -= it->line.size();
        dropped.push_back(std::move(*it));
        it = m_rows.erase(it);
    }
    return dropped;
}

// Brings the file in step with memory in one transaction. The caller must already have taken
// dropped rows out of m_rows and updated m_drops, but must not yet have added the new row. A null
// lineText saves the drop count alone.
bool EventQueue::commit(const std::string* lineText, std::int64_t seq, int kind, std::string& reason) {
    if (!m_db) return true;
    Db& db = *m_db;
    auto failed = [&] {
        // Read before ROLLBACK, which would replace the error message.
        reason = db.error();
        db.exec("ROLLBACK");
        return false;
    };
    // IMMEDIATE takes the write lock now, so a busy file fails here and not halfway through.
    if (!db.exec("BEGIN IMMEDIATE")) return failed();
    // Whatever the cap dropped from memory goes from the file in the same transaction.
    const bool dropsChanged = m_drops != db.savedDrops;
    if (dropsChanged) {
        // The oldest event still in memory marks the cut: if 1 to 3 were dropped and 4 remains,
        // events below 4 are deleted and drop reports stay. With no event left, m_nextSeq makes
        // the cut and every stored event goes.
        std::int64_t keepFrom = m_nextSeq;
        for (const Row& row : m_rows)
            if (row.kind == 0) {
                keepFrom = row.seq;
                break;
            }
        if (sqlite3_bind_int64(db.dropOlder, 1, keepFrom) != SQLITE_OK || !Db::step(db.dropOlder)) return failed();
        if (sqlite3_bind_int64(db.saveDrops, 1, m_drops) != SQLITE_OK || !Db::step(db.saveDrops)) return failed();
    }
    if (lineText) {
        if (sqlite3_bind_int64(db.insert, 1, seq) != SQLITE_OK || sqlite3_bind_int(db.insert, 2, kind) != SQLITE_OK ||
            sqlite3_bind_text64(db.insert, 3, lineText->data(), lineText->size(), SQLITE_STATIC, SQLITE_UTF8) !=
                SQLITE_OK ||
            !Db::step(db.insert))
            return failed();
    }
    if (!db.exec("COMMIT")) return failed();
    // Updated only after COMMIT, so after a failure the next commit still sees the difference and
    // writes it.
    db.savedDrops = m_drops;
    engine::persistCommittedWrite();
    return true;
}

bool EventQueue::append(const QueuedEvent& event, std::string* idOut) {
    std::lock_guard lock(m_mutex);
    const std::int64_t seq = m_nextSeq;
    const std::string id = m_installId + "-" + std::to_string(seq);
    std::string text = line(id, m_installId, seq, event);
    // Kept to put back if the commit fails: memory must match the file.
    const std::size_t bytesBefore = m_bytes;
    const std::int64_t dropsBefore = m_drops;
    std::string reason;
    if (text.size() > m_limits.maxBytes || m_limits.maxEvents == 0) {
        // Larger than the whole cap on its own: counted as dropped, and the queue left alone.
        ++m_drops;
        // No room is made for an event that could never fit. Only the count is saved, and it goes
        // back if even that fails.
        if (!commit(nullptr, 0, 0, reason)) m_drops = dropsBefore;
        engine::Log::error("Analytics event \"" + event.name + "\" is larger than the queue (" +
                           std::to_string(text.size()) + " bytes); dropped");
        return false;
    }
    std::vector<Row> dropped = dropForRoom(text.size());
    m_drops += static_cast<std::int64_t>(dropped.size());
    if (!commit(&text, seq, 0, reason)) {
        for (Row& row : dropped) m_rows.push_back(std::move(row));
        // The restored rows are the oldest but were pushed to the end, and drop reports may lie
        // between them.
        std::sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.seq < b.seq; });
        m_bytes = bytesBefore;
        m_drops = dropsBefore;
        engine::Log::error("Analytics event \"" + event.name + "\" not queued: cannot write " + m_file.string() +
                           ": " + reason);
        return false;
    }
    // The number is used up only by a committed event, so after a failure nextId() still tells the
    // truth.
    ++m_nextSeq;
    m_lastTime = event.time;
    m_lastWallMs = event.wallMs;
    m_bytes += text.size();
    m_rows.push_back({seq, 0, std::move(text)});
    if (idOut) *idOut = id;
    return true;
}

QueueBatch EventQueue::peek(std::size_t maxEvents) {
    std::lock_guard lock(m_mutex);
    // Turning the count into a stored row also resets it, so the same drops are not reported
    // twice. With 3 drops and next number 12, row 12 says count 3, and a peek of three events
    // returns 12 and then the two oldest.
    if (m_drops > 0 && maxEvents > 0) {
        // The count becomes an event with an id of its own, so a retried batch says the same.
        const std::int64_t seq = m_nextSeq;
        // Its clocks are those of the newest event it follows.
        QueuedEvent report{std::string(kDroppedEvent), m_lastTime, m_lastWallMs,
                           nlohmann::json{{"count", m_drops}}.dump(), "{}"};
        std::string text = line(m_installId + "-" + std::to_string(seq), m_installId, seq, report);
        const std::int64_t drops = m_drops;
        m_drops = 0;
        std::string reason;
        if (commit(&text, seq, 1, reason)) {
            ++m_nextSeq;
            m_bytes += text.size();
            m_rows.push_back({seq, 1, std::move(text)});
        } else {
            // The batch still goes out, just without the report.
            m_drops = drops;  // reported later
        }
    }
    QueueBatch batch;
    // Drop reports first, then the oldest events.
    for (int kind : {1, 0})
        for (const Row& row : m_rows) {
            // Leaves only the inner loop; with the batch full, the second pass stops at its first
            // row.
            if (batch.size() >= maxEvents) break;
            if (row.kind != kind) continue;
            batch.seqs.push_back(row.seq);
            batch.lines += row.line;
            batch.lines += '\n';
        }
    return batch;
}

// Deletes by sequence number, so events appended since the peek are untouched, and rows the cap
// dropped meanwhile are simply not found.
void EventQueue::remove(const QueueBatch& batch) {
    std::lock_guard lock(m_mutex);
    if (batch.empty()) return;
    std::vector<std::int64_t> sorted = batch.seqs;
    // peek() puts reports, which have higher numbers, in front, while the ranges and the binary
    // search need rising order. A batch of 12, 3, 4, 5 with row 6 still queued becomes the ranges
    // 3 to 5 and 12 to 12.
    std::sort(sorted.begin(), sorted.end());
    if (m_db) {
        // A batch is the oldest rows, so a range or two: one statement each.
        Db& db = *m_db;
        bool ok = db.exec("BEGIN IMMEDIATE");
        for (std::size_t i = 0; ok && i < sorted.size();) {
            std::size_t j = i;
            while (j + 1 < sorted.size() && isNextRow(sorted[j], sorted[j + 1])) ++j;
            ok = sqlite3_bind_int64(db.removeRange, 1, sorted[i]) == SQLITE_OK &&
                 sqlite3_bind_int64(db.removeRange, 2, sorted[j]) == SQLITE_OK && Db::step(db.removeRange);
            i = j + 1;
        }
        if (!ok || !db.exec("COMMIT")) {
            // Kept on disk: they go again next time, and the collector knows them by id.
            engine::Log::error("Cannot remove delivered analytics events from " + m_file.string() + ": " + db.error());
            db.exec("ROLLBACK");
            return;
        }
        engine::persistCommittedWrite();
    }
    auto delivered = [&](const Row& row) { return std::binary_search(sorted.begin(), sorted.end(), row.seq); };
    // The bytes are subtracted first, because remove_if moves lines about and their sizes would be
    // lost.
    for (const Row& row : m_rows)
        if (delivered(row)) m_bytes -= row.line.size();
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), delivered), m_rows.end());
}

// True when no row lies between seq a and seq b (a < b), so one range takes both.
bool EventQueue::isNextRow(std::int64_t a, std::int64_t b) const {
    auto it = std::upper_bound(m_rows.begin(), m_rows.end(), a, [](std::int64_t v, const Row& r) { return v < r.seq; });
    return it != m_rows.end() && it->seq == b;
}

std::size_t EventQueue::size() const {
    // Counts drop reports as well as events.
    std::lock_guard lock(m_mutex);
    return m_rows.size();
}

std::size_t EventQueue::bytes() const {
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

std::int64_t EventQueue::unreportedDrops() const {
    std::lock_guard lock(m_mutex);
    return m_drops;
}

}  // namespace kits::backend
