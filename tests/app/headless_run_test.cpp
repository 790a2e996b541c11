// Black-box runs of the built executable: exit code, stdout and stderr, with a
// fresh data folder per test.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/store/data_folder_lock.h"
#include "tests/app/binary_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/content_to_come.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;  ///< negative: killed by that signal
    std::string out, err;
};

using binary_run::readFile;
using binary_run::writeFile;

// Error lines other than the menu's wait line and lines about content still to come.
int unexpectedErrorLines(const std::string& text) {
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (auto at = line.find("] E "); at != std::string::npos)
            n += !testing_support::isExpectedMainSceneLine(std::string_view(line).substr(at + 4));
    return n;
}

int countLines(const std::string& text, const std::string& fragment) {
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

// Every file of a folder with its bytes, to show a run left it alone.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] = readFile(entry.path());
    return files;
}

class HeadlessRun : public ::testing::Test {
protected:
    fs::path dir() const { return m_dir; }
    fs::path dataDir() const { return m_dir / "data"; }

    fs::path script(const std::string& name, const std::string& text) {
        fs::path file = m_dir / name;
        writeFile(file, text);
        return file;
    }

    RunResult run(std::vector<std::string> args) {
        args.insert(args.begin(), "--headless");
        binary_run::Result r = binary_run::run(m_dir, args);
        RunResult result;
        result.exitCode = r.exitCode;
        result.out = std::move(r.out);
        result.err = std::move(r.err);
        return result;
    }

    RunResult runScript(const fs::path& file, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--script", file.string(), "--data-dir", dataDir().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args);
    }

private:
    testing_support::ScratchDir m_scratch{"vantoro-run"};
    const fs::path m_dir = m_scratch.path();
};

std::string describe(const RunResult& r) {
    return "exit " + std::to_string(r.exitCode) + "\n--- stdout\n" + r.out + "--- stderr\n" + r.err;
}

TEST_F(HeadlessRun, StartUpShowsTheLoadingScreenOverTheMainScene) {
    // At 60 fps frame n ends at n/60 s. The loading screen starts on frame 1
    // and wakes the ad manager 0.1 s later, on frame 7.
    auto file = script("start_up.txt", R"(# start-up
wait 0.05
expect active AdManager false
frames 3
expect active AdManager false
frames 1
expect active AdManager true
expect active FBAds false
expect scene Loading_scene
frames 2
expect scene Loading_scene
wait 0.1
expect scene Vantoro_scene
expect active MenuPage true
expect active LoadingCanvas true
expect active LoadingCanvas/LoadingBar true
expect active AdManager true

call LoadingCanvas hideLoading
expect active LoadingCanvas false
call LoadingCanvas hideLoading
expect active LoadingCanvas false
call Loading_kv showLoading
expect active LoadingCanvas true
call Loading_kv hideLoading
expect active LoadingCanvas false
# found although inactive: the overlay can be brought back by its own object
call LoadingCanvas showLoading
expect active LoadingCanvas true
expect nolog errorLoading
expect nolog already..!

call LoadingCanvas noSuchOperation
call Loading_kv noSuchOperation
frames 1
expect scene Vantoro_scene
)");
    RunResult r = runScript(file);
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(r.err, "");
    // Unknown operations are error lines on stdout, and the only ones besides the
    // service controller's four start-up diagnostics, the menu's wait line and
    // the banner manager's lines for the overlay's hides (the first reloads both slots).
    EXPECT_EQ(countLines(r.out, "] E call LoadingCanvas noSuchOperation"), 1) << r.out;
    EXPECT_EQ(countLines(r.out, "] E call Loading_kv noSuchOperation"), 1) << r.out;
    EXPECT_EQ(countLines(r.out, "] E database saved..!"), 1) << r.out;
    EXPECT_EQ(countLines(r.out, "] E waitmore for Menu"), 1) << r.out;
    EXPECT_EQ(countLines(r.out, "] E hideAllBanners True,True"), 1) << r.out;
    EXPECT_EQ(countLines(r.out, "] E hideAll "), 2) << r.out;
    EXPECT_EQ(unexpectedErrorLines(r.out), 9) << r.out;
}

TEST_F(HeadlessRun, FrameRateSetsWhichFrameWakesTheAdManager) {
    // 20 fps: the screen starts at 0.05 s, so 0.1 s later is the end of frame 3
    // (at 60 fps it would still be asleep then).
    auto file = script("fps.txt", R"(frames 2
expect active AdManager false
frames 1
expect active AdManager true
)");
    RunResult r = runScript(file, {"--fps", "20", "--platform", "android", "--now", "2026-03-01T08:00:00", "--seed", "5"});
    EXPECT_EQ(r.exitCode, 0) << describe(r);
}

TEST_F(HeadlessRun, StoredValuesSurviveLaterRunsGoodOrBad) {
    RunResult first = runScript(script("store.txt", R"(store set count int 42
store set volume float 0.75
store set player string hello world
)"));
    ASSERT_EQ(first.exitCode, 0) << describe(first);
    const auto stored = snapshot(dataDir());
    ASSERT_TRUE(stored.count("settings.db"));

    // Parsed whole before anything runs: the good lines before the bad one
    // must not reach the store either.
    RunResult malformed = runScript(script("malformed.txt", R"(store set count int 7
store set other int 1
wait forever
)"));
    EXPECT_EQ(malformed.exitCode, 2) << describe(malformed);
    EXPECT_NE(malformed.err.find("line 3: 'forever' is not a number of seconds"), std::string::npos) << malformed.err;
    EXPECT_EQ(malformed.out, "");
    EXPECT_EQ(snapshot(dataDir()), stored);

    RunResult usage = run({"--data-dir", dataDir().string(), "--now", "yesterday"});
    EXPECT_EQ(usage.exitCode, 2) << describe(usage);
    EXPECT_NE(usage.err.find("--now"), std::string::npos) << usage.err;
    EXPECT_EQ(snapshot(dataDir()), stored);

    RunResult readBack = runScript(script("read_back.txt", R"(# read back what the first run stored
expect store count 42
expect store volume 0.75
expect store player hello world
expect nostore other
dump store
expect store count 41
expect scene never_reached
)"));
    EXPECT_EQ(readBack.exitCode, 1) << describe(readBack);
    EXPECT_NE(readBack.err.find("line 7: expect store count 41: found int 42"), std::string::npos) << readBack.err;
    EXPECT_EQ(countLines(readBack.err, "line "), 1) << "only the first failure is reported: " << readBack.err;
    // What ran before the failure is on stdout.
    EXPECT_NE(readBack.out.find("store count int 42"), std::string::npos) << readBack.out;
    EXPECT_NE(readBack.out.find("store player string hello world"), std::string::npos) << readBack.out;
}

TEST_F(HeadlessRun, UnreadableSettingsFileIsMovedAsideAndTheRunStarts) {
    fs::create_directories(dataDir());
    const std::string garbage = "this is not a settings store\n" + std::string(4096, 'x');
    writeFile(dataDir() / "settings.db", garbage);

    RunResult r = runScript(script("fresh.txt", R"(expect nostore count
store set count int 1
)"));
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    const std::string marker = "moved it to ";
    auto at = r.out.find(marker);
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_NE(r.out.rfind("] E ", at), std::string::npos) << "an error line: " << r.out;
    std::string rest = r.out.substr(at + marker.size());
    fs::path movedTo = rest.substr(0, rest.find(' '));
    EXPECT_EQ(movedTo.parent_path(), dataDir()) << r.out;
    EXPECT_EQ(readFile(movedTo), garbage) << movedTo;

    // The fresh store is a real one, and the moved file stays as it was.
    RunResult again = runScript(script("again.txt", "expect store count 1\n"));
    EXPECT_EQ(again.exitCode, 0) << describe(again);
    EXPECT_EQ(countLines(again.out, "] E "), 0) << again.out;
    EXPECT_EQ(readFile(movedTo), garbage);
}

TEST_F(HeadlessRun, UnusableDataFolderStopsBeforeAnythingRuns) {
    fs::path plain = dir() / "plain";
    writeFile(plain, "a regular file\n");
    fs::path underFile = plain / "data";

    RunResult r = run({"--script", script("any.txt", "store set count int 1\n").string(), "--data-dir", underFile.string()});
    EXPECT_EQ(r.exitCode, 1) << describe(r);
    EXPECT_NE(r.err.find("cannot use data folder " + underFile.string()), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile(plain), "a regular file\n");
}

// Two games on one folder would each write back their own coin total; the
// second says so and stops before it reads or writes anything there.
TEST_F(HeadlessRun, ASecondGameOnTheSameDataFolderStopsBeforeTouchingIt) {
    std::string error;
    auto firstGame = engine::DataFolderLock::acquire(dataDir(), error);  // as a running game holds it
    ASSERT_NE(firstGame, nullptr) << error;
    const auto before = snapshot(dataDir());

    RunResult r = runScript(script("win.txt", "store set TotalCoins int 10000\n"));
    EXPECT_EQ(r.exitCode, 1) << describe(r);
    EXPECT_NE(r.err.find("another game is using the data folder " + dataDir().string()), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(snapshot(dataDir()), before) << "no settings.db, no cache, no analytics";

    firstGame.reset();
    RunResult after = runScript(script("after.txt", "store set TotalCoins int 10000\nexpect store TotalCoins 10000\n"));
    EXPECT_EQ(after.exitCode, 0) << describe(after);
}

// A newcomer's slips: a call argument of the wrong type is a malformed script
// (exit 2, not 0 with an error line); a data folder whose path SQLite cannot
// open says the path is too long; with HOME unset the settings go to the
// account's home, not ./.vantoro.
TEST_F(HeadlessRun, NewcomerSlipsGetTheirRealReason) {
    RunResult typed = runScript(script("stars.txt", "wait 2\ncall RatePage StarClick abc\n"));
    EXPECT_EQ(typed.exitCode, 2) << describe(typed);
    EXPECT_NE(typed.err.find("line 2: call RatePage StarClick: RatePage.StarClick"), std::string::npos) << typed.err;

    const fs::path deep = dir() / std::string(200, 'd') / std::string(200, 'e') / std::string(200, 'f');
    RunResult tooLong = run({"--frames", "1", "--data-dir", deep.string()});
    EXPECT_EQ(tooLong.exitCode, 1) << describe(tooLong);
    EXPECT_NE(tooLong.err.find("its path is too long for the settings store"), std::string::npos) << tooLong.err;
    EXPECT_FALSE(fs::exists(deep)) << "nothing made";

    // HOME unset: the password database's home, not a folder in the current one.
    std::optional<std::string> home, xdg;
    if (const char* h = std::getenv("HOME")) home = h;
    if (const char* x = std::getenv("XDG_DATA_HOME")) xdg = x;
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    const std::string chosen = app::defaultDataDir();
    if (home) ::setenv("HOME", home->c_str(), 1);
    if (xdg) ::setenv("XDG_DATA_HOME", xdg->c_str(), 1);
    EXPECT_TRUE(chosen.starts_with("/") && chosen.ends_with("/.local/share/vantoro")) << chosen;
}

// On the desktop a toast is an error line; on Android it goes to the phone's
// UI thread and is shown there, in the order asked.
TEST_F(HeadlessRun, ToastsAreErrorLinesOffAndroidAndShownInOrderOnIt) {
    fs::path toasts = script("toasts.txt", R"(call kvtools ShowToast Video Not Ready..!
call kvtools ShowToast second
frames 1
)");
    RunResult desktop = runScript(toasts, {"--platform", "other"});
    EXPECT_EQ(desktop.exitCode, 0) << describe(desktop);
    EXPECT_NE(desktop.out.find("] E Toast=Video Not Ready..!\n"), std::string::npos) << desktop.out;
    EXPECT_NE(desktop.out.find("] E Toast=second\n"), std::string::npos) << desktop.out;

    RunResult android = runScript(toasts, {"--platform", "android"});
    EXPECT_EQ(android.exitCode, 0) << describe(android);
    EXPECT_EQ(countLines(android.out, "Toast="), 0) << android.out;
    auto first = android.out.find("Android toast: Video Not Ready..!");
    auto second = android.out.find("Android toast: second");
    ASSERT_NE(first, std::string::npos) << android.out;
    ASSERT_NE(second, std::string::npos) << android.out;
    EXPECT_LT(first, second);
}

// A settings file that opens but takes no write would lose every setting of
// the run: like an unusable folder, it stops the run before anything runs.
TEST_F(HeadlessRun, SettingsFileThatTakesNoWriteStopsTheRunAtStart) {
    RunResult first = runScript(script("store.txt", "store set count int 1\n"));
    ASSERT_EQ(first.exitCode, 0) << describe(first);
    fs::create_directory(dataDir() / "settings.db-shm");

    RunResult r = runScript(script("again.txt", "store set count int 2\n"));
    EXPECT_EQ(r.exitCode, 1) << describe(r);
    EXPECT_NE(r.err.find("cannot open settings store " + (dataDir() / "settings.db").string()), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(HeadlessRun, ClockMovedPastTheCalendarStopsAtItsEnd) {
    RunResult r = runScript(script("clock.txt", "clock +80000000\nclock +80000000\nframes 2\nclock -24\n"),
                            {"--now", "2026-01-01T00:00:00"});
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(countLines(r.out, "] E local clock: moving 80000000"), 2) << r.out;
    EXPECT_EQ(countLines(r.out, "it stops at 9999-12-31T23:59:59"), 2) << r.out;
}

TEST_F(HeadlessRun, ScriptSavedWithAByteOrderMarkRuns) {
    RunResult r = runScript(script("bom.txt", "\xEF\xBB\xBFstore set count int 3\nexpect store count 3\n"));
    EXPECT_EQ(r.exitCode, 0) << describe(r);
}

// The README's first script, exactly as the README gives it.
TEST_F(HeadlessRun, TheReadmeExamplePasses) {
    const std::string readme = readFile(fs::path(VANTORO_SOURCE_DIR) / "README.md");
    const std::string open = "<<'EOF'\n";
    auto from = readme.find(open);
    ASSERT_NE(from, std::string::npos) << "the README has a script example";
    from += open.size();
    auto to = readme.find("\n    EOF\n", from);
    ASSERT_NE(to, std::string::npos);
    std::string example;
    std::istringstream in(readme.substr(from, to - from + 1));
    for (std::string line; std::getline(in, line);) example += (line.rfind("    ", 0) == 0 ? line.substr(4) : line) + "\n";
    ASSERT_NE(example.find("expect"), std::string::npos) << example;
    RunResult r = runScript(script("first.txt", example));
    EXPECT_EQ(r.exitCode, 0) << example << describe(r);
}

}  // namespace
