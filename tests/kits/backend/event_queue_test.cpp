// The analytics queue: every event on disk before append returns, ids that
// never repeat, the cap and its drop report, and a bad file moved aside.

#include "kits/backend/event_queue.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "kits/backend/analytics.h"
#include "kits/backend/backend.h"
#include "tests/support/engine_test.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace kits::backend;
namespace fs = std::filesystem;
using nlohmann::json;

// Checks the durable analytics queue from two sides: through its own calls, and through a second
// SQLite connection that sees only what was committed. Events are appended, peeked as a batch of
// JSON lines and removed once delivered; a peek alone changes nothing. The install id, the last
// number used and the count of dropped events live in the file, so several tests close a queue and
// open it again on the same folder. The last test goes through Analytics instead, to check what
// LogEvent puts in the queue.
class EventQueueTest : public testing_support::EngineTest {
protected:

    // Gives null on failure, with the reason in the test output. It only expects, since a fatal
    // gtest assertion cannot be used in a function that returns a value.
    std::unique_ptr<EventQueue> open(QueueLimits limits = {}) {
        std::string error;
        auto q = EventQueue::open(dir, limits, error);
        EXPECT_TRUE(q) << error;
        return q;
    }
    static QueuedEvent event(const std::string& name, double time = 1) {
        // The wall clock is in milliseconds and starts at 2026-01-01T00:00:00Z. A time of 12.5
        // adds 12500, which gives 00:00:12.500. Parameters and user properties are passed as ready
        // JSON text.
        return {name, time, 1767225600000.0 + time * 1000, R"({"level":3})", R"({"tzrtester":"Desktop"})"};
    }
    static std::vector<json> lines(const QueueBatch& batch) {
        std::vector<json> out;
        std::istringstream in(batch.lines);
        // Parsing line by line also proves the batch format, as a line that is not complete JSON
        // throws.
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
        return out;
    }
    // What another process would read from the file right now.
    std::vector<std::string> namesOnDisk() const {
        sqlite3* db = nullptr;
        std::vector<std::string> names;
        if (sqlite3_open_v2((dir / EventQueue::kFileName).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "SELECT line FROM events ORDER BY seq", -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                names.push_back(json::parse(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))["name"]);
            sqlite3_finalize(st);
        }
        // Needed even when the open failed, because SQLite may hand back a handle then too;
        // closing a null one does nothing.
        sqlite3_close(db);
        return names;
    }
    // Absent: the queue makes its folder itself.
    testing_support::ScratchDir scratch{"vantoro-queue", false};
    const fs::path dir = scratch.path();
};

TEST_F(EventQueueTest, AnEventIsOnDiskWhenAppendReturnsAndTheIdsNeverRepeat) {
    std::string install, firstId;
    {
        // The block closes this queue, so the one opened below has to read its state from the
        // file.
        auto q = open();
        install = q->installId();
        EXPECT_EQ(install.size(), 32u);
        ASSERT_TRUE(q->append(event("a"), &firstId));
        EXPECT_EQ(firstId, install + "-1");
        EXPECT_EQ(namesOnDisk(), (std::vector<std::string>{"a"}));  // before any close or checkpoint
        ASSERT_TRUE(q->append(event("b")));
        q->remove(q->peek(10));  // delivered: gone, but their numbers stay used
        EXPECT_EQ(q->size(), 0u);
        EXPECT_TRUE(namesOnDisk().empty());
    }
    auto q = open();
    EXPECT_EQ(q->installId(), install) << "the install id is kept in the file";
    std::string id;
    ASSERT_TRUE(q->append(event("c"), &id));
    // The table was empty at this point, yet numbering goes on after 2. The last number used
    // therefore cannot be derived from the rows that are left.
    EXPECT_EQ(id, install + "-3");

    // Another install (another data folder) has another id.
    std::string error;
    auto other = EventQueue::open(dir / "other", {}, error);
    ASSERT_TRUE(other);
    EXPECT_NE(other->installId(), install);
}

TEST_F(EventQueueTest, ALineCarriesIdClocksNameParametersAndUserProperties) {
    auto q = open();
    ASSERT_TRUE(q->append(event("level_start", 12.5)));
    auto batch = lines(q->peek(10));
    ASSERT_EQ(batch.size(), 1u);
    const json& e = batch[0];
    EXPECT_EQ(e["id"], q->installId() + "-1");
    EXPECT_EQ(e["install"], q->installId());
    EXPECT_EQ(e["seq"], 1);
    EXPECT_EQ(e["name"], "level_start");
    EXPECT_EQ(e["time"], 12.5);
    EXPECT_EQ(e["wall"], "2026-01-01T00:00:12.500Z");
    // Compared as JSON objects: the text given in the event is embedded in the line, not quoted as
    // a string.
    EXPECT_EQ(e["parameters"], json({{"level", 3}}));
    EXPECT_EQ(e["user"], json({{"tzrtester", "Desktop"}}));
}

TEST_F(EventQueueTest, PastTheCapTheOldestGoAndTheNextBatchSaysHowMany) {
    struct Case {
        const char* what;
        QueueLimits limits;
        int appended;
        std::size_t kept;
    };
    // Measures a sample with a two-digit number and name, slightly longer than the real lines e1
    // to e9. A cap of four and a half samples then has room for four real lines but not five.
    const std::size_t lineBytes = EventQueue::line("0123456789abcdef0123456789abcdef-10", std::string(32, 'a'), 10,
                                                   event("e10"))
                                      .size();
    const Case cases[] = {
        {"by count", {5, 1 << 20}, 8, 5},
        {"by bytes", {1000, lineBytes * 4 + lineBytes / 2}, 9, 4},
    };
    for (const Case& c : cases) {
        // Each case needs an empty queue. The previous one was closed when its loop pass ended, so
        // the folder can go.
        fs::remove_all(dir);
        auto q = open(c.limits);
        for (int i = 1; i <= c.appended; ++i) ASSERT_TRUE(q->append(event("e" + std::to_string(i), i))) << c.what;
        EXPECT_EQ(q->size(), c.kept) << c.what;
        // By count 8 - 5 = 3 are dropped, by bytes 9 - 4 = 5.
        const auto dropped = static_cast<std::int64_t>(c.appended - c.kept);
        EXPECT_EQ(q->unreportedDrops(), dropped) << c.what;
        EXPECT_LE(q->bytes(), c.limits.maxBytes) << c.what;

        // The drop report takes one of the three places, so only two events come along. By count
        // that is a report of 3, then e4 and e5.
        QueueBatch first = q->peek(3);
        auto sent = lines(first);
        ASSERT_EQ(sent.size(), 3u) << c.what;
        EXPECT_EQ(sent[0]["name"], EventQueue::kDroppedEvent) << c.what << ": the report leads the batch";
        EXPECT_EQ(sent[0]["parameters"]["count"], dropped) << c.what;
        EXPECT_EQ(sent[1]["name"], "e" + std::to_string(c.appended - c.kept + 1)) << c.what << ": then the oldest kept";
        EXPECT_EQ(q->peek(3).lines, first.lines) << c.what << ": a retry sends the same bytes";
        // Removing the batch settles its report as well: the drop count returns to zero, and the
        // queue shrinks by the two real events, not by three.
        q->remove(first);
        EXPECT_EQ(q->unreportedDrops(), 0) << c.what;
        EXPECT_EQ(q->size(), c.kept - 2) << c.what;
    }
}

TEST_F(EventQueueTest, DropsAndTheirReportOutliveARestart) {
    {
        auto q = open({3, 1 << 20});
        // With room for three, e4 pushes out e1 and e5 pushes out e2, which leaves two drops still
        // to be reported after the reopen.
        for (int i = 1; i <= 5; ++i) q->append(event("e" + std::to_string(i)));
    }
    auto q = open({3, 1 << 20});
    EXPECT_EQ(q->size(), 3u);
    EXPECT_EQ(q->unreportedDrops(), 2);
    EXPECT_EQ(namesOnDisk(), (std::vector<std::string>{"e3", "e4", "e5"}));
}

TEST_F(EventQueueTest, AnEventLargerThanTheWholeCapIsDroppedAloneAndTheQueueKept) {
    auto q = open({100, 2000});
    ASSERT_TRUE(q->append(event("small")));
    QueuedEvent huge = event("huge");
    huge.parameters = json({{"text", std::string(5000, 'x')}}).dump();
    // Making room could not help, as 5000 characters exceed the cap of 2000 by themselves. The
    // append fails, the small event stays, and the loss still counts as one drop.
    EXPECT_FALSE(q->append(huge));
    EXPECT_TRUE(log.contains("larger than the queue"));
    EXPECT_EQ(q->size(), 1u);
    EXPECT_EQ(q->unreportedDrops(), 1);
}

TEST_F(EventQueueTest, AnUnreadableFileIsMovedAsideAndAFreshQueueStarts) {
    fs::create_directories(dir);
    const std::string junk = "this is no queue, just bytes that look nothing like SQLite at all........";
    // Three kinds of bad file: bytes that are no database, a valid database with a foreign table,
    // and a real queue holding a damaged line.
    for (const char* contents : {"junk", "other-db", "a line that would break a batch"}) {
        // Also clears the file set aside by the previous case, so the number in the new name
        // starts at 1 each time.
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (std::string(contents) == "junk") {
            std::ofstream(dir / EventQueue::kFileName) << junk << junk << junk;
        } else if (std::string(contents) == "a line that would break a batch") {
            // The temporary queue is destroyed at the end of this statement, so it is closed
            // before the file is edited directly.
            open()->append(event("fine"));
            sqlite3* db = nullptr;
            sqlite3_open((dir / EventQueue::kFileName).c_str(), &db);
            // The line break turns one row into two lines of a batch, the second posing as an
            // event with its own id. The queue has to notice this on opening.
            sqlite3_exec(db, "UPDATE events SET line = line || char(10) || '{\"id\":\"forged\"}'", nullptr, nullptr,
                         nullptr);
            sqlite3_close(db);
        } else {
            sqlite3* db = nullptr;
            sqlite3_open((dir / EventQueue::kFileName).c_str(), &db);
            sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        log.clear();
        auto q = open();
        ASSERT_TRUE(q) << contents;
        EXPECT_TRUE(log.contains("is unreadable")) << contents;
        EXPECT_TRUE(fs::exists(dir / "analytics_queue.db.unreadable-1")) << contents << ": never deleted";
        EXPECT_TRUE(q->append(event("after"))) << contents;
    }
}

TEST_F(EventQueueTest, LogEventQueuesWithTheUserPropertiesInForceAndKeepsTheJournalAndTheFile) {
    BackendSetup setup;
    setup.dataDir = dir;
    // A fixed clock, so that the wall time in the queued line can be compared exactly.
    setup.wallClockMs = [] { return 1767225600000.0; };
    Backend::configure(setup);
    std::vector<std::pair<std::string, bool>> seen;
    // Called twice for one event under the same id, first with committed false and then with true.
    // On the second call the row must already be visible to another connection.
    Analytics::setQueueObserver([&](const std::string& id, const std::string&, double, bool committed) {
        seen.emplace_back(id, committed);
        if (committed) {
            EXPECT_EQ(namesOnDisk().back(), "level_start") << "committed means on disk";
        }
    });
    Analytics::SetUserProperty("tzrtester", "Desktop");
    Analytics::LogEvent(Analytics::kEventLevelStart, Parameter{Analytics::kParameterLevel, std::int64_t{7}});
    // Changed after the event was logged: the queued line must keep the value Desktop, so
    // properties are captured at logging time and not when the batch is read.
    Analytics::SetUserProperty("tzrtester", "Other");

    ASSERT_EQ(Analytics::journal().size(), 1u);
    EXPECT_TRUE(fs::exists(dir / Analytics::kFileName));
    EventQueue* q = Analytics::queue();
    ASSERT_TRUE(q);
    auto sent = lines(q->peek(10));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["parameters"], json({{"level", 7}}));
    EXPECT_EQ(sent[0]["user"], json({{"tzrtester", "Desktop"}})) << "the properties when it was sent";
    EXPECT_EQ(sent[0]["wall"], "2026-01-01T00:00:00.000Z");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(sent[0]["id"].get<std::string>(), false));
    EXPECT_EQ(seen[1], std::make_pair(sent[0]["id"].get<std::string>(), true));
}

}  // namespace
