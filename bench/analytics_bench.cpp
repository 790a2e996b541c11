// Analytics queue costs a player pays: an event committed before LogEvent
// returns (into an empty queue and into one at its cap, which drops the oldest
// in the same transaction), opening a full queue at start, and taking out and
// removing a delivered batch of 500. Appends report their median and 99th
// percentile in microseconds, as a checkpoint now and then skews the mean.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "kits/backend/event_queue.h"

namespace {

namespace fs = std::filesystem;
using kits::backend::EventQueue;
using kits::backend::QueuedEvent;

struct BenchDir {
    fs::path path = fs::temp_directory_path() / ("vantoro-analytics-bench-" + std::to_string(::getpid()));
    BenchDir() { fs::remove_all(path); }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

QueuedEvent levelStart(int n) {
    return {"level_start", n * 0.25, 1767225600000.0 + n, "{\"level\":" + std::to_string(n % 100) + "}",
            R"({"tzrtester":"Desktop"})"};
}

std::unique_ptr<EventQueue> filled(benchmark::State& state, const BenchDir& dir, int events) {
    std::string error;
    auto queue = EventQueue::open(dir.path, {}, error);
    if (!queue) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    for (int n = 0; n < events; ++n) queue->append(levelStart(n));
    return queue;
}

void appendTimed(benchmark::State& state, EventQueue& queue) {
    std::vector<double> micros;
    micros.reserve(1 << 20);
    int n = 0;
    bool allQueued = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        allQueued &= queue.append(levelStart(n++));
        const auto end = std::chrono::steady_clock::now();
        if (micros.size() < micros.capacity()) micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    if (!allQueued) state.SkipWithError("an append failed");
    if (!micros.empty()) {
        std::sort(micros.begin(), micros.end());
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    }
}

void BM_AnalyticsAppend(benchmark::State& state) {
    BenchDir dir;
    if (auto queue = filled(state, dir, 0)) appendTimed(state, *queue);
}
BENCHMARK(BM_AnalyticsAppend);

void BM_AnalyticsAppendAtTheCap(benchmark::State& state) {
    BenchDir dir;
    if (auto queue = filled(state, dir, 10000)) appendTimed(state, *queue);
}
BENCHMARK(BM_AnalyticsAppendAtTheCap);

// The first LogEvent of a run opens the queue: with 10,000 events waiting, that is the start-up cost.
void BM_AnalyticsOpenAFullQueue(benchmark::State& state) {
    BenchDir dir;
    if (!filled(state, dir, 10000)) return;
    for (auto _ : state) {
        std::string error;
        auto queue = EventQueue::open(dir.path, {}, error);
        benchmark::DoNotOptimize(queue->size());
    }
}
BENCHMARK(BM_AnalyticsOpenAFullQueue)->Unit(benchmark::kMillisecond);

void BM_AnalyticsDeliverABatch(benchmark::State& state) {
    BenchDir dir;
    auto queue = filled(state, dir, 10000);
    if (!queue) return;
    int n = 10000;
    for (auto _ : state) {
        auto batch = queue->peek(500);
        queue->remove(batch);
        state.PauseTiming();
        for (int i = 0; i < 500; ++i) queue->append(levelStart(n++));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AnalyticsDeliverABatch)->Unit(benchmark::kMillisecond);

}  // namespace
