// The real upload (libcurl, gzip) against collectors that misbehave: every
// failure ends within the time-out as a retry, and the queue keeps every
// event until a 2xx answer.

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "kits/backend/event_queue.h"
#include "kits/backend/event_upload.h"
#include "tests/support/hostile_collector.h"

namespace {

using namespace kits::backend;
using Behaviour = testing_support::HostileCollector::Behaviour;

class UploadHostileTest : public ::testing::Test {
protected:
    UploadHostileTest() {
        queue = EventQueue::inMemory({});
        for (int i = 0; i < 20; ++i) queue->append({"e" + std::to_string(i), i * 0.5, 0, R"({"n":1})", "{}"});
        UploadSettings settings;
        settings.url = collector.url();
        // Short, so a server that stalls costs the test little; long enough that a loaded machine still
        // gets the answers that do come.
        settings.timeoutSeconds = 1.5;
        uploader = std::make_unique<EventUploader>(*queue, settings, defaultUploadTransport(), [] { return 0.0; });
    }
    /// Sends once and waits for the answer (the clock stands still meanwhile, so no retry goes).
    void sendOnce() {
        uploader->flush();
        uploader->tick(clock);
        ASSERT_TRUE(uploader->inFlight());
        // A request must settle within its time-out; the loop's bound only keeps a broken build from hanging.
        for (int i = 0; i < 1000 && uploader->inFlight(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            uploader->tick(clock);
        }
        ASSERT_FALSE(uploader->inFlight()) << "no answer within the time-out";
    }
    engine::LogCapture log;
    testing_support::HostileCollector collector;
    std::unique_ptr<EventQueue> queue;
    std::unique_ptr<EventUploader> uploader;
    double clock = 100;
};

TEST_F(UploadHostileTest, EveryMisbehaviourIsARetryAndTheQueueKeepsEveryEvent) {
    struct Case {
        const char* what;
        Behaviour behaviour;
        int status;
        int retryAfter;
        double wait;  // the back-off after it, at least
    };
    const Case cases[] = {
        {"never answers", Behaviour::Never, 0, -1, 0.5},
        {"trickles", Behaviour::Trickle, 0, -1, 1},
        {"500", Behaviour::Status, 500, -1, 2},
        {"429 with Retry-After", Behaviour::Status, 429, 30, 30},
        {"503 with Retry-After", Behaviour::Status, 503, 7, 8},
        {"resets mid-body", Behaviour::Reset, 0, -1, 16},
        {"answers no HTTP", Behaviour::NotHttp, 0, -1, 32},
    };
    for (const Case& c : cases) {
        collector.behave(c.behaviour, c.status, c.retryAfter);
        log.clear();
        sendOnce();
        EXPECT_EQ(queue->size(), 20u) << c.what;
        EXPECT_GE(uploader->backoffUntil() - clock, c.wait - 1e-9) << c.what;
        EXPECT_TRUE(log.contains("failed (")) << c.what;
        clock = uploader->backoffUntil();
    }
    collector.behave(Behaviour::Ok);
    sendOnce();
    EXPECT_EQ(queue->size(), 0u) << "a 2xx at last";
    ASSERT_EQ(collector.received().size(), 1u);
}

TEST_F(UploadHostileTest, ABatchGoesAsGzipJsonLines) {
    sendOnce();
    ASSERT_EQ(queue->size(), 0u);
    auto got = collector.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].headers.find("POST /ingest HTTP/1.1"), std::string::npos);
    EXPECT_NE(got[0].headers.find("Content-Type: application/x-ndjson"), std::string::npos);
    EXPECT_NE(got[0].headers.find("Content-Encoding: gzip"), std::string::npos);
    std::istringstream body(got[0].body);
    int lines = 0;
    for (std::string line; std::getline(body, line); ++lines)
        EXPECT_NE(line.find("\"name\":\"e" + std::to_string(lines) + "\""), std::string::npos) << line;
    EXPECT_EQ(lines, 20);
}

TEST_F(UploadHostileTest, TwoHundredWithGarbageIsADeliveryAndNothingWorse) {
    collector.behave(Behaviour::Garbage200);
    sendOnce();
    EXPECT_EQ(queue->size(), 0u);
    EXPECT_EQ(uploader->failuresInARow(), 0);
    EXPECT_FALSE(log.contains("failed ("));
}

TEST_F(UploadHostileTest, AClientErrorDropsTheBatchForGood) {
    collector.behave(Behaviour::Status, 400);
    sendOnce();
    EXPECT_EQ(queue->size(), 0u);
    EXPECT_TRUE(log.contains("refused a batch of 20 events with HTTP 400"));
}

TEST_F(UploadHostileTest, OnlyWebAddressesAreReached) {
    UploadSettings settings;
    settings.url = "file:///etc/passwd";
    uploader = std::make_unique<EventUploader>(*queue, settings, defaultUploadTransport(), [] { return 0.0; });
    sendOnce();
    EXPECT_EQ(queue->size(), 20u);
    EXPECT_TRUE(log.contains("failed ("));
}

}  // namespace
