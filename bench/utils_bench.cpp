// Utils_kv text helpers: toStringFast must not allocate for 1..300, and
// ToLowerStringFast must cost one table read per character (linear in length).
//
// This file replaces the global operator new/delete of vantoro_bench with a
// counting pass-through to malloc/free, so every benchmark here can report
// heap allocations per call ("allocs/call"). Other bench files must not
// replace them again.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/utils_kv.h"

namespace {
std::atomic<std::size_t> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
// GCC cannot see that the replaced new above is malloc underneath.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

void reportAllocations(benchmark::State& state, std::size_t before, std::int64_t callsPerIteration) {
    double calls = static_cast<double>(state.iterations()) * static_cast<double>(callsPerIteration);
    state.counters["allocs/call"] = static_cast<double>(g_allocations.load() - before) / calls;
}

// All 300 shared texts per iteration.
void BM_ToStringFast_1to300(benchmark::State& state) {
    Utils_kv::toStringFast(1);  // the table is built on first use
    std::size_t before = g_allocations.load();
    for (auto _ : state) {
        for (int v = 1; v <= 300; ++v) {
            const auto text = Utils_kv::toStringFast(v);
            benchmark::DoNotOptimize(text.str().data());
        }
    }
    reportAllocations(state, before, 300);
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_ToStringFast_1to300);

// The ordinary formatting it saves (also allocation-free here: three digits
// fit the string's own buffer, but each call formats).
void BM_StdToString_1to300(benchmark::State& state) {
    std::size_t before = g_allocations.load();
    for (auto _ : state) {
        for (int v = 1; v <= 300; ++v) {
            std::string text = std::to_string(v);
            benchmark::DoNotOptimize(text.data());
        }
    }
    reportAllocations(state, before, 300);
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_StdToString_1to300);

// Values outside 1..300 take the formatting path.
void BM_ToStringFast_301to600(benchmark::State& state) {
    std::size_t before = g_allocations.load();
    for (auto _ : state) {
        for (int v = 301; v <= 600; ++v) {
            const auto text = Utils_kv::toStringFast(v);
            benchmark::DoNotOptimize(text.str().data());
        }
    }
    reportAllocations(state, before, 300);
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_ToStringFast_301to600);

// Time per character should stay flat as the text grows: one lookup each.
void BM_ToLowerStringFast(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    std::string text;
    const std::string alphabet = "The Quick Brown Fox, 42 Jumps!";
    while (text.size() < length) text += alphabet;
    text.resize(length);
    Utils_kv::InitlookUp();
    std::size_t before = g_allocations.load();
    for (auto _ : state) {
        std::string lowered = Utils_kv::ToLowerStringFast(text);
        benchmark::DoNotOptimize(lowered.data());
    }
    reportAllocations(state, before, 1);  // the result itself, once it outgrows the small buffer
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ToLowerStringFast)->RangeMultiplier(8)->Range(8, 32768)->Complexity(benchmark::oN);

}  // namespace
