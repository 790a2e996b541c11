/*
 * Tests the settings store from three sides: what it answers, what it leaves on disk, and how the
 * global Settings front picks its store. The first group runs the same cases against a memory
 * store and a file store, closing and reopening the file store before the final read. The file
 * tests then damage, lock or block the database behind the store's back, through raw bytes or a
 * separate SQLite connection, and check the returned value, the error text, the captured log and
 * the files left behind. A store is closed before its file is edited, because a live one still has
 * its write-ahead log beside the file. Child processes stand in for a killed game and for a user
 * without root rights.
 */
#include "engine/store/settings_store.h"

#include <gtest/gtest.h>

#include <tuple>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Type = SettingsStore::Type;

// A fresh folder per test case, gone afterwards.
struct TempDir {
    fs::path path;
    TempDir() {
        // The counter separates folders within one process and the process id separates processes,
        // so two TempDirs alive at once, such as the fixture's and a case's own, do not share a
        // path.
        static int counter = 0;
        path = fs::temp_directory_path() /
               ("vantoro-settings-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // A test may have taken rights away from the folder, so the owner's rights come back before
    // the removal. Both calls report through ec, since an exception leaving a destructor would end
    // the whole test program.
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    fs::path operator/(std::string_view name) const { return path / name; }
};

// A file that is missing or cannot be opened reads as an empty string, so a caller that cares has
// to check that it exists first.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const fs::path& p, std::string_view bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // next open sees the full contents. Old contents are cut off, which is also how a file gets
    // shortened.
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string garbage(std::size_t size, unsigned seed) {
    // The output of mt19937 is fixed by the C++ standard, so a seed gives the same bytes on every
    // run and a failure can be repeated.
    std::mt19937 rng(seed);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

std::unique_ptr<SettingsStore> openOk(const fs::path& dir) {
    // Starts with text in it, so the check below proves that a successful open clears the error
    // and does not merely leave it alone.
    std::string error = "untouched";
    auto store = SettingsStore::open(dir, error);
    EXPECT_NE(store, nullptr) << error;
    EXPECT_EQ(error, "");
    // May be null after a failed check, since EXPECT does not stop the test. Callers assert on the
    // result before they use it.
    return store;
}

std::string allLines(const LogCapture& log) {
    std::string out;
    for (const auto& l : log.lines()) out += Log::format(l) + "\n";
    return out;
}

// Goes through a connection of its own, past the store's checks, and closes it before returning so
// that the store opened next finds no lock. A failed ASSERT leaves only this helper, not the
// calling test.
void runSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// Compares floats by representation: 0.0f and -0.0f are equal under ==, but their bits are 0 and
// 0x80000000.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// ---------------------------------------------------------------------------
// What a store answers, run against both kinds of store. A file store is
// closed and opened again before it is read back.

enum class Kind { InMemory, File };
const char* nameOf(Kind k) { return k == Kind::File ? "File" : "InMemory"; }
// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages in
// place of a number.
void PrintTo(Kind k, std::ostream* os) { *os << nameOf(k); }

class SettingsSemanticsTest : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override { store = make(); }
    std::unique_ptr<SettingsStore> make() { return GetParam() == Kind::File ? openOk(dir.path) : SettingsStore::inMemory(); }
    // Gives the store to read back from. The old file store is closed before the new one opens, so
    // the values must come from disk. A memory store is returned as it is, because a new one would
    // be empty. References to the earlier store are dead after this call in the file case.
    SettingsStore& reopened() {
        if (GetParam() == Kind::File) {
            store.reset();
            store = make();
        }
        return *store;
    }

    // Declared before the store so that it is destroyed after it: the database is closed before
    // its folder is removed.
    TempDir dir;
    std::unique_ptr<SettingsStore> store;
};

INSTANTIATE_TEST_SUITE_P(Stores, SettingsSemanticsTest, testing::Values(Kind::InMemory, Kind::File),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

// One value of one of the three types. Only the member that matches type counts; the others stay
// at zero or empty.
struct Value {
    Type type;
    std::int32_t i = 0;
    float f = 0;
    std::string s;
};
Value ofInt(std::int32_t i) { return {Type::Int, i, 0, {}}; }
Value ofFloat(float f) { return {Type::Float, 0, f, {}}; }
Value ofString(std::string s) { return {Type::String, 0, 0, std::move(s)}; }

bool set(SettingsStore& store, std::string_view key, const Value& v) {
    switch (v.type) {
        case Type::Int: return store.setInt(key, v.i);
        case Type::Float: return store.setFloat(key, v.f);
        case Type::String: return store.setString(key, v.s);
    }
    // Reached only if type holds a number outside the enum; the switch returns for each of the
    // three types.
    return false;
}

// Checks `key` reads back as `v` through its own getter and as the fallback
// through the other two.
void expectHolds(const SettingsStore& store, const std::string& key, const Value& v) {
    // PrintToString escapes the key, so an empty key or one with a zero byte or a line break still
    // shows in the trace.
    SCOPED_TRACE("key " + testing::PrintToString(key));
    EXPECT_TRUE(store.hasKey(key));
    // The fallbacks differ from the values these tests store, so a getter of the wrong type that
    // returned the stored or a converted value would be noticed.
    const std::int32_t intFallback = -7;
    const float floatFallback = -7.5f;
    const std::string stringFallback = "fallback";
    if (v.type == Type::Int) EXPECT_EQ(store.getInt(key, intFallback), v.i);
    else EXPECT_EQ(store.getInt(key, intFallback), intFallback);
    // NaN is unequal to itself, so it is only checked for being NaN, not for its exact bits. Other
    // floats are compared by bits, which tells -0.0f from 0.0f.
    if (v.type == Type::Float && std::isnan(v.f)) EXPECT_TRUE(std::isnan(store.getFloat(key, floatFallback)));
    else if (v.type == Type::Float) EXPECT_EQ(bits(store.getFloat(key, floatFallback)), bits(v.f));
    else EXPECT_EQ(store.getFloat(key, floatFallback), floatFallback);
    // The copying getter and the view getter must agree, including on the length of a text with a
    // zero byte inside.
    if (v.type == Type::String) {
        EXPECT_EQ(store.getString(key, stringFallback), v.s);
        EXPECT_EQ(store.viewString(key, stringFallback), v.s);
    } else {
        EXPECT_EQ(store.getString(key, stringFallback), stringFallback);
    }
}

TEST_P(SettingsSemanticsTest, EveryTypeReadsBackExactly) {
    std::string longText;
    // Grows past 200,000 bytes, far more than one database page, with multi-byte characters
    // throughout, so a cut or a re-encoding anywhere would show.
    for (int n = 0; longText.size() < 200'000; ++n) longText += "Größe-" + std::to_string(n) + "-音量 ";
    // Extremes and edge values of each type. The text with a zero byte is built with its length, 4
    // + 1 + 5 = 10, since a plain literal would end at the zero. The list is not in key order, so
    // the order check further down has something to prove.
    const std::vector<std::pair<std::string, Value>> cases = {
        {"int.min", ofInt(std::numeric_limits<std::int32_t>::min())},
        {"int.max", ofInt(std::numeric_limits<std::int32_t>::max())},
        {"int.minus-one", ofInt(-1)},
        {"int.zero", ofInt(0)},
        {"float.tenth", ofFloat(0.1f)},
        {"float.minus-zero", ofFloat(-0.0f)},
        {"float.tiniest", ofFloat(std::numeric_limits<float>::denorm_min())},
        {"float.max", ofFloat(std::numeric_limits<float>::max())},
        {"float.minus-inf", ofFloat(-std::numeric_limits<float>::infinity())},
        {"float.nan", ofFloat(std::numeric_limits<float>::quiet_NaN())},
        {"string.empty", ofString("")},
        {"string.word", ofString("Vex")},
        {"string.long", ofString(longText)},
        {"string.with-nul", ofString(std::string("left\0right", 10))},
    };
    for (const auto& [key, v] : cases) EXPECT_TRUE(set(*store, key, v)) << key;
    // A default string_view has no data pointer at all.
    EXPECT_TRUE(store->setString(std::string_view{}, std::string_view{}));

    SettingsStore& s = reopened();
    for (const auto& [key, v] : cases) expectHolds(s, key, v);
    expectHolds(s, "", ofString(""));
    // Takes the extra empty key out again, so the number of entries can be compared with the
    // number of cases.
    EXPECT_TRUE(s.remove(std::string_view{}));

    auto entries = s.entries();
    ASSERT_EQ(entries.size(), cases.size());
    // Entries must come out in ascending key order, not in the order they were written.
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const auto& a, const auto& b) { return a.key < b.key; }));
    for (const auto& e : entries) {
        // Looks each entry up by key. With equal counts and distinct keys, finding a case for each
        // entry means that none is missing or made up.
        auto it = std::find_if(cases.begin(), cases.end(), [&](const auto& c) { return c.first == e.key; });
        ASSERT_NE(it, cases.end()) << e.key;
        EXPECT_EQ(e.type, it->second.type) << e.key;
        if (e.type == Type::Int) {
            EXPECT_EQ(e.i, it->second.i) << e.key;
        } else if (e.type == Type::String) {
            EXPECT_EQ(e.s, it->second.s) << e.key;
        } else if (!std::isnan(e.f)) {
            // The NaN entry skips this, as its type has been checked above and its bits are not
            // promised.
            EXPECT_EQ(bits(e.f), bits(it->second.f)) << e.key;
        }
    }
}

TEST_P(SettingsSemanticsTest, AKeyHoldsItsLastValueAndOneTypeAtATime) {
    const Value typed[] = {ofInt(42), ofFloat(2.5f), ofString("forty-two")};
    // The pairs aim at a store that skips unchanged values: 0.0f == -0.0f is true although the
    // bits differ, so a plain == would lose the second write. A NaN or a long text must likewise
    // give way to a simple value.
    std::vector<std::pair<Value, Value>> writes = {
        // Same type, a value that compares equal or nearly so.
        {ofFloat(0.0f), ofFloat(-0.0f)},
        {ofFloat(std::numeric_limits<float>::quiet_NaN()), ofFloat(1.0f)},
        {ofInt(1), ofInt(2)},
        {ofString("a"), ofString("ab")},
        {ofString(std::string(1000, 'z')), ofString("")},
    };
    // Adds 3 * 3 = 9 pairs of types, same to same included, to the 5 above, which makes 14 keys.
    for (const Value& first : typed)
        for (const Value& second : typed) writes.emplace_back(first, second);

    for (std::size_t n = 0; n < writes.size(); ++n) {
        const std::string key = "k" + std::to_string(n);
        EXPECT_TRUE(set(*store, key, writes[n].first));
        // Checked between the two writes, so the first value is known to have been there before
        // the second replaced it.
        expectHolds(*store, key, writes[n].first);
        EXPECT_TRUE(set(*store, key, writes[n].second));
        expectHolds(*store, key, writes[n].second);
    }
    SettingsStore& s = reopened();
    // 14 keys after 28 writes: a change of type replaces the entry and does not add a second one
    // beside it.
    EXPECT_EQ(s.size(), writes.size());
    for (std::size_t n = 0; n < writes.size(); ++n) expectHolds(s, "k" + std::to_string(n), writes[n].second);
}

TEST_P(SettingsSemanticsTest, AbsentAndRemovedKeysGiveTheDefault) {
    EXPECT_TRUE(store->setInt("gone", 5));
    EXPECT_TRUE(store->setString("stays", "here"));
    EXPECT_TRUE(store->remove("gone"));
    // Removing a key that was never set counts as success, so callers need not ask hasKey first.
    EXPECT_TRUE(store->remove("never-there"));

    SettingsStore& s = reopened();
    // The empty key is a legal key, so it must be reported as absent here and not be mistaken for
    // an error or a match.
    for (const char* key : {"gone", "never-there", ""}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(s.hasKey(key));
        // Without a given default the getters fall back to zero or empty text; the calls below
        // pass one and must get exactly that back.
        EXPECT_EQ(s.getInt(key), 0);
        EXPECT_EQ(s.getFloat(key), 0.0f);
        EXPECT_EQ(s.getString(key), "");
        EXPECT_EQ(s.getInt(key, 9), 9);
        EXPECT_EQ(s.getFloat(key, 1.5f), 1.5f);
        EXPECT_EQ(s.getString(key, "dflt"), "dflt");
    }
    EXPECT_EQ(s.getString("stays"), "here");
    EXPECT_EQ(s.size(), 1u);
}

TEST_P(SettingsSemanticsTest, AwkwardKeysAndValuesAreStoredFaithfully) {
    // Texts that would break SQL put together by hand, look like bound parameters, or get lost
    // where strings end at a zero byte. The empty text is among them too.
    const std::vector<std::string> awkward = {
        "it's",
        "say \"hi\"",
        "'; DROP TABLE settings; --",
        "\"); DELETE FROM settings; --",
        "?1 :key @key $key %s",
        " leading and trailing spaces ",
        "Größe 音量 🎮 ٱلْعَرَبِيَّة",
        "line\nbreak\ttab\\backslash",
        std::string("nul\0inside", 10),
        "",
    };
    std::vector<std::pair<std::string, Value>> expected;
    for (std::size_t n = 0; n < awkward.size(); ++n) {
        // Each text serves once as a key and once as a value, so 10 texts give 20 entries and
        // either side can fail on its own.
        expected.emplace_back(awkward[n], ofString("value of " + awkward[n]));
        expected.emplace_back("key" + std::to_string(n), ofString(awkward[n]));
    }
    for (const auto& [key, v] : expected) EXPECT_TRUE(set(*store, key, v));

    SettingsStore& s = reopened();
    EXPECT_EQ(s.size(), expected.size());
    for (const auto& [key, v] : expected) expectHolds(s, key, v);
}

// ---------------------------------------------------------------------------
// The file on disk.

class SettingsFileTest : public testing::Test {
protected:
    TempDir dir;
    fs::path db() const { return dir / "settings.db"; }
    // Builds the name an unreadable file is moved to, with the companion's suffix after the
    // number: moved(3, "-wal") is settings.db.unreadable-3-wal.
    fs::path moved(int n, std::string_view companion = "") const {
        return dir / ("settings.db.unreadable-" + std::to_string(n) + std::string(companion));
    }
};

TEST_F(SettingsFileTest, WritesSurviveTheProcessBeingKilledRightAfter) {
    // Round one makes the file, round two writes to an existing one.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The writes happen in a child so that it can be killed without a destructor running: the
        // store gets no chance to close or flush.
        pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            std::string error;
            auto store = SettingsStore::open(dir.path, error);
            // The && chain stops at the first failed write. "round" is set to 0 first and to its
            // real value last, so reading the real value back shows that even the final write
            // before the kill arrived.
            bool ok = store && store->setInt("round", 0) && store->setFloat("volume", 0.25f * round) &&
                      store->setString("name" + std::to_string(round), "Vex") && store->setInt("round", round);
            // _exit skips the destructors, so the child does not delete the folder that the parent
            // still uses. Code 1 means a write failed; code 2 could only come from a kill that did
            // not happen.
            if (!ok) ::_exit(1);
            ::raise(SIGKILL);
            ::_exit(2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that left by itself would prove nothing about sudden death, so the signal is
        // checked before the file is.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
        // Nothing had a chance to fold the log into the file.
        EXPECT_TRUE(fs::exists(dir / "settings.db-wal"));

        // Started before the open, so anything the store says while recovering is caught.
        // Recovering after a kill is normal and must stay silent.
        LogCapture log;
        auto store = openOk(dir.path);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->getInt("round"), round);
        EXPECT_EQ(store->getFloat("volume"), 0.25f * round);
        // In round two this also reads name1, so the second run must not have lost what the first
        // one wrote.
        for (int r = 1; r <= round; ++r) EXPECT_EQ(store->getString("name" + std::to_string(r)), "Vex");
        EXPECT_TRUE(log.lines().empty()) << allLines(log);
        EXPECT_FALSE(fs::exists(moved(1)));
    }
}

// Builds a real store holding enough rows to span many pages, closed cleanly
// so everything is in the one file.
void makeRealStore(const fs::path& dir) {
    auto store = openOk(dir);
    ASSERT_NE(store, nullptr);
    // 300 values of 100 bytes are 30,000 bytes of text alone, more than seven pages of 4096 bytes.
    // The store closes when the function ends.
    for (int n = 0; n < 300; ++n) store->setString("key" + std::to_string(n), std::string(100, char('a' + n % 26)));
}

TEST_F(SettingsFileTest, AnUnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    // Each make puts files into an empty folder and leaves them closed, ready for the store to
    // open.
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> make;
    };
    // Size 0 stands for half the file, as the full size is not known until the store has been
    // built.
    const auto truncatedTo = [](std::size_t size) {
        return [size](const fs::path& d) {
            makeRealStore(d);
            std::string bytes = readBytes(d / "settings.db");
            // Makes sure that half the file is still more than one 4096-byte page, so the cut
            // falls in the table data and not in the first page.
            ASSERT_GT(bytes.size(), 2 * 4096u);
            writeBytes(d / "settings.db", bytes.substr(0, size ? size : bytes.size() / 2));
        };
    };
    // Damages the layout and not the bytes: the result is a sound SQLite file whose contents the
    // store does not accept.
    const auto realThen = [](const char* sql) {
        return [sql](const fs::path& d) {
            makeRealStore(d);
            runSql(d / "settings.db", sql);
        };
    };
    const Case cases[] = {
        {"garbage bytes", [](const fs::path& d) { writeBytes(d / "settings.db", garbage(10'000, 1)); }},
        {"garbage with its companions",
         [](const fs::path& d) {
             writeBytes(d / "settings.db", garbage(8192, 2));
             writeBytes(d / "settings.db-wal", garbage(4000, 3));
             writeBytes(d / "settings.db-shm", garbage(32768, 4));
         }},
        {"truncated to half", truncatedTo(0)},
        {"truncated to its header", truncatedTo(100)},
        {"some other database", [](const fs::path& d) { runSql(d / "settings.db", "CREATE TABLE scores(x); INSERT INTO scores VALUES(1)"); }},
        {"unknown layout version", realThen("PRAGMA user_version = 99")},
        {"table with other columns", realThen("DROP TABLE settings; CREATE TABLE settings(key TEXT PRIMARY KEY, v)")},
        {"a log without its database", [](const fs::path& d) { writeBytes(d / "settings.db-wal", garbage(5000, 5)); }},
        // The file format's write version above 2 makes SQLite open the file read-only.
        {"a header that asks for read-only",
         [](const fs::path& d) {
             makeRealStore(d);
             std::string bytes = readBytes(d / "settings.db");
             // In SQLite's header byte 18 is the write version and byte 19 the read version. 0x25
             // is 37, well above 2, while byte 19 stays as it was, so the file can still be read.
             bytes[18] = '\x25';
             writeBytes(d / "settings.db", bytes);
         }},
        // Read version 0: SQLite reads the file but refuses to turn its log on.
        {"a header that refuses the log",
         [](const fs::path& d) {
             makeRealStore(d);
             std::string bytes = readBytes(d / "settings.db");
             bytes[18] = '\x1a';
             bytes[19] = '\x00';
             writeBytes(d / "settings.db", bytes);
         }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the first file moved aside gets number 1 every time.
        TempDir caseDir;
        c.make(caseDir.path);
        const fs::path file = caseDir / "settings.db";
        const fs::path to = caseDir / "settings.db.unreadable-1";
        // Taken before the open, since that is what moves the files. Only companions that exist
        // are recorded; the case of a log without its database has no main file at all.
        std::vector<std::pair<std::string, std::string>> before;  // suffix, bytes
        for (const char* suffix : {"", "-wal", "-shm"}) {
            fs::path p = caseDir / ("settings.db" + std::string(suffix));
            if (fs::exists(p)) before.emplace_back(suffix, readBytes(p));
        }
        // Guards against a case that made no file, for which the loop over moved files would pass
        // without checking anything.
        ASSERT_FALSE(before.empty());

        LogCapture log;
        auto store = openOk(caseDir.path);
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(log.contains(LogLevel::Error, "moved it to " + to.string())) << allLines(log);
        for (const auto& [suffix, bytes] : before) {
            // The main file and its companions must move under the same number, or the log could
            // no longer be matched to its database.
            fs::path movedFile = caseDir / ("settings.db.unreadable-1" + suffix);
            ASSERT_TRUE(fs::exists(movedFile)) << movedFile;
            // SQLite rebuilds a -shm from the -wal whenever it opens one, so
            // only its name matters.
            if (suffix != std::string("-shm")) {
                // Compared inside EXPECT_TRUE so that a mismatch reports the file's name and does
                // not print kilobytes of binary data.
                EXPECT_TRUE(readBytes(movedFile) == bytes) << movedFile << " does not hold the original bytes";
            }
        }
        EXPECT_EQ(store->size(), 0u);
        EXPECT_TRUE(store->setInt("after", 1));

        log.clear();
        // The right side runs first, so the new store opens while the old one is still open. The
        // value must therefore be visible to another connection without a clean close.
        store = openOk(caseDir.path);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->getInt("after"), 1);
        EXPECT_TRUE(log.lines().empty()) << allLines(log);
        // A second number would mean that the replacement file was itself judged unreadable on the
        // next open.
        EXPECT_FALSE(fs::exists(caseDir / "settings.db.unreadable-2"));
    }
}

// One row the store cannot read costs that row alone: the player's coins and
// unlocks stay, the row is kept as it was in a table of its own, and only a
// file SQLite cannot read goes aside whole (above).
TEST_F(SettingsFileTest, ARowThatCannotBeReadIsSetAsideOnItsOwn) {
    // Each statement adds a row whose type number and value do not fit together, or whose type or
    // key has the wrong kind. 4294967296 is 2 to the power of 32, one past what even an unsigned
    // 32-bit number holds. The blob key ends in a line break, which the log must show as \x0a to
    // stay on one line.
    struct Case {
        const char* name;
        const char* sql;  // adds the one bad row
        const char* key;  // as the error line names it
    } cases[] = {
        {"a text where an int belongs", "INSERT INTO settings VALUES('LC0', 0, 'x')", "LC0"},
        {"an unknown type", "INSERT INTO settings VALUES('LU3', 7, 100)", "LU3"},
        {"an int beyond 32 bits", "INSERT INTO settings VALUES('big', 0, 4294967296)", "big"},
        {"a float beyond a float", "INSERT INTO settings VALUES('far', 1, 1e300)", "far"},
        {"an int where a text belongs", "INSERT INTO settings VALUES('IsRated', 2, 1)", "IsRated"},
        {"a type that is text", "INSERT INTO settings VALUES('odd', 'int', 1)", "odd"},
        {"a key that is a blob", "INSERT INTO settings VALUES(x'4c43310a', 0, 100)", "LC1\\x0a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir caseDir;
        {
            // The inner block closes the store before the bad row is added from outside.
            auto store = openOk(caseDir.path);
            ASSERT_NE(store, nullptr);
            store->setInt("TotalCoins", 5000);
            store->setInt("LU1", 100);
            store->setString("oldDate", "-8585000000000000000");
        }
        runSql(caseDir / "settings.db", c.sql);

        LogCapture log;
        auto store = openOk(caseDir.path);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->getInt("TotalCoins"), 5000);
        EXPECT_EQ(store->getInt("LU1"), 100);
        EXPECT_EQ(store->getString("oldDate"), "-8585000000000000000");
        // Only the three good rows count; the bad one must not show up as a key with a default
        // value.
        EXPECT_EQ(store->size(), 3u);
        EXPECT_FALSE(fs::exists(caseDir / "settings.db.unreadable-1")) << "the file itself is fine";
        // Exactly one line: the good rows cause no message, and the bad row is reported once.
        ASSERT_EQ(log.lines().size(), 1u) << allLines(log);
        EXPECT_TRUE(log.contains(LogLevel::Error, std::string("the row for key \"") + c.key + "\" cannot be read"))
            << allLines(log);
        EXPECT_TRUE(log.contains(LogLevel::Error, "set it aside in its table quarantine and kept every other key"));
        // The game may write that key again; the old row is still kept aside.
        EXPECT_TRUE(store->setInt("LC0", 100));
        // Closed before the file is inspected, so the plain SQLite connection below sees the
        // finished state.
        store.reset();

        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((caseDir / "settings.db").c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        // Naming reason in the query also proves that the table has such a column; the prepare
        // would fail without it. Only the count is compared.
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*), min(reason) FROM quarantine", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 1);
        sqlite3_finalize(st);
        // Set aside byte for byte: the same statement that made it finds it there.
        std::string again = std::string(c.sql);
        // 13 is the length of "INTO settings", so just the table name changes and the values stay
        // exactly those of the bad row.
        again.replace(again.find("INTO settings"), 13, "INTO probe");
        // The columns have no declared type, so SQLite stores each value as it is given and does
        // not convert it. A temporary table goes away with this connection and leaves the settings
        // file as it was.
        std::string compare = "CREATE TEMP TABLE probe(key, type, value); " + again + ";";
        ASSERT_EQ(sqlite3_exec(db, compare.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        // IS is used because = gives null when a side is null. The join finds its one row only if
        // key, type and value all match what was inserted.
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "SELECT count(*) FROM quarantine q JOIN probe p ON q.key IS p.key AND "
                                     "q.type IS p.type AND q.value IS p.value",
                                     -1, &st, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 1);
        sqlite3_finalize(st);
        sqlite3_close(db);

        log.clear();
        store = openOk(caseDir.path);
        ASSERT_NE(store, nullptr);
        // The bad row has left the settings table, so a second open has nothing to complain about.
        EXPECT_TRUE(log.lines().empty()) << "set aside once: " << allLines(log);
        EXPECT_EQ(store->getInt("TotalCoins"), 5000);
        // In the first case this key is the one whose bad row was set aside, so the new value must
        // not be hidden or replaced by the old row.
        EXPECT_EQ(store->getInt("LC0"), 100);
    }
}

TEST_F(SettingsFileTest, EachUnreadableFileGetsANameOfItsOwn) {
    // A stray companion holds its number too.
    writeBytes(moved(2, "-wal"), "stray");
    // Each blob has its own seed and size, so contents that landed under the wrong number could
    // not pass as the right ones.
    const std::string first = garbage(5000, 10), second = garbage(6000, 11), secondLog = garbage(700, 12),
                      third = garbage(7000, 13);

    writeBytes(db(), first);
    // The returned store is a temporary that closes at the end of the statement, so the line below
    // overwrites a file that nobody has open.
    ASSERT_NE(openOk(dir.path), nullptr);
    writeBytes(db(), second);
    writeBytes(dir / "settings.db-wal", secondLog);
    // This open finds number 1 taken by the first file and number 2 by the stray companion, so the
    // second file and its log go to number 3.
    ASSERT_NE(openOk(dir.path), nullptr);
    writeBytes(db(), third);
    LogCapture log;
    ASSERT_NE(openOk(dir.path), nullptr);

    EXPECT_TRUE(readBytes(moved(1)) == first);
    // The store must skip the number altogether. Moving the file to 2 would put it beside a log
    // that belongs to something else.
    EXPECT_FALSE(fs::exists(moved(2)));
    EXPECT_EQ(readBytes(moved(2, "-wal")), "stray");
    EXPECT_TRUE(readBytes(moved(3)) == second);
    EXPECT_TRUE(readBytes(moved(3, "-wal")) == secondLog);
    EXPECT_TRUE(readBytes(moved(4)) == third);
    // The third file came without a log, so nothing from an earlier round may turn up beside it.
    EXPECT_FALSE(fs::exists(moved(4, "-wal")));
    EXPECT_TRUE(log.contains(LogLevel::Error, "moved it to " + moved(4).string())) << allLines(log);
}

TEST_F(SettingsFileTest, AnUnusableDataFolderIsAClearError) {
    // A regular file stands where a folder is wanted, either as the folder itself or as one of its
    // parents.
    const fs::path file = dir / "file.txt";
    writeBytes(file, "keep me");
    struct Case {
        fs::path folder;
        std::string reason;
    };
    std::vector<Case> cases = {
        {file / "sub", "Not a directory"},
        {file / "a" / "b", "Not a directory"},
        {file, "Not a directory"},
    };
    if (::geteuid() != 0) {  // root writes through any mode bits
        fs::create_directories(dir / "locked");
        // Read and search rights without write: the folder can be entered, but neither a subfolder
        // nor a database can be made in it. The first case fails on making the folder, the second
        // on writing into one that exists.
        fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({dir / "locked" / "sub", "Permission denied"});
        cases.push_back({dir / "locked", "Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.string());
        const std::string expected = "cannot use data folder " + c.folder.string() + ": " + c.reason;
        std::string error;
        // prepareDataDir and open are given the same folder and must report the same text, so the
        // message does not depend on which is called first.
        EXPECT_FALSE(SettingsStore::prepareDataDir(c.folder, error));
        EXPECT_EQ(error, expected);
        error.clear();
        EXPECT_EQ(SettingsStore::open(c.folder, error), nullptr);
        EXPECT_EQ(error, expected);
    }
    // The failed attempts must not have replaced or emptied the file that stood in the way.
    EXPECT_EQ(readBytes(file), "keep me");
}

TEST_F(SettingsFileTest, PreparingADataFolderMakesItsParentsAndLeavesNothingBehind) {
    const fs::path folder = dir / "a" / "b" / "c";
    std::string error = "untouched";
    EXPECT_TRUE(SettingsStore::prepareDataDir(folder, error));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(fs::is_directory(folder));
    // Anything the call creates to try out the folder has to be gone again when it returns.
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(SettingsStore::prepareDataDir(folder, error)) << "an existing folder is fine too";
}

// Each fault starts when made and ends when the returned action runs.
using Fault = std::function<std::function<void()>(const fs::path& dir)>;

std::function<void()> limitFileSize(const fs::path& dir) {
    // Stands in for a full disk: no file may grow past what it is now.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ would end the process at the first write past the limit. With the signal
    // ignored, the write fails with an error that SQLite can report.
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    // Only the soft limit is lowered, so it can be raised again without special rights. Both files
    // must exist, as file_size throws otherwise, which means that the store has to be open and
    // written to before this runs.
    tight.rlim_cur = std::max(fs::file_size(dir / "settings.db"), fs::file_size(dir / "settings.db-wal"));
    ::setrlimit(RLIMIT_FSIZE, &tight);
    // The old limit and handler are captured by value because the locals are gone by the time this
    // runs. Limit and handler hold for the whole process, so skipping this call would disturb
    // later tests.
    return [old, previous] {
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, previous);
    };
}

std::function<void()> lockFromAnotherConnection(const fs::path& dir) {
    sqlite3* other = nullptr;
    sqlite3_open((dir / "settings.db").c_str(), &other);
    // Takes SQLite's write lock without writing anything: other connections can still read, but
    // their writes are refused until the rollback.
    EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Owns the connection through the captured pointer and closes it, so it must run exactly once.
    return [other] {
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    };
}

std::function<void()> removeFolder(const fs::path& dir) {
    fs::remove_all(dir);
    // A removed folder does not come back, so there is nothing to undo.
    return [] {};
}

TEST_F(SettingsFileTest, AFailedWriteReturnsFalseLogsAndKeepsTheValueForThisRun) {
    struct Case {
        const char* name;
        Fault fault;
        const char* reason;
        bool passes;  // the disk works again once the fault ends
    };
    const Case cases[] = {
        {"file may not grow", limitFileSize, "File too large", true},
        {"locked by another connection", lockFromAnotherConnection, "database is locked", true},
        {"data folder removed", removeFolder, "moved or deleted", false},
    };
    // 300,000 bytes are far more than the small database and log can take in at their present
    // size, so the size limit is sure to be hit.
    const std::string big(300'000, 'x');

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir caseDir;
        auto store = openOk(caseDir.path);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->setInt("kept", 1));
        ASSERT_TRUE(store->setString("victim", "old"));

        LogCapture log;
        // Called after the two good writes, so the database and its log exist and hold the values
        // that must survive.
        auto endFault = c.fault(caseDir.path);
        // The results are kept and checked only after the fault has ended, so the checks
        // themselves run under normal conditions.
        const bool wrote = store->setString("victim", big);
        const bool removed = store->remove("kept");
        endFault();

        EXPECT_FALSE(wrote);
        EXPECT_FALSE(removed);
        EXPECT_TRUE(log.contains(LogLevel::Error, "could not save setting \"victim\"")) << allLines(log);
        EXPECT_TRUE(log.contains(LogLevel::Error, "could not remove setting \"kept\"")) << allLines(log);
        EXPECT_TRUE(log.contains(LogLevel::Error, c.reason)) << allLines(log);
        // The failed write still counts in memory: the new text is read back and the removed key
        // stays gone, although the disk has neither change.
        EXPECT_EQ(store->getString("victim"), big);
        EXPECT_FALSE(store->hasKey("kept"));
        // Without its folder the open store has no file to return to, so the recovery steps apply
        // only to the other two faults.
        if (!c.passes) continue;

        {
            // What was on disk before the fault is still there.
            auto onDisk = openOk(caseDir.path);
            // A second store on the same file shows what is really on disk, while the first one
            // goes on answering with the unsaved values. It closes at the end of this block,
            // before the writes are tried again.
            ASSERT_NE(onDisk, nullptr);
            EXPECT_EQ(onDisk->getInt("kept"), 1);
            EXPECT_EQ(onDisk->getString("victim"), "old");
        }
        // Writing the same values again now reaches the disk.
        EXPECT_TRUE(store->setString("victim", big));
        // In memory the key is already gone, yet the call must still go to disk. Treating it as
        // nothing to do would bring the key back on the next start.
        EXPECT_TRUE(store->remove("kept"));
        store = openOk(caseDir.path);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->getString("victim"), big);
        EXPECT_FALSE(store->hasKey("kept"));
    }
}

// A store that opens but cannot take a write would let the game run while
// every setting is lost: that is an error at open, and the file stays put.
TEST_F(SettingsFileTest, AFileThatOpensButTakesNoWriteIsAnErrorAtOpen) {
    struct Case {
        const char* name;
        const char* companionFolder;  // a folder where SQLite must make a file
    };
    for (const Case& c : {Case{"shared-memory file is a folder", "-shm"}, Case{"log file is a folder", "-wal"}}) {
        SCOPED_TRACE(c.name);
        TempDir caseDir;
        const fs::path file = caseDir / "settings.db";
        {
            // The clean close at the end of the block takes SQLite's own companion files away,
            // which frees the name for the folder made below.
            auto store = openOk(caseDir.path);
            ASSERT_NE(store, nullptr);
            ASSERT_TRUE(store->setInt("kept", 1));
        }
        fs::path companion = file;
        // += appends to the file name itself and gives settings.db-shm; / would have made a path
        // below the database file.
        companion += c.companionFolder;
        fs::create_directory(companion);
        const std::string bytes = readBytes(file);

        std::string error;
        // Unlike an unreadable file, which is moved aside for an empty store, this must fail: a
        // new file would meet the same obstacle.
        EXPECT_EQ(SettingsStore::open(caseDir.path, error), nullptr);
        EXPECT_NE(error.find("cannot open settings store " + file.string() + ": "), std::string::npos) << error;
        EXPECT_EQ(readBytes(file), bytes);
        EXPECT_FALSE(fs::exists(caseDir / "settings.db.unreadable-1")) << "nothing is wrong with the file itself";
        // Once the obstacle is gone the same file opens with its value, so the failed open has
        // changed nothing that matters.
        fs::remove(companion);
        auto again = openOk(caseDir.path);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->getInt("kept"), 1);
    }
}

TEST_F(SettingsFileTest, AReadOnlyFileIsAnErrorAtOpen) {
    {
        // Makes a sound store and closes it first, so that being read-only is the only thing wrong
        // with the file.
        auto store = openOk(dir.path);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->setInt("kept", 1));
    }
    // Only the file is read-only; the folder takes new files.
    fs::permissions(dir.path, fs::perms::all);
    fs::permissions(db(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string bytes = readBytes(db());
    // Root writes through mode bits: open it as nobody, in a child of our own.
    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The group is dropped before the user, because after giving up root the process may no
        // longer change its group. Without root, the child already obeys the mode bits and skips
        // this step.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        std::string error;
        auto store = SettingsStore::open(dir.path, error);
        if (store) ::_exit(1);
        // The exact text is compared in the child, as only its exit code gets back to the parent.
        bool clear = error == "cannot open settings store " + db().string() + ": it is read-only";
        ::_exit(clear ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended by itself; a crash would show here
    // first.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: it opened; 2: another message; 3: cannot drop root";
    EXPECT_EQ(readBytes(db()), bytes);
}

// The kill trials trust "committed" to mean on disk: another connection sees
// the value then, and not yet when the write begins.
TEST_F(SettingsFileTest, AWriteObserverHearsOfEachWriteBeforeAndAfterItsCommit) {
    auto store = openOk(dir.path);
    ASSERT_NE(store, nullptr);
    // Opens a new read-only connection for each question, so it sees committed rows only and
    // nothing the store holds in memory or in an open transaction.
    auto onDisk = [this](const std::string& key) {
        sqlite3* other = nullptr;
        EXPECT_EQ(sqlite3_open_v2(db().c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(other, "SELECT count(*) FROM settings WHERE key = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        // The count is 0 or 1; a failed prepare or step reads as not found.
        bool found = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
        sqlite3_finalize(st);
        sqlite3_close(other);
        return found;
    };
    struct Heard {
        std::string key;
        SettingsStore::WriteStage stage;
        bool onDisk;
        bool removed;
        std::string value;
    };
    std::vector<Heard> heard;
    // The observer looks at the disk while it is being called, so the recorded answer belongs to
    // that very moment in the write and not to the time after it.
    store->setWriteObserver([&](const SettingsStore::Entry& e, SettingsStore::WriteStage stage) {
        // Turned into text so that one field fits all three types. to_string writes six decimals,
        // so 1.5f becomes "1.500000".
        std::string value = e.type == SettingsStore::Type::Int     ? std::to_string(e.i)
                            : e.type == SettingsStore::Type::Float ? std::to_string(e.f)
                                                                   : e.s;
        heard.push_back({e.key, stage, onDisk(e.key), e.removed, value});
    });
    ASSERT_TRUE(store->setInt("LU1", 100));
    ASSERT_TRUE(store->setInt("LU1", 100));  // unchanged: no disk write, nothing to hear
    ASSERT_TRUE(store->setFloat("phcloud", 1.5f));
    ASSERT_TRUE(store->setString("oldDate", "-8584034392854775808"));
    ASSERT_TRUE(store->remove("LU1"));
    using Stage = SettingsStore::WriteStage;
    // Columns are key, stage, on disk, removed and value. A first write goes from absent to
    // present. The removal runs the other way, from present at Begin to absent at Committed, and
    // its value reads "0" because the entry no longer carries the old 100.
    const std::vector<std::tuple<std::string, Stage, bool, bool, std::string>> want = {
        {"LU1", Stage::Begin, false, false, "100"},      {"LU1", Stage::Committed, true, false, "100"},
        {"phcloud", Stage::Begin, false, false, "1.500000"},
        {"phcloud", Stage::Committed, true, false, "1.500000"},
        {"oldDate", Stage::Begin, false, false, "-8584034392854775808"},
        {"oldDate", Stage::Committed, true, false, "-8584034392854775808"},
        {"LU1", Stage::Begin, true, true, "0"},          {"LU1", Stage::Committed, false, true, "0"},
    };
    // Four changes with two calls each make 8; a ninth would mean that the repeated setInt went to
    // disk after all.
    ASSERT_EQ(heard.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& [key, stage, disk, removed, value] = want[i];
        EXPECT_EQ(heard[i].key, key);
        EXPECT_EQ(heard[i].stage, stage);
        EXPECT_EQ(heard[i].onDisk, disk);
        EXPECT_EQ(heard[i].removed, removed);
        EXPECT_EQ(heard[i].value, value);
    }
}

TEST_F(SettingsFileTest, AFileThatIsInUseIsLeftAlone) {
    makeRealStore(dir.path);
    const std::string bytes = readBytes(db());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &other), SQLITE_OK);
    // Shuts out readers as well as writers, so the store cannot even look at the file's contents.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
              SQLITE_OK);

    std::string error;
    EXPECT_EQ(SettingsStore::open(dir.path, error), nullptr);
    EXPECT_NE(error.find("cannot open settings store " + db().string()), std::string::npos) << error;
    // The message must give the lock as the reason, since a file in use is not a damaged one.
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Moving the file aside here would take the database away from the connection that is using
    // it.
    EXPECT_FALSE(fs::exists(moved(1)));
    auto store = openOk(dir.path);
    ASSERT_NE(store, nullptr);
    // Makes sure that the rows themselves are intact, 300 as built, and not just that the open
    // succeeds.
    EXPECT_EQ(store->size(), 300u);
}

// ---------------------------------------------------------------------------

TEST(SettingsTest, GameCodeAlwaysHasAStoreAndSeesTheInstalledOne) {
    // Settings is global and other tests may have used it, so this starts from an empty private
    // store.
    Settings::resetForTests();
    EXPECT_TRUE(Settings::setInt("LU1", 100));
    EXPECT_EQ(Settings::getInt("LU1"), 100);

    TempDir dir;
    auto file = openOk(dir.path);
    ASSERT_NE(file, nullptr);
    // Takes a plain pointer: the test still owns the store, which has to outlive its time as the
    // installed one.
    Settings::install(file.get());
    EXPECT_EQ(&Settings::store(), file.get());
    // Installing switches stores and copies nothing, so a key set in the private store is not
    // visible here.
    EXPECT_FALSE(Settings::hasKey("LU1"));
    EXPECT_TRUE(Settings::setString("name", "Vex"));
    EXPECT_TRUE(Settings::setFloat("volume", 0.5f));
    EXPECT_EQ(file->getString("name"), "Vex");
    EXPECT_EQ(Settings::getFloat("volume"), 0.5f);

    // Null does not leave game code without a store but switches back to the private one.
    Settings::install(nullptr);
    EXPECT_EQ(Settings::getInt("LU1"), 100) << "the private store keeps what it had";
    EXPECT_FALSE(Settings::hasKey("name"));

    Settings::install(file.get());
    // Called with the file store installed, so it has to do two things: detach that store, which
    // is about to be destroyed with this test, and empty the private one.
    Settings::resetForTests();
    EXPECT_NE(&Settings::store(), file.get());
    EXPECT_FALSE(Settings::hasKey("LU1"));
    EXPECT_EQ(Settings::getString("name", "none"), "none");
}

}  // namespace
}  // namespace engine
