// An analytics_queue.db as it may be found in the data folder: opened, read
// whole, appended to, a batch taken out and delivered, reopened. A file it
// cannot read is moved aside; nothing may crash, a batch is whole JSON lines,
// and an acknowledged event is there after a reopen.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kits/backend/event_queue.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

int fuzzAnalyticsQueue(const std::uint8_t* data, std::size_t size) {
    using kits::backend::EventQueue;
    static const fuzz::ScratchDir scratch("analytics-queue");
    const std::filesystem::path dir = scratch.path() / "data";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / EventQueue::kFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error, id;
    {
        auto queue = EventQueue::open(dir, {}, error);
        if (!queue) {  // the folder is fine, so only the file can be at fault: moved aside, never a stop
            std::fprintf(stderr, "analytics queue refused: %s\n", error.c_str());
            __builtin_trap();
        }
        kits::backend::QueueBatch batch = queue->peek(500);
        std::size_t lines = 0;
        for (char c : batch.lines) lines += c == '\n';
        if (lines != batch.size()) __builtin_trap();  // a batch is one JSON line an event
        queue->remove(batch);
        if (!queue->append({"level_start", 1, 0, R"({"level":1})", "{}"}, &id)) __builtin_trap();
    }
    const auto aside = dir / "analytics_queue.db.unreadable-1";
    if (std::filesystem::exists(aside)) {
        std::ifstream in(aside, std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (kept != std::string_view(reinterpret_cast<const char*>(data), size)) __builtin_trap();
    }
    auto again = EventQueue::open(dir, {}, error);
    if (!again) __builtin_trap();
    const std::string lines = again->peek(10).lines;
    if (lines.find("\"id\":\"" + id + "\"") == std::string::npos) __builtin_trap();  // an acknowledged event was lost
    return 0;
}

}  // namespace

VANTORO_FUZZ_TARGET(analytics_queue, fuzzAnalyticsQueue)
