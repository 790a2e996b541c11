// What the reliability tools read from a headless run: the trace of settings
// writes (kill trials) and the engine's counts over time (the soak). Neither
// reaches the log.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/app/binary_run.h"

namespace {

using binary_run::describe;
using binary_run::run;
using binary_run::ScratchDir;

// Three scripted writes, one of each stored type, go through a child process. The trace is then
// read back as one JSON object a line, and a committed line must follow the begin line it belongs
// to.
TEST(RunProbes, EverySettingsWriteIsTracedOnceBegunAndOnceCommitted) {
    ScratchDir scratch("vantoro-trace");
    const auto script = scratch.path() / "writes.txt";
    binary_run::writeFile(script,
                          "wait 0.5\n"
                          "store set trial int -7\n"
                          "store set ratio float 0.1\n"
                          "store set note string a \"quoted\" \\ text\n");
    const auto trace = scratch.path() / "writes.jsonl";
    auto r = run(scratch.path(), {"--headless", "--script", script.string(), "--data-dir",
                                  (scratch.path() / "data").string(), "--trace-writes", trace.string()});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(r.out.find("\"stage\""), std::string::npos) << "the trace stays out of the log";

    // A committed line is matched to its begin line by run and sequence number, so run 1, seq 3
    // becomes "1:3". Key, type and value are then taken from the begin line.
    std::map<std::string, nlohmann::json> begun;  // "run:seq" -> its begin line
    std::map<std::string, nlohmann::json> committed;
    std::istringstream lines(binary_run::readFile(trace));
    for (std::string line; std::getline(lines, line);) {
        auto j = nlohmann::json::parse(line);
        std::string id = std::to_string(j.at("run").get<long long>()) + ":" + std::to_string(j.at("seq").get<long long>());
        if (j.at("stage") == "begin") {
            ASSERT_FALSE(begun.count(id)) << line;
            begun[id] = j;
        } else {
            ASSERT_EQ(j.at("stage"), "committed") << line;
            ASSERT_TRUE(begun.count(id)) << "committed before it began: " << line;
            // Indexed by settings key, not by id: a key committed twice would fill one entry here
            // but two in begun, and the size check below would fail.
            committed[begun[id].at("key").get<std::string>()] = begun[id];
        }
    }
    EXPECT_EQ(begun.size(), committed.size()) << "a clean run commits what it begins (each key written once here)";
    ASSERT_TRUE(committed.count("trial") && committed.count("ratio") && committed.count("note")) << r.out;
    EXPECT_EQ(committed["trial"].at("type"), "int");
    EXPECT_EQ(committed["trial"].at("value"), -7);
    EXPECT_EQ(committed["ratio"].at("type"), "float");
    // An int is traced as a JSON number, but a float as a string of nine significant digits,
    // enough to tell any two floats apart: 0.1 held as a float is about 0.1000000015.
    EXPECT_EQ(committed["ratio"].at("value"), "0.100000001") << "the float's exact value";
    EXPECT_EQ(committed["note"].at("value"), "a \"quoted\" \\ text");
    EXPECT_TRUE(committed.count("HeatMapDate")) << "the game's own writes too";
}

TEST(RunProbes, StatsAreSampledOnFrameTimeWithEveryCount) {
    ScratchDir scratch("vantoro-stats");
    auto r = run(scratch.path(), {"--headless", "--seconds", "3", "--stats-every", "1"});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    std::vector<std::string> samples;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("stats ")) samples.push_back(line);
    // Three seconds sampled once a second give samples at 1, 2 and 3. This has to be an assertion
    // because the lines below index the vector.
    ASSERT_EQ(samples.size(), 3u) << r.out;
    EXPECT_TRUE(samples[0].starts_with("stats time=1.000 rss_kb=")) << samples[0];
    EXPECT_TRUE(samples[2].starts_with("stats time=3.000 ")) << samples[2];
    // The leading space and the equals sign make the search match a whole field name, not the tail
    // of a longer one.
    for (const char* field : {" objects=", " components=", " timers=", " handles="})
        EXPECT_NE(samples[1].find(field), std::string::npos) << field;
    EXPECT_EQ(samples[1].find("rss_kb=0 "), std::string::npos) << "the resident set is read";
}

TEST(RunProbes, AnUnwritableTraceFileStopsTheRunAtOnce) {
    ScratchDir scratch("vantoro-trace-bad");
    // Nothing here creates the folder, so the file cannot be opened; the run must end with code 1
    // and a reason on stderr instead of playing on without a trace.
    auto r = run(scratch.path(), {"--headless", "--frames", "1", "--trace-writes",
                                  (scratch.path() / "no-such-folder" / "t.jsonl").string()});
    EXPECT_EQ(r.exitCode, 1) << describe(r);
    EXPECT_NE(r.err.find("cannot open the write trace"), std::string::npos) << r.err;
}

}  // namespace
