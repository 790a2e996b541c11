// Settings store costs: a durable write (committed to SQLite before it
// returns) and reads from memory. The write reports its median and 99th
// percentile as counters (in microseconds), since a checkpoint now and then
// makes the mean a poor picture of a single write.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/settings_store.h"

namespace {

namespace fs = std::filesystem;

// Number of distinct keys the benchmarks cycle through; loop counters wrap onto them with a
// modulo.
constexpr int kKeys = 64;

// Called before the timed loops, so formatting and allocating the key strings is not part of any
// measurement.
std::vector<std::string> makeKeys() {
    std::vector<std::string> keys;
    for (int n = 0; n < kKeys; ++n) keys.push_back("options.video.setting" + std::to_string(n));
    return keys;
}

// Scratch folder for one benchmark run. The process id in its name keeps simultaneous processes
// apart, and clearing it on entry drops leftovers from an earlier process with the same id.
// Declare it before the store: locals are destroyed in reverse order, so the store is released
// before its folder is deleted.
struct BenchDir {
    fs::path path = fs::temp_directory_path() / ("vantoro-settings-bench-" + std::to_string(::getpid()));
    BenchDir() { fs::remove_all(path); }
    ~BenchDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// On failure the run is marked as skipped and null is returned; the caller must return at once,
// before its loop.
std::unique_ptr<engine::SettingsStore> openStore(benchmark::State& state, const BenchDir& dir) {
    std::string error;
    auto store = engine::SettingsStore::open(dir.path, error);
    if (!store) state.SkipWithError(error.c_str());
    return store;
}

void BM_SettingsWrite(benchmark::State& state) {
    BenchDir dir;
    auto store = openStore(state, dir);
    if (!store) return;
    const auto keys = makeKeys();
    std::vector<double> micros;
    // Room for 1,048,576 samples, taken up front. The loop stops recording once that is full, so
    // the vector never reallocates between writes.
    micros.reserve(1 << 20);
    std::int32_t value = 0;
    bool allSaved = true;
    for (auto _ : state) {
        // The clock is read around the write alone, which leaves the bookkeeping below out of the
        // percentiles, though not out of the benchmark's own mean.
        const auto start = std::chrono::steady_clock::now();
        // A new value each time: an unchanged value never reaches the disk.
        allSaved &= store->setInt(keys[value % kKeys], value);
        const auto end = std::chrono::steady_clock::now();
        ++value;
        if (micros.size() < micros.capacity()) micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    if (!allSaved) state.SkipWithError("a write failed");
    if (!micros.empty()) {
        // Sorting turns percentiles into indexes: with 1000 samples the median is element 500 and
        // the 99th percentile element 990. A single sample gives index 0 for both.
        std::sort(micros.begin(), micros.end());
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    }
}
BENCHMARK(BM_SettingsWrite);

void BM_SettingsRead(benchmark::State& state) {
    BenchDir dir;
    auto store = openStore(state, dir);
    if (!store) return;
    const auto keys = makeKeys();
    // Filled before the loop, so the reads find every key and the writes go untimed.
    for (int n = 0; n < kKeys; ++n) store->setInt(keys[n], n);
    std::size_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->getInt(keys[n % kKeys]));
        ++n;
    }
}
BENCHMARK(BM_SettingsRead);

void BM_SettingsReadString(benchmark::State& state) {
    BenchDir dir;
    auto store = openStore(state, dir);
    if (!store) return;
    const auto keys = makeKeys();
    // At 39 characters the text exceeds the small-string buffer of the common standard libraries.
    for (int n = 0; n < kKeys; ++n) store->setString(keys[n], "a value long enough to live on the heap");
    std::size_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->viewString(keys[n % kKeys]));
        ++n;
    }
}
BENCHMARK(BM_SettingsReadString);

void BM_SettingsReadMissing(benchmark::State& state) {
    BenchDir dir;
    auto store = openStore(state, dir);
    if (!store) return;
    const auto keys = makeKeys();
    for (int n = 0; n < kKeys; ++n) store->setInt(keys[n], n);
    // The table holds 64 other keys, so this measures a miss in a filled store, not in an empty
    // one.
    for (auto _ : state) benchmark::DoNotOptimize(store->getInt("options.video.absent", -1));
}
BENCHMARK(BM_SettingsReadMissing);

}  // namespace
