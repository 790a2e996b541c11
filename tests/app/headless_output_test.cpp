// What the headless runner writes and when: in-process, so a test can see each
// flush of the output stream.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "tests/support/engine_test.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Keeps what the stream held at each flush: what a reader of a pipe (or of
// the file left by a killed run) has seen by then.
class FlushLog : public std::stringbuf {
public:
    std::vector<std::string> flushed;

protected:
    int sync() override {
        flushed.push_back(str());
        return 0;
    }
};

class HeadlessOutput : public ::testing::Test {
protected:
    HeadlessOutput() {
        testing_support::resetProcessState();
    }
    ~HeadlessOutput() override { testing_support::resetProcessState(); }
    testing_support::ScratchDir m_scratch{"vantoro-output"};
    const fs::path m_dir = m_scratch.path();
};

// A plain run (no script) shows the log lines as they are written, each one
// flushed on its own, and ends with its summary line.
TEST_F(HeadlessOutput, APlainRunPrintsEachLogLineAsItComesThenItsSummary) {
    const fs::path data = m_dir / "data";
    fs::create_directories(data);
    std::ofstream(data / "settings.db") << "not a settings store, so the run logs an error line";

    app::Options options;
    options.headless = true;
    options.frames = 3;
    options.dataDir = data.string();
    options.now = engine::DateTime::parse("2026-01-01T00:00:00");
    FlushLog buffer;
    std::ostream out(&buffer);
    std::ostringstream err;
    ASSERT_EQ(app::runHeadless(options, out, err), app::kExitOk) << err.str();

    const std::string text = buffer.str();
    const std::regex logLine(R"(\[ *[0-9]+\.[0-9]{3}\] [IE] .*)");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 2u) << text;
    EXPECT_TRUE(std::regex_match(lines[0], logLine)) << lines[0];
    EXPECT_NE(lines[0].find("is unreadable"), std::string::npos) << lines[0];
    EXPECT_EQ(lines.back(), "vantoro: ran 3 frames, 0.050 s of game time, in scene Loading_scene");

    // Each log line was out before anything after it was written.
    std::size_t end = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        ASSERT_TRUE(std::regex_match(lines[i], logLine)) << "only log lines before the summary: " << lines[i];
        end += lines[i].size() + 1;
        bool seen = false;
        for (const auto& f : buffer.flushed) seen = seen || f.size() == end;
        EXPECT_TRUE(seen) << "no flush right after '" << lines[i] << "'";
    }
    ASSERT_FALSE(buffer.flushed.empty());
    EXPECT_EQ(buffer.flushed.back(), text) << "the summary is flushed too";
}

// Lines written while the game closes (the ad holders' farewells) keep the
// game clock where it stopped, not 0.000 after the last frame's time.
TEST_F(HeadlessOutput, ShutdownLinesCarryTheLastGameTime) {
    app::Options options;
    options.headless = true;
    options.frames = 60;
    options.dataDir = (m_dir / "data").string();
    std::ostringstream out, err;
    ASSERT_EQ(app::runHeadless(options, out, err), app::kExitOk) << err.str();
    const std::string text = out.str();
    const auto summary = text.find("vantoro: ran 60 frames, 1.000 s of game time");
    ASSERT_NE(summary, std::string::npos) << text;
    std::istringstream after(text.substr(summary));
    std::string line;
    std::getline(after, line);  // the summary itself
    int closing = 0;
    for (; std::getline(after, line); ++closing) EXPECT_TRUE(line.starts_with("[   1.000] ")) << line;
    EXPECT_GT(closing, 0) << "the ad holders say goodbye as the world closes:\n" << text;
}

}  // namespace
