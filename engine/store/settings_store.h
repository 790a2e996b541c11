#pragma once
// The persistent settings store: small typed values by string key, kept in
// `settings.db` (SQLite) in the player's data folder.
//
// Reads never touch the disk: the whole store is loaded into a hash map at
// open. Every write goes to the map and is committed to SQLite before it
// returns, so a crash or kill of the game right after a write keeps it (WAL
// with synchronous=NORMAL: a power cut or OS crash may lose the last writes,
// never the file). A file we cannot read is
// moved aside, never deleted, and the game starts with empty settings.
//
// Not thread-safe: use a store from one thread (the game thread).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class SettingsStore {
public:
    enum class Type { Int, Float, String };

    /// One stored setting; only the field that matches `type` is meaningful.
    struct Entry {
        std::string key;
        Type type = Type::Int;
        std::int32_t i = 0;
        float f = 0;
        std::string s;
        bool removed = false;  ///< only for a write observer: the key was removed
    };

    /// Where a disk write stands, for a write observer.
    enum class WriteStage { Begin, Committed, Failed };
    /// Told of every write that goes to disk: Begin before the commit, then
    /// Committed once it holds (or Failed). A removal comes as an entry with
    /// `removed` set. Runs on the writing thread, inside the setter.
    using WriteObserver = std::function<void(const Entry& entry, WriteStage stage)>;

    /// The file name inside the data folder.
    static constexpr std::string_view kFileName = "settings.db";

    /// Opens dataDir/settings.db, creating the folder and the file as needed.
    /// A file that is not a readable store is moved aside to
    /// `settings.db.unreadable-N` (with its -wal/-shm companions), an error line
    /// names where it went, and the store starts empty. Returns nullptr with
    /// `error` set only when no usable store can be made there (the folder is
    /// unusable, the file is locked by another process, a bad file cannot be
    /// moved, or the file opens but a write to it cannot be committed: a
    /// read-only file, a -wal or -shm companion that cannot be made); `error`
    /// is empty on success. Never logs the fatal error itself.
    static std::unique_ptr<SettingsStore> open(const std::filesystem::path& dataDir, std::string& error);

    /// A store that lives in memory only (tests, tools). Costs one empty map.
    static std::unique_ptr<SettingsStore> inMemory();

    /// Creates the folder (and parents) and checks a file can be written there.
    /// On failure returns false with `error` like
    /// "cannot use data folder /x/y: Permission denied".
    static bool prepareDataDir(const std::filesystem::path& dataDir, std::string& error);

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// Sets `key` to the value, replacing whatever type it held. Returns true
    /// once the value is committed to disk (always for an in-memory store).
    /// On a disk failure logs an error naming the key and the reason, keeps the
    /// new value in memory for this run and returns false. Never throws.
    bool setInt(std::string_view key, std::int32_t value);
    bool setFloat(std::string_view key, float value);
    bool setString(std::string_view key, std::string_view value);

    /// Forgets `key`. Same failure rules as the setters; true if it was absent.
    bool remove(std::string_view key);

    /// The stored value, or `fallback` when the key is absent or holds another
    /// type. Never allocates (getString aside, which copies the result).
    std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    /// As getString without the copy; the view is valid until the next write or
    /// remove of `key` (or the store's end).
    std::string_view viewString(std::string_view key, std::string_view fallback = {}) const;

    /// True when `key` holds a value of any type.
    bool hasKey(std::string_view key) const;
    std::size_t size() const { return m_values.size(); }

    /// Every setting, sorted by key (byte order).
    std::vector<Entry> entries() const;

    /// "int", "float" or "string": how scripts, traces and tools name a type.
    static const char* typeName(Type type);
    /// The entry's value as text: an int in decimal, a float in the shortest
    /// form that reads back to the same float ("0.1", "nan", "inf") or, with
    /// `nineDigits`, to 9 significant digits ("0.100000001"), a string as it is.
    static std::string valueText(const Entry& entry, bool nineDigits = false);

    /// Replaces the write observer (empty: none). In-memory stores never call it.
    void setWriteObserver(WriteObserver observer) { m_observer = std::move(observer); }

    /// The database file; empty for an in-memory store.
    const std::filesystem::path& file() const { return m_file; }

private:
    struct Db;
    using Value = std::variant<std::int32_t, float, std::string>;
    struct Slot {
        Value value;
        bool saved = false;  // what is on disk matches `value`
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    using Map = std::unordered_map<std::string, Slot, KeyHash, std::equal_to<>>;

    enum class LoadResult { Ok, Unreadable, Fatal };

    SettingsStore();
    LoadResult load(std::string& reason);
    template <class T>
    bool put(std::string_view key, const T& value);
    const Slot* find(std::string_view key) const;
    static Entry entryOf(std::string_view key, const Slot& slot);

    Map m_values;
    std::unique_ptr<Db> m_db;  // null for an in-memory store
    std::filesystem::path m_file;
    WriteObserver m_observer;
};

/// The game's view of the store installed by the host:
/// `engine::Settings::setInt("LU1", 100)`. With no store installed it uses a
/// private in-memory one, so game code never meets a null store.
class Settings {
public:
    /// Non-owning; the store must outlive its installation. nullptr reverts to
    /// the private in-memory store (which keeps what was written to it).
    static void install(SettingsStore* store);
    static SettingsStore& store();
    /// Uninstalls any store and swaps in a fresh, empty private one.
    /// Statics::resetAll() does the same.
    static void resetForTests();

    static bool setInt(std::string_view key, std::int32_t value) { return store().setInt(key, value); }
    static bool setFloat(std::string_view key, float value) { return store().setFloat(key, value); }
    static bool setString(std::string_view key, std::string_view value) { return store().setString(key, value); }
    static bool remove(std::string_view key) { return store().remove(key); }
    static std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) { return store().getInt(key, fallback); }
    static float getFloat(std::string_view key, float fallback = 0) { return store().getFloat(key, fallback); }
    static std::string getString(std::string_view key, std::string_view fallback = {}) {
        return store().getString(key, fallback);
    }
    static bool hasKey(std::string_view key) { return store().hasKey(key); }
};

}  // namespace engine
