// Headless runs of the built game with the backend in play: the start-up
// states, remote configurations from a file and over HTTP, the offline start
// on the cached set, a failed dependency check, deep links and the analytics file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <httplib.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/app/binary_run.h"

namespace {

namespace fs = std::filesystem;
using binary_run::describe;

// Runs the built game as a separate process and judges it by its exit code, its output and the
// files it leaves behind. Most tests hand it a script whose expect lines are checked inside the
// game, then look from outside at what a script cannot see, such as the order of log lines or the
// cache file. Runs within one test share a data folder, which is how a second start finds what the
// first one stored; a test that needs a clean start deletes that folder in between. Configurations
// come from a file in the scratch folder or from a small local web server that answers with one
// fixed body.
class WebServer {
public:
    // Binds on the calling thread, so the port is known before url() can be asked for, then
    // listens on a thread of its own. Waiting until the server runs means a game started right
    // after construction finds it answering, and a stop() straight away has a running server to
    // act on.
    explicit WebServer(std::string body) : m_body(std::move(body)) {
        m_server.Get("/remote", [this](const httplib::Request&, httplib::Response& res) {
            // Counted on a server thread and read from the test's thread, hence the atomic.
            ++m_requests;
            res.set_content(m_body, "application/json");
        });
        // The system picks a free port, so tests running side by side do not compete for a fixed
        // one.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::yield();
    }
    ~WebServer() { stop(); }
    // May be called more than once: after the first join the thread is no longer joinable, so the
    // destructor returns at once when a test has already stopped the server. The join also
    // guarantees that the listening thread has ended before the members it uses are destroyed.
    void stop() {
        if (!m_thread.joinable()) return;
        m_server.stop();
        m_thread.join();
    }
    // Stays the same after stop(), because the port number is kept; a test can send the game to an
    // address where nobody listens any more.
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/remote"; }
    int requests() const { return m_requests; }

private:
    std::string m_body;
    httplib::Server m_server;
    std::thread m_thread;
    std::atomic<int> m_requests{0};
    // Written before the listening thread starts and not changed afterwards, so it needs no
    // atomic.
    int m_port = 0;
};

class LiveConfigRun : public ::testing::Test {
protected:
    binary_run::ScratchDir scratch{"vantoro-live"};
    // The same folder for every runScript() of a test. Settings, cached configuration and
    // analytics lines from one run are therefore present in the next unless the test removes them.
    fs::path dataDir() const { return scratch.path() / "data"; }
    fs::path file(const std::string& name, const std::string& text) {
        fs::path f = scratch.path() / name;
        binary_run::writeFile(f, text);
        return f;
    }
    // Overwrites script.txt on each call and puts the extra arguments after the common ones. A
    // failed expect line shows up as a non-zero exit code, which is why callers check that first.
    binary_run::Result runScript(const std::string& script, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--headless", "--script", file("script.txt", script).string(), "--data-dir",
                                         dataDir().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return binary_run::run(scratch.path(), args);
    }
    // The file holds one JSON document per line, in the order sent. A line that is not valid JSON
    // makes parse() throw, which fails the test.
    std::vector<nlohmann::json> analyticsLines() const {
        std::vector<nlohmann::json> lines;
        std::istringstream in(binary_run::readFile(dataDir() / "analytics.jsonl"));
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
};

// Where each fragment first appears; npos when it never does.
std::vector<std::size_t> positions(const std::string& out, const std::vector<std::string>& fragments) {
    // Entry i belongs to fragment i, so the caller can compare neighbours to check the order.
    std::vector<std::size_t> at;
    for (const auto& f : fragments) at.push_back(out.find(f));
    return at;
}

TEST_F(LiveConfigRun, WithoutARemoteConfigurationTheControllerGoesLiveOnNoValues) {
    // The ad manager is still off after six frames and on after the seventh, while its FBAds child
    // waits until the values have been read. The two dumps at the end print the live settings and
    // the stored keys for the checks below.
    auto r = runScript(R"(frames 6
expect active AdManager false
frames 1
expect active AdManager true
expect active AdManager/FBAds false
wait 1
expect field AdController onTimeDone true
expect active AdManager/FBAds true
expect log READ DONE
dump object AdController
dump store
)");
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    // Created, ready, fetching, fetched, live: each line once, in this order.
    const std::vector<std::string> states = {"] I Backend ready", "] E database saved..!", "] E RemoteConfig done..!",
                                             "] E Activating the fetched remote values", "] E prostarts\n",
                                             "] I READ DONE\n"};
    // The closing newline in the prostarts fragment matters: it matches only when no value follows
    // the key. With a configured date the line reads "prostartsSTARTS 01/02/2027" instead, as the
    // next test expects.
    auto at = positions(r.out, states);
    for (std::size_t i = 0; i < states.size(); ++i) {
        ASSERT_NE(at[i], std::string::npos) << states[i] << " in\n" << r.out;
        if (i) {
            EXPECT_LT(at[i - 1], at[i]) << states[i - 1] << " before " << states[i];
        }
        // Searches again from one character past the first match; finding nothing proves that the
        // line was logged once.
        EXPECT_EQ(r.out.find(states[i], at[i] + 1), std::string::npos) << states[i] << " twice";
    }
    // The "no remote values" case: three texts emptied, two flags false, house-ad addresses empty, the rest kept.
    for (const char* field : {"needFBAd = \n", "needFBBanner = \n", "LOADING_Banners = \n",
                              "needWatchForUnlockLevels = false\n", "loadObjects = false\n",
                              "LP_AdPlacement_ClickTo = \n", "RP_AdPlacement_ClickTo = \n", "canShowAds = false\n",
                              "needFBAdOnLCLFalso = false\n", "OnlineMessage = Coming Soon..!\n",
                              "ProLevelStartsDate = STARTS 22/08/1111\n", "adsSdkData = [\"U\", \"I\", \"iu\"]\n",
                              "RatingPopInLevels = []\n", "actr_rand = -1\n",
                              "FBBannerID = 480213559801742_480219763134455\n"})
        EXPECT_NE(r.out.find(std::string("static AdController.") + field), std::string::npos) << field << r.out;
    // Nothing but the first-run keys and the daily popup's first day is stored.
    std::vector<std::string> stored;
    // Each stored key is printed on a line of its own after the word store. The fragment searched
    // for is 7 characters long with its newline and space, so the key starts at p + 7 and ends
    // before the next space: "store LU100 ..." yields "LU100".
    for (std::size_t p = r.out.find("\nstore "); p != std::string::npos; p = r.out.find("\nstore ", p + 1))
        stored.push_back(r.out.substr(p + 7, r.out.find(' ', p + 7) - (p + 7)));
    // Sorting makes the comparison independent of the dump's order. The expected list is in byte
    // order, with capitals before small letters.
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{"HeatMapDate", "LU100", "heatmapstring", "myHeatMapKey", "oldDate"}))
        << r.out;
    EXPECT_FALSE(fs::exists(dataDir() / "remote_config.json")) << "nothing was fetched, so nothing is cached";
}

TEST_F(LiveConfigRun, AConfigurationFileReachesTheLiveSettings) {
    // Several keys reach fields of another name: needAds sets canShowAds, needbanner sets
    // needFBBanner, PLCL sets LP_AdPlacement_ClickTo and prostarts sets ProLevelStartsDate. The
    // "x" for loadObjects shows that this flag does not need the word "true" or "yes" to be
    // switched on.
    fs::path remote = file("remote.json", R"({"prostarts": "STARTS 01/02/2027", "needAds": "yes",
        "phcloud": "2.5", "rinlevels": "3_7", "adsSdks": "I_U", "needFBAd": "lflc_exit", "needbanner": "gl12",
        "PLCL": "https://vantoro.example/left", "FBFullID": "11_22", "loadObjects": "x"})");
    auto r = runScript(R"(wait 1
expect active AdManager/FBAds true
expect field AdController canShowAds true
expect field AdController needFBBanner gl12
expect field AdController needFBAd lflc_exit
expect field AdController LP_AdPlacement_ClickTo https://vantoro.example/left
expect field AdController FBFullID 11_22
expect field AdController loadObjects true
expect field AdController ProLevelStartsDate STARTS 01/02/2027
expect store phcloud 2.5
expect log adsSdks=I_U
expect log READ DONE
)",
                       {"--remote-config", remote.string()});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_NE(r.out.find("] E prostartsSTARTS 01/02/2027\n"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(dataDir() / "remote_config.json")) << "a good fetch is cached";
}

// The settings page's number language is the game's number format from the
// next start: "2,5" reads 2.5 for a German choice on a "C" device; a name
// that is no locale is the device's, with an error line.
TEST_F(LiveConfigRun, ThePlayersNumberLanguageReadsTheDecimalsOfTheNextStart) {
    fs::path remote = file("remote.json", R"({"phcloud": "2,5"})");
    struct Case {
        const char* chosen;
        const char* secondRun;
        const char* errorLine;
    } cases[] = {
        {"de_DE", "expect store phcloud 2.5\nexpect log READ DONE\n", nullptr},
        {"../de_DE", "expect nostore phcloud\nexpect nolog READ DONE\n",
         "] E Number language (Set_NumberLocale) \"../de_DE\" is not a locale name; decimals are read in the device's"},
    };
    // Pins the device's locale, so the result does not depend on the machine running the test and
    // a comma can only be read as a decimal point through the stored choice.
    const std::map<std::string, std::string> device = {{"LC_ALL", "C"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Otherwise the second case would start with the language and phcloud value stored by the
        // first.
        fs::remove_all(dataDir());
        auto run = [&](const std::string& script) {
            return binary_run::run(scratch.path(),
                                   {"--headless", "--script", file("script.txt", script).string(), "--data-dir",
                                    dataDir().string(), "--remote-config", remote.string()},
                                   device);
        };
        // The first run still reads numbers the device's way, so "2,5" is not accepted and phcloud
        // stays unstored. Only then does the script store the language, which the next start picks
        // up.
        auto first = run(std::string("wait 1\nexpect nostore phcloud\nstore set Set_NumberLocale string ") + c.chosen +
                         "\n");
        ASSERT_EQ(first.exitCode, 0) << describe(first);
        // Same data folder, so the choice is in force from the beginning. With de_DE the value is
        // stored as 2.5 and the walk over the values finishes; with the refused name the device's
        // format applies, "2,5" fails again and READ DONE is not reached.
        auto second = run(std::string("wait 1\n") + c.secondRun);
        ASSERT_EQ(second.exitCode, 0) << describe(second);
        // An accepted name must not produce any line about the number language, not even a
        // harmless one.
        if (c.errorLine) EXPECT_NE(second.out.find(c.errorLine), std::string::npos) << second.out;
        else EXPECT_EQ(second.out.find("Number language"), std::string::npos) << second.out;
    }
}

TEST_F(LiveConfigRun, ATrailingUnderscoreInTheRatingLevelsStopsTheWalkBeforeTheAdObject) {
    // Split at the underscores, "3_7_" gives "3", "7" and an empty last piece, and the empty piece
    // is not a whole number. The banner value sits in the same file to show that it is not applied
    // once the walk has stopped.
    fs::path remote = file("remote.json", R"({"rinlevels": "3_7_", "needFBAd": "exit", "needbanner": "gl12"})");
    // onTimeDone still turns true, so the controller itself goes on; only the reading of values
    // ends early. The second wait shows that the ad object stays off and is not merely late.
    auto r = runScript(R"(wait 1
expect field AdController onTimeDone true
expect active AdManager/FBAds false
expect nolog READ DONE
expect log "rinlevels" = "3_7_"
expect field AdController needFBBanner yes
wait 1
expect active AdManager/FBAds false
)",
                       {"--remote-config", remote.string()});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_NE(r.out.find("] E Remote value \"rinlevels\" = \"3_7_\": \"\" is not a whole number"), std::string::npos)
        << r.out;
}

TEST_F(LiveConfigRun, AFailedDependencyCheckNamesItsStatusAndNeverFetches) {
    // A configuration that would switch ads on if it were read, so canShowAds staying false is
    // evidence that it was not.
    fs::path remote = file("remote.json", R"({"needAds": "yes"})");
    // The three level calls are made while the backend is unavailable: each must be answered with
    // a log line instead of an event. The call is named fireLFail but its line says fireLFailed.
    auto r = runScript(R"(wait 1
call AdController fireLStarted
call AdController fireLCompleted
call AdController fireLFail
wait 1
expect log MissingDependencies
expect log fire not inited fireLStarted
expect log fire not inited fireLCompleted
expect log fire not inited fireLFailed
expect nolog database saved..!
expect nolog RemoteConfig done..!
expect field AdController onTimeDone false
expect field AdController canShowAds false
expect active AdManager/FBAds false
)",
                       {"--remote-config", remote.string(), "--backend", "unavailable:MissingDependencies"});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_NE(r.out.find("] E Could not resolve all backend dependencies: MissingDependencies"), std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(dataDir() / "remote_config.json")) << "never fetched";
    EXPECT_FALSE(fs::exists(dataDir() / "analytics.jsonl")) << "no event sent";
}

TEST_F(LiveConfigRun, TheGameFetchesItsConfigurationOverHttp) {
    WebServer web(R"({"needAds": "yes", "needbanner": "ls2", "actr": "served"})");
    auto r = runScript(R"(wait 1
expect field AdController canShowAds true
expect field AdController needFBBanner ls2
expect field AdController actr served
expect active AdManager/FBAds true
)",
                       {"--remote-config", web.url()});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    // One start makes exactly one request, with no retry or second fetch.
    EXPECT_EQ(web.requests(), 1);
    EXPECT_EQ(r.out.find("fetch failed"), std::string::npos) << r.out;
}

TEST_F(LiveConfigRun, AnOfflineStartActivatesTheLastFetchedValues) {
    WebServer web(R"({"needAds": "yes", "actr": "cached"})");
    // Both runs use the same address, so the only difference between them is whether the server
    // answers.
    const std::string url = web.url();
    auto online = runScript("wait 1\nexpect field AdController actr cached\n", {"--remote-config", url});
    ASSERT_EQ(online.exitCode, 0) << describe(online);
    // From here on the port is closed, and the second start has only the cache file written by the
    // first to draw on.
    web.stop();

    auto offline = runScript(R"(wait 1
expect log Remote configuration fetch failed
expect log did not answer
expect log the last fetched values stand in
expect field AdController actr cached
expect field AdController canShowAds true
expect log READ DONE
expect active AdManager/FBAds true
)",
                             {"--remote-config", url});
    ASSERT_EQ(offline.exitCode, 0) << describe(offline);
    // The script checks the message in pieces; this ties the failure to the address that was
    // asked.
    EXPECT_NE(offline.out.find(url + " did not answer"), std::string::npos) << offline.out;
}

TEST_F(LiveConfigRun, ATesterLinkIsStoredAndSetsTheUserProperty) {
    // The link carries tzrtester=1, but the stored value is 1000. The whole link is also kept in
    // myDynamicLink.
    auto r = runScript(R"(wait 1
expect store tzrtester 1000
expect field AdController myDynamicLink https://vantoro.example/invite?tzrtester=1
expect log Received dynamic link https://vantoro.example/invite?tzrtester=1
)",
                       {"--deep-link", "https://vantoro.example/invite?tzrtester=1"});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    auto lines = analyticsLines();
    // The user property is the only record, since the script fires no level event.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["userProperty"], "tzrtester");
    EXPECT_EQ(lines[0]["value"], "Desktop") << "the device model";

    // Any other link is only logged.
    fs::remove_all(dataDir());
    // The data folder has just been deleted, so neither the stored key nor the analytics file can
    // be left over from the tester link.
    auto plain = runScript("wait 1\nexpect log Received dynamic link https://vantoro.example/news\nexpect nostore tzrtester\n",
                           {"--deep-link", "https://vantoro.example/news"});
    ASSERT_EQ(plain.exitCode, 0) << describe(plain);
    EXPECT_FALSE(fs::exists(dataDir() / "analytics.jsonl")) << "no user property set";
}

// Files the game appends to are opened without blocking: a FIFO (or a
// folder) in the analytics file's place is an error line, not a game that
// hangs at its first event. The same holds for the write trace.
TEST_F(LiveConfigRun, AnAnalyticsFileThatIsNoRegularFileIsAnErrorLineNotAHang) {
    // The game normally makes this folder itself, but the FIFO has to be in place before it
    // starts.
    fs::create_directories(dataDir());
    // Opening a FIFO for writing blocks until somebody reads from it, and nobody does here, so a
    // plain open would never return.
    ASSERT_EQ(::mkfifo((dataDir() / "analytics.jsonl").c_str(), 0644), 0);
    // The event is still raised inside the game and visible to the script; only its way into the
    // file is closed, and the run ends normally.
    auto r = runScript("wait 1\ncall AdController fireLStarted\nexpect event level_start level=0\n");
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_NE(r.out.find("] E Cannot append to " + (dataDir() / "analytics.jsonl").string() + ": \"" +
                         (dataDir() / "analytics.jsonl").string() + "\" is not a regular file"),
              std::string::npos)
        << r.out;

    const fs::path fifo = scratch.path() / "trace.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Uses another data folder, because the first one still has a FIFO in the analytics file's
    // place and would mix its error with this one.
    auto traced = binary_run::run(scratch.path(), {"--headless", "--frames", "1", "--data-dir",
                                                   (scratch.path() / "other").string(), "--trace-writes", fifo.string()});
    // Stricter than the analytics case: a write trace that cannot be opened ends the program with
    // exit code 1, and the reason goes to the error stream.
    EXPECT_EQ(traced.exitCode, 1) << describe(traced);
    EXPECT_NE(traced.err.find("is not a regular file"), std::string::npos) << traced.err;
}

TEST_F(LiveConfigRun, LevelEventsAreAppendedToTheAnalyticsFileWithTheLevel) {
    // The names do not match one to one: fireLCompleted sends level_up and fireLFail sends
    // level_end.
    auto r = runScript(R"(wait 1
call AdController fireLStarted
call AdController fireLCompleted
call AdController fireLFail
expect event level_start level=0
expect event level_up level=0
expect event level_end level=0
)");
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    auto lines = analyticsLines();
    ASSERT_EQ(lines.size(), 3u);
    const char* names[] = {"level_start", "level_up", "level_end"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(lines[i]["name"], names[i]);
        EXPECT_EQ(lines[i]["parameters"], nlohmann::json({{"level", 0}}));
        ASSERT_TRUE(lines[i]["time"].is_number());
        // The script waits one second before its first call, so no event can carry an earlier
        // time.
        EXPECT_GE(lines[i]["time"].get<double>(), 1.0) << "game time when sent";
    }
}

}  // namespace

namespace {

TEST_F(LiveConfigRun, FirstRunKeysAreWrittenOnceAndKeptOnALaterDate) {
    // The stored date is built from month and day, so 5 January gives M1D5.
    auto first = runScript("wait 1\nexpect store HeatMapDate M1D5\nexpect store heatmapstring *\n",
                           {"--now", "2027-01-05T09:00:00"});
    ASSERT_EQ(first.exitCode, 0) << describe(first);
    // Same data folder, months later: a key written again on this start would read M8D22 instead
    // of M1D5.
    auto later = runScript(R"(wait 1
expect store HeatMapDate M1D5
expect store myHeatMapKey vantoro-desktop-0001
expect store heatmapstring *
)",
                           {"--now", "2027-08-22T09:00:00"});
    ASSERT_EQ(later.exitCode, 0) << describe(later);
}

}  // namespace

namespace {

// Every other press asks for the exit video while "exit" stands in needFBAd.
TEST_F(LiveConfigRun, TheBackKeyTogglesTheExitPageOnlyWhenTheVideoSettingNamesIt) {
    fs::path remote = file("remote.json", R"({"needFBAd": "exit", "needbanner": "exit2"})");
    // Three presses open, close and open the page again, so the third shows that closing it does
    // not use the key up.
    auto r = runScript(R"(wait 1
expect field AdController needFBAd exit
key escape
expect field AdController onExitPage true
key escape
expect field AdController onExitPage false
key escape
expect field AdController onExitPage true
)",
                       {"--remote-config", remote.string()});
    ASSERT_EQ(r.exitCode, 0) << describe(r);

    // The banner setting names an exit value too, but without "exit" in needFBAd the key must
    // leave the page closed.
    fs::path bannerOnly = file("banner_only.json", R"({"needbanner": "exit2"})");
    // Removes the configuration cached by the first run along with its settings, so only the
    // banner value is in play.
    fs::remove_all(dataDir());
    auto none = runScript("wait 1\nkey escape\nexpect field AdController onExitPage false\n",
                          {"--remote-config", bannerOnly.string()});
    ASSERT_EQ(none.exitCode, 0) << describe(none);
}

TEST_F(LiveConfigRun, AnUnknownBackendStatusIsAUsageErrorListingTheNames) {
    // Needs neither script nor data folder, since the arguments are refused before a game is
    // started.
    auto r = binary_run::run(scratch.path(), {"--headless", "--backend", "unavailable:Offline"});
    // Usage errors end with 2, apart from the 1 given for a trace file that cannot be opened.
    EXPECT_EQ(r.exitCode, 2) << describe(r);
    EXPECT_NE(r.err.find("Disabled, Invalid, MissingDependencies, Permission, Updating, UpdateRequired, Other"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "") << "nothing ran";
}

}  // namespace
