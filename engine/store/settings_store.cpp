#include "engine/store/settings_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/store/durable.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// "VTOR": lets us tell our file from any other SQLite database.
constexpr int kApplicationId = 0x56544F52;
// Bump when the table changes; an unknown version is moved aside, not guessed at.
constexpr int kLayoutVersion = 1;
// Long enough to ride out another process's open or checkpoint, short enough
// that a stuck lock costs one hitch, not a frozen game.
constexpr int kBusyTimeoutMs = 100;

constexpr const char* kCreateSql =
    "BEGIN;"
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA application_id = 1448365906;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
static_assert(kApplicationId == 1448365906 && kLayoutVersion == 1, "keep kCreateSql and the write check in step");

// `value` has no declared type on purpose: no affinity, so SQLite keeps
// exactly the storage class we bind.
constexpr const char* kUpsertSql =
    "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM settings WHERE key = ?1";
constexpr const char* kSelectSql = "SELECT key, type, value FROM settings";

// A row we cannot read is set aside on its own, as it was, beside the reason:
// every other key stays. The table is extra to the layout, so a game that
// knows nothing of it reads the file as before.
constexpr const char* kQuarantineTable = "quarantine";
constexpr const char* kQuarantineCreateSql =
    "CREATE TABLE IF NOT EXISTS quarantine(key, type, value, reason TEXT NOT NULL, at TEXT NOT NULL)";
constexpr const char* kQuarantineMoveSql =
    "INSERT INTO quarantine(key, type, value, reason, at) "
    "SELECT key, type, value, ?2, strftime('%Y-%m-%dT%H:%M:%SZ', 'now') FROM settings WHERE key IS ?1";
constexpr const char* kQuarantineDeleteSql = "DELETE FROM settings WHERE key IS ?1";

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += std::string(suffix);
    return out;
}

bool present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

std::uintmax_t sizeOf(const fs::path& p) {
    std::error_code ec;
    auto n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

std::string errnoText(int err) { return std::generic_category().message(err); }

// The OS error behind a failed read or write. sqlite3_system_errno reads
// errno after SQLite has rolled back, by which time it is usually gone; the
// files remember their own last error. Mostly the -wal is the one that failed.
int fileErrno(sqlite3* db) {
    int err = 0;
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log && log->pMethods &&
        log->pMethods->xFileControl)
        log->pMethods->xFileControl(log, SQLITE_FCNTL_LAST_ERRNO, &err);
    if (err == 0) sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &err);
    if (err == 0) err = sqlite3_system_errno(db);
    return err;
}

std::string describe(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // Only these came from the OS; for others a remembered errno is stale.
    int primary = rc & 0xff;
    if (db && (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN)) {
        if (int err = fileErrno(db)) text += " (" + errnoText(err) + ")";
    }
    return text;
}

// Errors that say the file's contents are bad. Anything else (busy, locked,
// full, no memory) says nothing against the file, so it must stay where it is.
// Bytes 18 and 19 of an SQLite file are the versions needed to write and to
// read it; SQLite opens a file read-only when either is above 2.
bool headerAsksReadOnly(const fs::path& file) {
    char header[20] = {};
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    const std::size_t n = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    return n == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0 &&
           (static_cast<unsigned char>(header[18]) > 2 || static_cast<unsigned char>(header[19]) > 2);
}

bool meansUnreadable(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_ERROR:  // our statements do not fit the tables in the file
        case SQLITE_MISMATCH:
        case SQLITE_RANGE:
            return true;
        case SQLITE_IOERR:
            return rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ;
        default:
            return false;
    }
}

std::string inQuotes(std::string_view key) {
    std::string out;
    out.reserve(key.size() + 2);
    out += '"';
    out += key;
    out += '"';
    return out;
}

// 0 on success, else an errno value. Never replaces an existing file.
int renameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // Filesystem without the flag: a check first is the best we can do.
    if (present(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Moves `file` and its companions to the first free `file.unreadable-N`.
bool moveAside(const fs::path& file, fs::path& movedTo, std::string& error) {
    for (int n = 1; n < 10000; ++n) {
        fs::path target = withSuffix(file, ".unreadable-" + std::to_string(n));
        bool taken = present(target);
        for (const char* c : kCompanions) taken = taken || present(withSuffix(target, c));
        if (taken) continue;

        // Companions go first: a -wal left beside a fresh database would be
        // replayed into it, or deleted by SQLite if the database is empty.
        for (const char* c : kCompanions) {
            fs::path from = withSuffix(file, c);
            if (!present(from)) continue;
            fs::path to = withSuffix(target, c);
            if (int err = renameNoReplace(from, to)) {
                error = "cannot move " + from.string() + " to " + to.string() + ": " + errnoText(err);
                return false;
            }
        }
        if (present(file)) {
            if (int err = renameNoReplace(file, target)) {
                error = "cannot move it to " + target.string() + ": " + errnoText(err);
                return false;
            }
        }
        movedTo = target;
        return true;
    }
    error = "every name " + file.string() + ".unreadable-N is taken";
    return false;
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    int rc() const { return m_rc; }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc;
};

// Runs a pragma that answers one row; `text` gets its first column.
int queryText(sqlite3* db, const char* sql, std::string& text) {
    Statement st(db, sql);
    if (st.rc() != SQLITE_OK) return st.rc();
    int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st.get(), 0);
        text = t ? reinterpret_cast<const char*>(t) : "";
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int queryInt(sqlite3* db, const char* sql, sqlite3_int64& value) {
    Statement st(db, sql);
    if (st.rc() != SQLITE_OK) return st.rc();
    int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        value = sqlite3_column_int64(st.get(), 0);
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool sameValue(std::int32_t a, std::int32_t b) { return a == b; }
// By bits: -0 must overwrite 0, and NaN must not be written again and again.
bool sameValue(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool sameValue(const std::string& a, std::string_view b) { return a == b; }

// A row of the settings table we cannot read, found while loading.
struct BadRow {
    sqlite3_value* key = nullptr;  // exactly as stored, to find the row again
    std::string shownKey;
    std::string why;

    static BadRow of(sqlite3_stmt* row, const char* why) {
        BadRow bad;
        bad.key = sqlite3_value_dup(sqlite3_column_value(row, 0));
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        bad.shownKey = text ? std::string(text, sqlite3_column_bytes(row, 0)) : std::string();
        bad.why = why;
        return bad;
    }
    BadRow() = default;
    BadRow(BadRow&& other) noexcept : key(std::exchange(other.key, nullptr)), shownKey(std::move(other.shownKey)), why(std::move(other.why)) {}
    BadRow& operator=(BadRow&&) = delete;
    ~BadRow() { sqlite3_value_free(key); }
};

// Moves each bad row into the quarantine table, in one transaction, and says
// so once a key. A failure leaves the rows where they were (still unread).
void setAside(sqlite3* h, const fs::path& file, const std::vector<BadRow>& bad) {
    auto keyText = [](const BadRow& row) { return inQuotes(printable(row.shownKey, 200)); };
    int rc = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(h, kQuarantineCreateSql, nullptr, nullptr, nullptr);
    {
        Statement move(h, kQuarantineMoveSql), erase(h, kQuarantineDeleteSql);
        if (rc == SQLITE_OK) rc = move.rc() != SQLITE_OK ? move.rc() : erase.rc();
        for (const BadRow& row : bad) {
            if (rc != SQLITE_OK) break;
            sqlite3_bind_value(move.get(), 1, row.key);
            sqlite3_bind_text64(move.get(), 2, row.why.data(), row.why.size(), SQLITE_STATIC, SQLITE_UTF8);
            rc = sqlite3_step(move.get()) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(h);
            sqlite3_reset(move.get());
            if (rc != SQLITE_OK) break;
            sqlite3_bind_value(erase.get(), 1, row.key);
            rc = sqlite3_step(erase.get()) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(h);
            sqlite3_reset(erase.get());
        }
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const std::string reason = describe(h, rc);
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        for (const BadRow& row : bad)
            Log::error("settings store " + file.string() + ": the row for key " + keyText(row) + " cannot be read (" +
                       row.why + ") and could not be set aside (" + reason +
                       "); it stays in the file, unread, and every other key is kept");
        return;
    }
    persistCommittedWrite();
    for (const BadRow& row : bad)
        Log::error("settings store " + file.string() + ": the row for key " + keyText(row) + " cannot be read (" +
                   row.why + "); set it aside in its table " + kQuarantineTable + " and kept every other key");
}

}  // namespace

struct SettingsStore::Db {
    sqlite3* handle = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;

    ~Db() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
        sqlite3_close_v2(handle);
    }

    // Empty when the file is still where we opened it. A deleted or renamed
    // file takes writes silently, and they would be gone next run.
    std::string movedReason() const {
        int moved = 0;
        if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
            return "the file was moved or deleted";
        return {};
    }

    // Steps a bound write statement; empty on success, else the reason.
    std::string run(sqlite3_stmt* stmt, int bindRc) {
        std::string reason;
        int rc = bindRc == SQLITE_OK ? sqlite3_step(stmt) : bindRc;
        if (rc != SQLITE_DONE) reason = bindRc == SQLITE_OK ? describe(handle, rc) : sqlite3_errstr(rc);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);  // the bound key points into the caller's memory
        // Most errors roll the statement back on their own; make sure no half
        // transaction blocks the next write.
        if (!sqlite3_get_autocommit(handle)) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        return reason;
    }

    static int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
        // A null pointer would bind SQL NULL, not an empty string.
        return sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC,
                                   SQLITE_UTF8);
    }

    std::string save(std::string_view key, const Value& value) {
        if (std::string moved = movedReason(); !moved.empty()) return moved;
        int rc = bindText(upsert, 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert, 2, static_cast<int>(value.index()));
        if (rc == SQLITE_OK) {
            if (auto* i = std::get_if<std::int32_t>(&value)) rc = sqlite3_bind_int(upsert, 3, *i);
            else if (auto* f = std::get_if<float>(&value)) rc = sqlite3_bind_double(upsert, 3, *f);
            else rc = bindText(upsert, 3, std::get<std::string>(value));
        }
        return run(upsert, rc);
    }

    std::string forget(std::string_view key) {
        if (std::string moved = movedReason(); !moved.empty()) return moved;
        return run(erase, bindText(erase, 1, key));
    }
};

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::inMemory() { return std::unique_ptr<SettingsStore>(new SettingsStore); }

bool SettingsStore::prepareDataDir(const fs::path& dataDir, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = "cannot use data folder " + dataDir.string() + ": " + why;
        return false;
    };
    if (dataDir.empty()) return fail("no path given");
    std::error_code ec;
    // SQLite opens no file whose full name is longer than its limit (512 bytes
    // on Unix) and then says only "No such file or directory".
    if (sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr)) {
        const fs::path longest = withSuffix(fs::absolute(dataDir, ec) / kFileName, "-journal");
        const std::size_t length = longest.string().size(), limit = static_cast<std::size_t>(vfs->mxPathname) - 1;
        if (length > limit)
            return fail("its path is too long for the settings store (" + std::to_string(length) +
                        " bytes with the file name; SQLite takes at most " + std::to_string(limit) + ")");
    }
    fs::create_directories(dataDir, ec);
    if (ec) return fail(ec.message());
    if (!fs::is_directory(dataDir, ec)) return fail("Not a directory");

    // Only an actual write proves we may write: permissions, read-only
    // mounts and full disks all look fine to a stat.
    fs::path probe = dataDir / (".write-check-" + std::to_string(::getpid()));
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(errnoText(errno));
    int err = ::write(fd, "v", 1) == 1 ? 0 : errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    ::unlink(probe.c_str());
    if (err) return fail(errnoText(err));
    error.clear();
    return true;
}

std::unique_ptr<SettingsStore> SettingsStore::open(const fs::path& dataDir, std::string& error) {
    if (!prepareDataDir(dataDir, error)) return nullptr;
    const fs::path file = dataDir / kFileName;

    // At most one move aside: the second try is on a fresh file.
    for (int attempt = 0;; ++attempt) {
        std::unique_ptr<SettingsStore> store(new SettingsStore);
        store->m_file = file;
        std::string reason;
        LoadResult result = store->load(reason);
        if (result == LoadResult::Ok) {
            error.clear();
            return store;
        }
        store.reset();  // closes the file before it is moved
        if (result == LoadResult::Fatal || attempt > 0) {
            error = "cannot open settings store " + file.string() + ": " + reason;
            return nullptr;
        }
        fs::path movedTo;
        std::string moveError;
        if (!moveAside(file, movedTo, moveError)) {
            error = "settings store " + file.string() + " is unreadable (" + reason + ") and " + moveError;
            return nullptr;
        }
        Log::error("settings store " + file.string() + " is unreadable (" + reason + "); moved it to " +
                   movedTo.string() + " and started with empty settings");
    }
}

SettingsStore::LoadResult SettingsStore::load(std::string& reason) {
    // Checks that would let SQLite destroy data before we look at it.
    std::error_code ec;
    fs::file_status status = fs::status(m_file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        reason = "it is not a regular file";
        return LoadResult::Unreadable;
    }
    if (sizeOf(m_file) == 0 && sizeOf(withSuffix(m_file, "-wal")) > 0) {
        // SQLite deletes a -wal found beside an empty database.
        reason = "it has a write-ahead log but no database";
        return LoadResult::Unreadable;
    }

    auto db = std::make_unique<Db>();
    int rc = sqlite3_open_v2(m_file.c_str(), &db->handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                             nullptr);
    if (rc != SQLITE_OK) {
        reason = describe(db->handle, rc);
        return LoadResult::Fatal;
    }
    sqlite3* h = db->handle;
    // Until the file is proven good, closing must not checkpoint into it or
    // drop its -wal: it may be about to be moved aside as it is.
    sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(h, kBusyTimeoutMs);

    auto failed = [&](int code) {
        reason = describe(h, code);
        return meansUnreadable(code) ? LoadResult::Unreadable : LoadResult::Fatal;
    };

    std::string check;
    if ((rc = queryText(h, "PRAGMA quick_check", check)) != SQLITE_OK) return failed(rc);
    if (check != "ok") {
        reason = "it fails the integrity check: " + check;
        return LoadResult::Unreadable;
    }

    sqlite3_int64 appId = 0, version = 0, objects = 0;
    if ((rc = queryInt(h, "PRAGMA application_id", appId)) != SQLITE_OK) return failed(rc);
    if ((rc = queryInt(h, "PRAGMA user_version", version)) != SQLITE_OK) return failed(rc);
    if ((rc = queryInt(h, "SELECT count(*) FROM sqlite_schema", objects)) != SQLITE_OK) return failed(rc);
    const bool fresh = appId == 0 && version == 0 && objects == 0;
    if (!fresh && appId != kApplicationId) {
        reason = "it is some other SQLite database";
        return LoadResult::Unreadable;
    }
    if (!fresh && version != kLayoutVersion) {
        reason = "its layout version " + std::to_string(version) + " is unknown";
        return LoadResult::Unreadable;
    }

    auto useWal = [&]() -> int {
        std::string mode;
        if (int code = queryText(h, "PRAGMA journal_mode = WAL", mode); code != SQLITE_OK) return code;
        if (mode == "wal") return sqlite3_exec(h, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
        // No shared memory on this filesystem: the rollback journal is slower
        // but, with FULL, just as safe.
        Log::error("settings store " + m_file.string() + " cannot use WAL (journal mode " + mode +
                   "); writes will be slower");
        return sqlite3_exec(h, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    };

    if (fresh) {
        if ((rc = useWal()) != SQLITE_OK || (rc = sqlite3_exec(h, kCreateSql, nullptr, nullptr, nullptr)) != SQLITE_OK) {
            reason = describe(h, rc);
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
            return LoadResult::Fatal;  // an empty file has nothing to move aside for
        }
    }

    // Everything below only reads, so a file that fails here is moved aside
    // exactly as we found it.
    const unsigned persistent = SQLITE_PREPARE_PERSISTENT;
    if ((rc = sqlite3_prepare_v3(h, kUpsertSql, -1, persistent, &db->upsert, nullptr)) != SQLITE_OK) return failed(rc);
    if ((rc = sqlite3_prepare_v3(h, kDeleteSql, -1, persistent, &db->erase, nullptr)) != SQLITE_OK) return failed(rc);

    Map values;
    std::vector<BadRow> bad;
    {
        Statement rows(h, kSelectSql);
        if (rows.rc() != SQLITE_OK) return failed(rows.rc());
        sqlite3_stmt* st = rows.get();
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (sqlite3_column_type(st, 0) != SQLITE_TEXT || sqlite3_column_type(st, 1) != SQLITE_INTEGER) {
                bad.push_back(BadRow::of(st, "it has a key or type the store never writes"));
                continue;
            }
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
            const sqlite3_int64 type = sqlite3_column_int64(st, 1);
            const int held = sqlite3_column_type(st, 2);
            Value value;
            bool good = false;
            if (type == static_cast<int>(Type::Int) && held == SQLITE_INTEGER) {
                sqlite3_int64 v = sqlite3_column_int64(st, 2);
                good = v >= INT32_MIN && v <= INT32_MAX;
                value = static_cast<std::int32_t>(v);
            } else if (type == static_cast<int>(Type::Float) && held == SQLITE_NULL) {
                good = true;  // SQLite stores a NaN as NULL
                value = std::numeric_limits<float>::quiet_NaN();
            } else if (type == static_cast<int>(Type::Float) && held == SQLITE_FLOAT) {
                double d = sqlite3_column_double(st, 2);
                good = !(std::isfinite(d) && std::fabs(d) > FLT_MAX) && static_cast<double>(static_cast<float>(d)) == d;
                if (good) value = static_cast<float>(d);
            } else if (type == static_cast<int>(Type::String) && held == SQLITE_TEXT) {
                const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                value = std::string(s, sqlite3_column_bytes(st, 2));
                good = true;
            }
            if (!good) {
                bad.push_back(BadRow::of(st, "it holds a value the store never writes"));
                continue;
            }
            values.emplace(std::move(key), Slot{std::move(value), true});
        }
        if (rc != SQLITE_DONE) return failed(rc);
    }

    // A read-only answer that the file's own header asks for (a write or read
    // version above 2: a format from the future, or damage) is the file's fault.
    auto headerSaysReadOnly = [&](int code) { return (code & 0xff) == SQLITE_READONLY && headerAsksReadOnly(m_file); };
    if (!fresh && (rc = useWal()) != SQLITE_OK) {
        reason = headerSaysReadOnly(rc) ? "its header marks it read-only" : describe(h, rc);
        return meansUnreadable(rc) || headerSaysReadOnly(rc) ? LoadResult::Unreadable : LoadResult::Fatal;
    }
    // A file that opens but takes no write (a read-only file, a companion that
    // cannot be made) would let the game run while every setting is lost: only
    // a committed write proves it. This one rewrites a header field in place.
    if (sqlite3_db_readonly(h, "main") == 1) {
        if (headerAsksReadOnly(m_file)) {
            reason = "its header marks it read-only";
            return LoadResult::Unreadable;
        }
        reason = "it is read-only";
        return LoadResult::Fatal;
    }
    if ((rc = sqlite3_exec(h, "BEGIN IMMEDIATE; PRAGMA user_version = 1; COMMIT;", nullptr, nullptr, nullptr)) !=
        SQLITE_OK) {
        reason = "it cannot be written: " + describe(h, rc);
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        if (headerSaysReadOnly(rc)) reason = "its header marks it read-only";
        return meansUnreadable(rc) || headerSaysReadOnly(rc) ? LoadResult::Unreadable : LoadResult::Fatal;
    }
    // Proven good: a clean close may now fold the log back into the file.
    sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (!bad.empty()) setAside(h, m_file, bad);
    m_values = std::move(values);
    m_db = std::move(db);
    return LoadResult::Ok;
}

template <class T>
bool SettingsStore::put(std::string_view key, const T& value) {
    using Stored = std::conditional_t<std::is_same_v<T, std::string_view>, std::string, T>;
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        it = m_values.emplace(std::string(key), Slot{Value(std::in_place_type<Stored>, value), false}).first;
    } else if (auto* held = std::get_if<Stored>(&it->second.value)) {
        // Games write the same value every frame; that costs no disk write.
        if (it->second.saved && sameValue(*held, value)) return true;
        *held = value;
    } else {
        it->second.value.template emplace<Stored>(value);
    }
    Slot& slot = it->second;
    slot.saved = true;
    if (!m_db) return true;
    Entry watched;
    if (m_observer) {
        watched = entryOf(key, slot);
        m_observer(watched, WriteStage::Begin);
    }
    std::string why = m_db->save(key, slot.value);
    if (m_observer) m_observer(watched, why.empty() ? WriteStage::Committed : WriteStage::Failed);
    if (!why.empty()) {
        slot.saved = false;
        Log::error("could not save setting " + inQuotes(key) + " to " + m_file.string() + ": " + why +
                   "; the new value holds for this run only");
    }
    if (slot.saved) persistCommittedWrite();
    return slot.saved;
}

bool SettingsStore::setInt(std::string_view key, std::int32_t value) { return put(key, value); }
bool SettingsStore::setFloat(std::string_view key, float value) { return put(key, value); }
bool SettingsStore::setString(std::string_view key, std::string_view value) { return put(key, value); }

bool SettingsStore::remove(std::string_view key) {
    auto it = m_values.find(key);
    if (it != m_values.end()) m_values.erase(it);
    if (!m_db) return true;
    // Runs even for a key not in memory: an earlier failed remove may have
    // left it on disk.
    Entry watched;
    if (m_observer) {
        watched.key = std::string(key);
        watched.removed = true;
        m_observer(watched, WriteStage::Begin);
    }
    std::string why = m_db->forget(key);
    if (m_observer) m_observer(watched, why.empty() ? WriteStage::Committed : WriteStage::Failed);
    if (!why.empty()) {
        Log::error("could not remove setting " + inQuotes(key) + " from " + m_file.string() + ": " + why +
                   "; it is gone for this run only");
        return false;
    }
    persistCommittedWrite();
    return true;
}

SettingsStore::Entry SettingsStore::entryOf(std::string_view key, const Slot& slot) {
    Entry e;
    e.key = std::string(key);
    e.type = static_cast<Type>(slot.value.index());
    if (auto* i = std::get_if<std::int32_t>(&slot.value)) e.i = *i;
    else if (auto* f = std::get_if<float>(&slot.value)) e.f = *f;
    else e.s = std::get<std::string>(slot.value);
    return e;
}

const char* SettingsStore::typeName(Type type) {
    switch (type) {
        case Type::Int: return "int";
        case Type::Float: return "float";
        case Type::String: return "string";
    }
    return "";
}

std::string SettingsStore::valueText(const Entry& entry, bool nineDigits) {
    switch (entry.type) {
        case Type::Int: return std::to_string(entry.i);
        case Type::Float: {
            if (std::isnan(entry.f)) return "nan";
            if (std::isinf(entry.f)) return entry.f < 0 ? "-inf" : "inf";
            char text[32];
            if (nineDigits) {
                std::snprintf(text, sizeof text, "%.9g", static_cast<double>(entry.f));
                return text;
            }
            auto [end, ec] = std::to_chars(text, text + sizeof text, entry.f);
            return ec == std::errc() ? std::string(text, end) : std::string();
        }
        case Type::String: return entry.s;
    }
    return {};
}

const SettingsStore::Slot* SettingsStore::find(std::string_view key) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

std::int32_t SettingsStore::getInt(std::string_view key, std::int32_t fallback) const {
    const Slot* slot = find(key);
    const auto* v = slot ? std::get_if<std::int32_t>(&slot->value) : nullptr;
    return v ? *v : fallback;
}

float SettingsStore::getFloat(std::string_view key, float fallback) const {
    const Slot* slot = find(key);
    const auto* v = slot ? std::get_if<float>(&slot->value) : nullptr;
    return v ? *v : fallback;
}

std::string_view SettingsStore::viewString(std::string_view key, std::string_view fallback) const {
    const Slot* slot = find(key);
    const auto* v = slot ? std::get_if<std::string>(&slot->value) : nullptr;
    return v ? std::string_view(*v) : fallback;
}

std::string SettingsStore::getString(std::string_view key, std::string_view fallback) const {
    return std::string(viewString(key, fallback));
}

bool SettingsStore::hasKey(std::string_view key) const { return find(key) != nullptr; }

std::vector<SettingsStore::Entry> SettingsStore::entries() const {
    // The variant index is the Type, on disk and here.
    static_assert(std::is_same_v<std::variant_alternative_t<int(Type::Int), Value>, std::int32_t>);
    static_assert(std::is_same_v<std::variant_alternative_t<int(Type::Float), Value>, float>);
    static_assert(std::is_same_v<std::variant_alternative_t<int(Type::String), Value>, std::string>);
    std::vector<Entry> out;
    out.reserve(m_values.size());
    for (const auto& [key, slot] : m_values) out.push_back(entryOf(key, slot));
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

namespace {
struct Installed {
    SettingsStore* store = nullptr;
    std::unique_ptr<SettingsStore> fallback = SettingsStore::inMemory();
};

Installed& installed() {
    static Installed s = [] {
        Statics::add([] { Settings::resetForTests(); });
        return Installed{};
    }();
    return s;
}
}  // namespace

void Settings::install(SettingsStore* store) { installed().store = store; }

SettingsStore& Settings::store() {
    Installed& s = installed();
    return s.store ? *s.store : *s.fallback;
}

void Settings::resetForTests() {
    Installed& s = installed();
    s.store = nullptr;
    s.fallback = SettingsStore::inMemory();
}

}  // namespace engine
