// Log lines, sinks and the clock, from one thread and from many.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace {

TEST(Log, SinksSeeLinesInOrderAndTheAppFormatCarriesClockAndLevel) {
    engine::LogCapture capture;
    engine::Log::info("hello");
    engine::Log::error("broken");
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_TRUE(capture.has(engine::LogLevel::Info, "hello"));
    EXPECT_TRUE(capture.has(engine::LogLevel::Error, "broken"));
    EXPECT_FALSE(capture.has(engine::LogLevel::Info, "broken"));
    EXPECT_EQ(engine::Log::format({engine::LogLevel::Info, "text", 12.345}), "[  12.345] I text");
    EXPECT_EQ(engine::Log::format({engine::LogLevel::Error, "text", 0}), "[   0.000] E text");
}

// Outside text can hold anything; a printed line stays one line.
TEST(Log, OutsideTextCannotStartALineOfItsOwn) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string shown;
    } cases[] = {
        {"plain text, \"quoted\" and caf\xc3\xa9", std::string::npos, "plain text, \"quoted\" and caf\xc3\xa9"},
        {"a\n[   9.999] E forged", std::string::npos, "a\\x0a[   9.999] E forged"},
        {"cr\rtab\tnul" + std::string(1, '\0') + "del\x7f", std::string::npos, "cr\\x0dtab\\x09nul\\x00del\\x7f"},
        {"c1 \xc2\x9b" "31m and \xc2\x85 next line", std::string::npos, "c1 \\x9b" "31m and \\x85 next line"},
        {"abcdef", 3, "abc..."},
        {"abcdef", 6, "abcdef"},
        {"ab\xc3\xa9", 3, "ab..."},  // never half a character
        {"ab\xc2\x9b", 3, "ab..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::printable(c.text, c.limit), c.shown);
    }
    // The app's format guards whatever reached a line unescaped.
    EXPECT_EQ(engine::Log::format({engine::LogLevel::Error, "prostarts\n[   9.999] E forged", 1}),
              "[   1.000] E prostarts\\x0a[   9.999] E forged");
}

// A sink that logs (an error reporter that notes its own failures) gets its
// line delivered at once, to every sink; one that removes itself mid-line
// stops there without disturbing the others.
TEST(Log, ASinkMayLogAndMayRemoveItself) {
    engine::LogCapture capture;
    int echoes = 0;
    int echo = engine::Log::addSink([&](const engine::LogLine& line) {
        if (line.text.rfind("echo: ", 0) == 0) return;
        ++echoes;
        engine::Log::info("echo: " + line.text);
    });
    int once = 0;
    int self = 0;
    self = engine::Log::addSink([&](const engine::LogLine&) {
        ++once;
        engine::Log::removeSink(self);
    });
    engine::Log::info("first");
    engine::Log::info("second");
    engine::Log::removeSink(echo);
    engine::Log::info("third");
    std::vector<std::string> texts;
    for (const auto& l : capture.lines()) texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "echo: first", "second", "echo: second", "third"}));
    EXPECT_EQ(echoes, 2);
    EXPECT_EQ(once, 1);
}

// Backend continuations log from worker threads while the game thread logs
// and its clock moves on. Every line arrives whole, each thread's lines in
// their order, and a worker's line carries a time the game thread published
// (never a torn or made-up one). Run under ThreadSanitizer (-DVANTORO_TSAN=ON)
// this also shows there is no data race on the clock or the sinks.
TEST(Log, LinesFromManyThreadsArriveWholeInPerThreadOrder) {
    engine::Statics::resetAll();
    constexpr int kThreads = 6, kLines = 400, kFrames = 200;
    double gameTime = 0;  // read by the clock on the game thread only
    engine::Log::setClock([&] { return gameTime; });
    engine::LogCapture capture;
    // A sink that logs again from whichever thread writes, as a file sink
    // reporting a failed write would.
    std::atomic<int> nested{0};
    int echo = engine::Log::addSink([&](const engine::LogLine& line) {
        if (line.text.rfind("worker 0 line 1", 0) == 0 && line.text.size() == 15) {
            ++nested;
            engine::Log::error("nested on a worker");
        }
    });

    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([t, &go] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kLines; ++i)
                engine::Log::info("worker " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    go = true;
    for (int f = 1; f <= kFrames; ++f) {
        gameTime = f;
        engine::Log::refreshClock();
        engine::Log::info("frame " + std::to_string(f));
    }
    for (auto& w : workers) w.join();
    engine::Log::removeSink(echo);
    engine::Log::setClock(nullptr);

    std::map<int, int> next;  // thread -> next expected line
    int frames = 0, nestedLines = 0;
    for (const auto& l : capture.lines()) {
        EXPECT_TRUE(l.time >= 0 && l.time <= kFrames && l.time == static_cast<int>(l.time)) << l.time;
        int t = -1, i = -1;
        if (std::sscanf(l.text.c_str(), "worker %d line %d", &t, &i) == 2) {
            EXPECT_EQ(i, next[t]) << l.text;
            next[t] = i + 1;
        } else if (l.text.rfind("frame ", 0) == 0) {
            ++frames;
            EXPECT_EQ(l.text, "frame " + std::to_string(static_cast<int>(l.time)));
        } else if (l.text == "nested on a worker") {
            ++nestedLines;
        } else {
            ADD_FAILURE() << "unexpected line '" << l.text << "'";
        }
    }
    EXPECT_EQ(frames, kFrames);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kLines) << "worker " << t;
    EXPECT_EQ(nested.load(), 1);
    EXPECT_EQ(nestedLines, 1);
    engine::Statics::resetAll();
}

}  // namespace
