// The upload on the deterministic clock: the flush points, batching, the
// back-off and Retry-After, and what each answer does to the queue. The
// transport is a fake the test answers by hand.

#include "kits/backend/event_upload.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "engine/core/log.h"
#include "kits/backend/analytics.h"
#include "kits/backend/backend.h"
#include "tests/support/engine_test.h"

namespace {

using namespace kits::backend;

struct FakeTransport {
    struct Sent {
        UploadRequest request;
        std::function<void(UploadAnswer)> done;
    };
    std::deque<Sent> open;
    std::vector<std::size_t> sizes;  // events of every request, in order
    UploadTransport transport() {
        return [this](UploadRequest request, std::function<void(UploadAnswer)> done) {
            sizes.push_back(request.events);
            open.push_back({std::move(request), std::move(done)});
        };
    }
    void answer(long status, double retryAfter = -1) {
        ASSERT_FALSE(open.empty()) << "no request to answer";
        Sent s = std::move(open.front());
        open.pop_front();
        s.done({status, status ? "" : "connection reset", retryAfter});
    }
};

class EventUploadTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    EventUploadTest() {
        settings.url = "http://127.0.0.1:9/ingest";
        queue = EventQueue::inMemory({});
    }
    void start(double jitterValue = 0) {
        jitter = jitterValue;
        uploader = std::make_unique<EventUploader>(*queue, settings, fake.transport(), [this] { return jitter; });
    }
    void add(int count) {
        for (int i = 0; i < count; ++i) queue->append({"e" + std::to_string(++added), now, 0, "{}", "{}"});
    }
    /// Frames of kFrame until `seconds` have passed, the uploader ticked after each.
    void run(double seconds) {
        const long frames = std::lround(seconds / kFrame);
        for (long i = 0; i < frames; ++i) {
            frame += 1;
            now = frame * kFrame;
            uploader->tick(now);
        }
    }
    /// Runs frames until a request is open (or `limit` seconds); the time it took.
    double untilRequest(double limit) {
        const double from = now;
        while (fake.open.empty() && now - from < limit) run(kFrame);
        return now - from;
    }

    engine::LogCapture log;
    UploadSettings settings;
    std::unique_ptr<EventQueue> queue;
    FakeTransport fake;
    std::unique_ptr<EventUploader> uploader;
    double jitter = 0;
    long frame = 0;
    double now = 0;
    int added = 0;
};

TEST_F(EventUploadTest, FlushesAtStartEveryThirtySecondsAndWhenAskedButNeverTwiceAtOnce) {
    add(3);
    start();
    run(kFrame);
    ASSERT_EQ(fake.open.size(), 1u) << "the flush at start";
    EXPECT_EQ(fake.open.front().request.events, 3u);
    EXPECT_EQ(fake.open.front().request.url, settings.url);
    EXPECT_EQ(fake.open.front().request.timeoutSeconds, 10);
    run(1);
    EXPECT_EQ(fake.open.size(), 1u) << "one request at a time";
    fake.answer(200);
    run(kFrame);
    EXPECT_EQ(queue->size(), 0u);

    add(2);
    run(28.9);  // the periodic flush is due 30 s after the start
    EXPECT_TRUE(fake.open.empty());
    untilRequest(2);
    EXPECT_NEAR(now, 30 + kFrame, kFrame) << "30 s after the flush at start";
    fake.answer(200);
    run(kFrame);

    add(1);
    run(5);
    EXPECT_TRUE(fake.open.empty());
    uploader->flush();  // the game goes to the background
    run(kFrame);
    EXPECT_EQ(fake.open.size(), 1u) << "a flush does not wait for the 30 s";
}

TEST_F(EventUploadTest, ABacklogGoesInBatchesOfFiveHundredBackToBack) {
    add(1234);
    start();
    for (int i = 0; i < 3; ++i) {
        run(kFrame);
        ASSERT_EQ(fake.open.size(), 1u) << "batch " << i;
        // The body is the batch's JSON lines, one event each, oldest first.
        std::istringstream body(fake.open.front().request.body);
        std::string first;
        std::getline(body, first);
        EXPECT_NE(first.find("\"name\":\"e" + std::to_string(i * 500 + 1) + "\""), std::string::npos) << first;
        fake.answer(200);
    }
    EXPECT_EQ(fake.sizes, (std::vector<std::size_t>{500, 500, 234}));
    run(kFrame);
    EXPECT_EQ(queue->size(), 0u);
    run(10);
    EXPECT_TRUE(fake.open.empty()) << "an empty queue sends nothing";
}

TEST_F(EventUploadTest, RetryableFailuresBackOffExponentiallyWithJitterAndKeepEveryEvent) {
    struct Case {
        long status;
        double jitter;
        std::vector<double> waits;  // before each retry
    };
    const Case cases[] = {
        {500, 0, {0.5, 1, 2, 4, 8}},   // equal jitter at its least: half the step
        {503, 0.999, {1, 2, 4, 8, 16}},
        {0, 0, {0.5, 1, 2, 4, 8}},     // no answer at all
        {408, 0, {0.5, 1, 2, 4, 8}},
        {429, 0, {0.5, 1, 2, 4, 8}},
    };
    for (const Case& c : cases) {
        queue = EventQueue::inMemory({});
        fake = {};
        add(7);
        start(c.jitter);
        run(kFrame);
        for (double wait : c.waits) {
            fake.answer(c.status);
            EXPECT_NEAR(untilRequest(1000), wait, 2 * kFrame) << "status " << c.status;
            EXPECT_EQ(queue->size(), 7u) << "status " << c.status << ": nothing leaves before a 2xx";
        }
        EXPECT_TRUE(log.contains("failed (")) << c.status;
        fake.answer(204);
        run(kFrame);
        EXPECT_EQ(queue->size(), 0u) << c.status;
        EXPECT_EQ(uploader->failuresInARow(), 0) << c.status;
    }
}

TEST_F(EventUploadTest, TheBackOffStopsGrowingAtItsLongest) {
    settings.longestBackoffSeconds = 10;
    add(1);
    start(0.999);
    run(kFrame);
    for (int i = 0; i < 6; ++i) {
        fake.answer(500);
        untilRequest(1000);
    }
    fake.answer(500);
    EXPECT_NEAR(untilRequest(1000), 10, 2 * kFrame);
}

TEST_F(EventUploadTest, RetryAfterIsHonouredAndCapped) {
    struct Case {
        long status;
        double retryAfter;
        double wait;
    };
    const Case cases[] = {{429, 7, 7}, {503, 12, 12}, {429, 0.1, 0.5}, {429, 1e9, 3600}};
    for (const Case& c : cases) {
        queue = EventQueue::inMemory({});
        fake = {};
        add(2);
        start();
        run(kFrame);
        fake.answer(c.status, c.retryAfter);
        uploader->flush();  // not even a flush goes before the server's time
        EXPECT_NEAR(untilRequest(4000), c.wait, 2 * kFrame) << c.retryAfter;
        EXPECT_EQ(queue->size(), 2u);
    }
}

TEST_F(EventUploadTest, AClientErrorDropsTheBatchWithAnErrorLineAndTheNextGoes) {
    for (long status : {400L, 404L, 413L, 422L}) {
        queue = EventQueue::inMemory({});
        fake = {};
        log.clear();
        add(501);
        start();
        run(kFrame);
        fake.answer(status);
        run(kFrame);
        EXPECT_TRUE(log.contains("refused a batch of 500 events with HTTP " + std::to_string(status))) << status;
        EXPECT_EQ(queue->size(), 1u) << status;
        ASSERT_EQ(fake.open.size(), 1u) << status << ": the rest goes at once";
        fake.answer(200);
        run(kFrame);
        EXPECT_EQ(queue->size(), 0u);
    }
}

TEST_F(EventUploadTest, EventsLoggedWhileABatchIsInFlightGoInTheNext) {
    add(2);
    start();
    run(kFrame);
    add(3);
    fake.answer(200);
    run(kFrame);
    ASSERT_EQ(fake.open.size(), 1u) << "the flush drains what came meanwhile";
    EXPECT_EQ(fake.open.front().request.events, 3u);
}

TEST_F(EventUploadTest, TheCapsDropReportLeadsTheNextBatch) {
    queue = EventQueue::inMemory({4, 1 << 20});
    add(10);
    start();
    run(kFrame);
    ASSERT_EQ(fake.open.size(), 1u);
    std::istringstream body(fake.open.front().request.body);
    std::string first;
    std::getline(body, first);
    EXPECT_NE(first.find("\"name\":\"analytics_dropped\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"count\":6"), std::string::npos) << first;
    EXPECT_EQ(fake.open.front().request.events, 5u);
}

TEST_F(EventUploadTest, TheUrlsUserAndQueryStayOutOfTheLog) {
    settings.url = "https://writer:s3cret@ingest.example/v1/events?api_key=k3y";
    add(1);
    start();
    run(kFrame);
    fake.answer(500);
    run(kFrame);
    EXPECT_TRUE(log.contains("https://ingest.example/v1/events"));
    EXPECT_FALSE(log.contains("s3cret"));
    EXPECT_FALSE(log.contains("k3y"));
}

// Through the game's own pump on the world's unscaled clock: a paused game uploads too.
class AnalyticsPumpTest : public testing_support::EngineTest {};

TEST_F(AnalyticsPumpTest, ThePumpRunsOnTheUnscaledClockAndStartsWithAFlush) {
    FakeTransport fake;
    BackendSetup setup;
    setup.analyticsUrl = "http://127.0.0.1:9/ingest";
    setup.analyticsTransport = fake.transport();
    setup.jitter = [] { return 0.0; };
    Backend::configure(setup);
    Analytics::LogEvent("first");
    world().setTimeScale(0);
    step();
    Analytics::pump();
    ASSERT_EQ(fake.open.size(), 1u) << "the flush at start";
    EXPECT_TRUE(log.contains("Analytics upload to http://127.0.0.1:9/ingest is on"));
    fake.answer(500);
    Analytics::pump();
    for (int i = 0; i < 28; ++i) {  // 0.5 s of back-off at time scale 0
        step();
        Analytics::pump();
    }
    EXPECT_TRUE(fake.open.empty());
    for (int i = 0; i < 3; ++i) {
        step();
        Analytics::pump();
    }
    EXPECT_EQ(fake.open.size(), 1u) << "the back-off ran out while the game was paused";
    fake.answer(200);
    Analytics::pump();
    EXPECT_EQ(Analytics::queue()->size(), 0u);
}

TEST_F(AnalyticsPumpTest, WithoutAnUrlNothingIsSentAndTheEventsWait) {
    FakeTransport fake;
    BackendSetup setup;
    setup.analyticsTransport = fake.transport();
    Backend::configure(setup);
    Analytics::LogEvent("kept");
    advance(40);
    Analytics::pump();
    Analytics::flush();
    EXPECT_TRUE(fake.sizes.empty());
    EXPECT_EQ(Analytics::uploader(), nullptr);
    EXPECT_EQ(Analytics::queue()->size(), 1u);
}

}  // namespace
