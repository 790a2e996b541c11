// The backend kit: the dependency check's answers, remote configuration from
// files and from a local web server (failures, cache, expiry), analytics
// lines and deep-link delivery.

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "kits/backend/analytics.h"
#include "kits/backend/backend.h"
#include "kits/backend/dynamic_links.h"
#include "kits/backend/remote_config.h"
#include "tests/support/engine_test.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace kits::backend;
namespace fs = std::filesystem;

// Runs the backend kit against a scratch data folder, with files or a local web server as the
// remote source. A test writes a source, configures the backend, then fetches, waits for the
// worker and activates; only after activation do reads show the new values. The cache file in the
// data folder links one run to the next: it outlives a reset of process state and stands in when a
// fetch fails. Analytics lines land in the same folder, and a deep link waits in the setup until a
// frame delivers it.
class BackendTest : public testing_support::EngineTest {
protected:
    // Runs before the scratch folder member is destroyed, so no worker is still using the folder
    // when it goes.
    ~BackendTest() override { waitIdle(); }
    fs::path write(const std::string& name, const std::string& text) {
        fs::path path = dir / name;
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the path is returned. An existing file is overwritten.
        std::ofstream(path) << text;
        return path;
    }
    void configure(std::string source, double timeout = 10) {
        BackendSetup setup;
        setup.remoteSource = std::move(source);
        setup.dataDir = dir;
        setup.fetchTimeoutSeconds = timeout;
        // The key a also appears in the sources and caches below, so its value tells which layer
        // answered. The key fromDefaults exists here only.
        setup.defaults = {{"fromDefaults", "d"}, {"a", "default a"}};
        Backend::configure(setup);
    }
    /// Fetches, waits for the worker, activates; returns whether the fetch failed.
    bool fetchAndActivate(double expiry = 0) {
        // The wait must come before the completion check, as the fetch ends on a worker.
        // Activation follows even a failed fetch, since that is how the cached set comes into
        // force.
        Task<Done> task = RemoteConfig::FetchAsync(expiry);
        waitIdle();
        EXPECT_TRUE(task.IsCompleted());
        RemoteConfig::ActivateFetched();
        return task.IsFaulted();
    }
    // Declared before dir, which is initialized from it; members are built in declaration order.
    testing_support::ScratchDir scratch{"vantoro-backend"};
    const fs::path dir = scratch.path();
};

// With no forced status the check answers Available; a forced one comes back unchanged. The
// continuation must run off the main thread.
TEST_F(BackendTest, DependencyCheckAnswersOnAWorkerWithTheForcedStatus) {
    struct Case {
        std::optional<DependencyStatus> forced;
        DependencyStatus expected;
    };
    for (const Case& c : {Case{std::nullopt, DependencyStatus::Available},
                          Case{DependencyStatus::UnavailableMissingDependencies,
                               DependencyStatus::UnavailableMissingDependencies},
                          Case{DependencyStatus::UnavailableOther, DependencyStatus::UnavailableOther}}) {
        BackendSetup setup;
        setup.forcedStatus = c.forced;
        Backend::configure(setup);
        // Atomic because the continuation writes them from another thread. Both start at values
        // that fail the checks, so a continuation that never ran is caught too.
        std::atomic<bool> onMain{true};
        std::atomic<int> seen{-1};
        const auto mainId = std::this_thread::get_id();
        App::CheckAndFixDependenciesAsync().ContinueWith([&](Task<DependencyStatus> t) {
            onMain = std::this_thread::get_id() == mainId;
            seen = static_cast<int>(t.Result());
        });
        // The continuation holds this pass's locals by reference, so it has to finish before the
        // loop body ends.
        waitIdle();
        EXPECT_EQ(seen.load(), static_cast<int>(c.expected));
        EXPECT_FALSE(onMain.load());
    }
}

// Names drop the enum's Unavailable prefix, as in MissingDependencies. Parsing is exact: wrong
// case, a trailing space, the empty string and the full enum spelling are all refused.
TEST_F(BackendTest, StatusNamesRoundTripAndUnknownNamesAreRefused) {
    for (auto s : {DependencyStatus::Available, DependencyStatus::UnavailableDisabled,
                   DependencyStatus::UnavailableMissingDependencies, DependencyStatus::UnavailableUpdateRequired})
        EXPECT_EQ(parseStatus(statusName(s)), s);
    EXPECT_EQ(statusName(DependencyStatus::UnavailableMissingDependencies), "MissingDependencies");
    for (const char* bad : {"", "missingdependencies", "Available ", "UnavailableOther"})
        EXPECT_FALSE(parseStatus(bad)) << bad;
}

TEST_F(BackendTest, FetchedValuesAreReadOnlyAfterActivationAndAreCached) {
    configure(write("remote.json", R"({"a": "1_2", "b": ""})").string());
    RemoteConfig::FetchAsync(0);
    waitIdle();
    EXPECT_EQ(RemoteConfig::GetValue("a"), "default a") << "not yet activated";
    EXPECT_TRUE(RemoteConfig::ActivateFetched());
    EXPECT_EQ(RemoteConfig::GetValue("a"), "1_2");
    // An empty string that was fetched is a value like any other. A key found in no layer also
    // reads as empty, so GetValue alone cannot tell the two apart.
    EXPECT_EQ(RemoteConfig::GetValue("b"), "");
    EXPECT_EQ(RemoteConfig::GetValue("fromDefaults"), "d");
    EXPECT_EQ(RemoteConfig::GetValue("absent"), "");
    EXPECT_FALSE(RemoteConfig::ActivateFetched()) << "nothing new the second time";
    auto cache = nlohmann::json::parse(std::ifstream(dir / RemoteConfig::kCacheFileName));
    EXPECT_EQ(cache["values"]["a"], "1_2");
    // The temporary file must not stay behind next to the finished cache.
    EXPECT_FALSE(fs::exists(dir / "remote_config.json.tmp"));
}

// A good fetch comes first to fill the cache; each bad source must then fail, name its reason in
// the log, and leave both the value read and the cache file at "good".
TEST_F(BackendTest, BadSourcesFailWithAReasonAndKeepTheCachedSet) {
    configure(write("good.json", R"({"a": "good"})").string());
    ASSERT_FALSE(fetchAndActivate());
    struct Case {
        const char* content;  // nullptr: the file does not exist
        const char* reason;
    } cases[] = {
        {"{\"a\": ", "not JSON"},
        {"[\"a\", \"b\"]", "array"},
        {"\"text\"", "string"},
        {"{\"a\": 5}", "\"a\" is a number"},
        {"{\"a\": {\"b\": \"c\"}}", "\"a\" is a object"},
        {"", "not JSON"},
        {nullptr, "not a readable file"},
    };
    for (const Case& c : cases) {
        fs::path path = c.content ? write("bad.json", c.content) : dir / "missing.json";
        configure(path.string());
        // Cleared for each case, so a reason logged by the one before cannot satisfy the check.
        log.clear();
        EXPECT_TRUE(fetchAndActivate()) << path;
        EXPECT_TRUE(log.contains("Remote configuration fetch failed")) << (c.content ? c.content : "missing");
        EXPECT_TRUE(log.contains(c.reason)) << c.reason;
        EXPECT_EQ(RemoteConfig::GetValue("a"), "good") << "the cached set stands in";
        auto cache = nlohmann::json::parse(std::ifstream(dir / RemoteConfig::kCacheFileName));
        EXPECT_EQ(cache["values"]["a"], "good") << "a failure never replaces the cache";
        // Harmless in the missing-file case: removing a file that does not exist returns false and
        // does not throw.
        fs::remove(dir / "bad.json");
    }
}

// With an empty source the fetch succeeds and the cache is left alone. The file written here is
// well formed, and the default still wins over it.
TEST_F(BackendTest, NoSourceReadsTheDefaultsOnly) {
    configure("");
    write(std::string(RemoteConfig::kCacheFileName), R"({"fetchedAt": 0, "values": {"a": "cached"}})");
    EXPECT_FALSE(fetchAndActivate());
    EXPECT_EQ(RemoteConfig::GetValue("a"), "default a");
}

// A cache file is outside input: a broken one is named and passed over whole,
// and the run goes on with the defaults rather than half a set.
TEST_F(BackendTest, ABrokenCacheIsNamedAndIgnoredWhole) {
    // The first row is the control, a good cache that must be used. Each other row breaks one
    // thing, and one fault spoils the whole file: in the row where b is a number, the valid a is
    // dropped as well.
    const struct {
        const char* text;
        const char* a;  // what "a" reads after a fetch that fails
    } cases[] = {
        {R"({"fetchedAt": 0, "values": {"a": "cached"}})", "cached"},
        {"not json", "default a"},
        {R"([0, {"a": "cached"}])", "default a"},
        {R"({"values": {"a": "cached"}})", "default a"},
        {R"({"fetchedAt": "0", "values": {"a": "cached"}})", "default a"},
        {R"({"fetchedAt": true, "values": {"a": "cached"}})", "default a"},
        {R"({"fetchedAt": 0, "values": ["a", "cached"]})", "default a"},
        {R"({"fetchedAt": 0, "values": {"a": "cached", "b": 2}})", "default a"},
        {"{\"fetchedAt\": 0, \"values\": {\"a\": \"\xff\"}}", "default a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears what the previous case activated, which could otherwise answer for this one. It
        // has to come before configure, which sets up the fresh state.
        testing_support::resetProcessState();
        write(std::string(RemoteConfig::kCacheFileName), c.text);
        // The source does not exist, so the fetch fails and only the cache or the defaults are
        // left to answer.
        configure((dir / "no-such-source.json").string());
        log.clear();
        EXPECT_TRUE(fetchAndActivate());
        EXPECT_EQ(RemoteConfig::GetValue("a"), c.a);
        // The warning must appear exactly when the default was read. The string_view makes this a
        // comparison of text, not of pointers.
        EXPECT_EQ(log.contains("is unreadable; ignored"), std::string_view(c.a) != "cached");
    }
}

// The source changes between fetches. An expiry of 3600 accepts the cache written a moment ago and
// leaves the file unread, while 0 reads it again.
TEST_F(BackendTest, CacheExpiryDecidesWhetherTheSourceIsReadAgain) {
    fs::path source = write("remote.json", R"({"a": "first"})");
    configure(source.string());
    ASSERT_FALSE(fetchAndActivate());
    write("remote.json", R"({"a": "second"})");
    fetchAndActivate(3600);
    EXPECT_EQ(RemoteConfig::GetValue("a"), "first") << "a fresh cache answers";
    fetchAndActivate(0);
    EXPECT_EQ(RemoteConfig::GetValue("a"), "second") << "expiry 0 always fetches";
}

// Serves fixed replies on the loopback address from a thread of its own for as long as the object
// lives. The constructor returns only once the server is running, so a test can fetch at once.
class WebServer {
public:
    WebServer() {
        server.Get("/config", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"a": "served", "needAds": "yes"})", "application/json");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // The body comes to 4105 bytes, well past the limit of 1024 set by the test that asks
            // for it.
            res.set_content("{\"a\": \"" + std::string(4096, 'x') + "\"}", "application/json");
        });
        server.Get("/list", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("[1, 2]", "application/json");
        });
        // Bound before the thread starts, so the port is known to url() and cannot clash with one
        // in use.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
    }
    ~WebServer() {
        // Stopping makes the listening call return, which lets the join finish. A std::thread
        // destroyed while still joinable would end the process.
        server.stop();
        thread.join();
    }
    std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

TEST_F(BackendTest, FetchesOverHttpWithinLimits) {
    WebServer web;
    configure(web.url("/config"));
    ASSERT_FALSE(fetchAndActivate());
    EXPECT_EQ(RemoteConfig::GetValue("a"), "served");

    struct Case {
        const char* path;
        const char* reason;
    };
    for (const Case& c : {Case{"/big", "larger than 1024 bytes"}, Case{"/missing", "HTTP 404"},
                          Case{"/list", "array"}}) {
        // Starts from the setup in force, which keeps the data folder and with it the cached
        // "served" that each failing case must fall back to.
        BackendSetup setup = Backend::setup();
        setup.remoteSource = web.url(c.path);
        setup.fetchSizeLimit = 1024;
        Backend::configure(setup);
        log.clear();
        EXPECT_TRUE(fetchAndActivate()) << c.path;
        EXPECT_TRUE(log.contains(c.reason)) << c.path;
        EXPECT_EQ(RemoteConfig::GetValue("a"), "served") << c.path;
    }
}

// The inner scope shuts the server down after one good fetch. The reset then drops the values held
// in memory, so what is read at the end can only come from the cache file.
TEST_F(BackendTest, AnOfflineStartActivatesTheLastFetchedValues) {
    {
        WebServer web;
        configure(web.url("/config"));
        ASSERT_FALSE(fetchAndActivate());
    }
    testing_support::resetProcessState();  // a later run; nothing answers on the port now
    configure("http://127.0.0.1:1/config", 2);
    EXPECT_TRUE(fetchAndActivate());
    EXPECT_TRUE(log.contains("did not answer"));
    EXPECT_EQ(RemoteConfig::GetValue("a"), "served");
    EXPECT_EQ(RemoteConfig::GetValue("needAds"), "yes");
}

// An ftp address is not fetched but taken as a file name, so the fetch fails as for a missing file
// and the default is read.
TEST_F(BackendTest, OnlyWebAddressesAreFetchedAsUrls) {
    write("secret.json", R"({"a": "local"})");
    configure("ftp://127.0.0.1/x.json");
    EXPECT_TRUE(fetchAndActivate()) << "read as a file name, which does not exist";
    EXPECT_EQ(RemoteConfig::GetValue("a"), "default a");
}

TEST_F(BackendTest, AnalyticsEventsReachTheJournalAndTheFile) {
    configure("");
    step(3);
    Analytics::LogEvent("plain");
    // The int64 reads as the text "7" in the journal but is written to the file as the number 7.
    Analytics::LogEvent(Analytics::kEventLevelStart, Parameter{Analytics::kParameterLevel, std::int64_t{7}});
    Analytics::LogEvent("many", {Parameter{"f", 0.5}, Parameter{"s", std::string("x")}});
    // Goes to the file only, which is why the file has four lines and the journal three entries.
    Analytics::SetUserProperty("tzrtester", "Desktop");

    auto journal = Analytics::journal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[1].name, "level_start");
    EXPECT_EQ(journal[1].parameters.at(0).text(), "7");
    EXPECT_DOUBLE_EQ(journal[1].time, world().time());
    EXPECT_EQ(Analytics::userProperty("tzrtester"), "Desktop");

    std::ifstream in(dir / Analytics::kFileName);
    std::vector<nlohmann::json> lines;
    // Each line is a JSON document of its own, so they are parsed one at a time.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["name"], "plain");
    EXPECT_TRUE(lines[0]["parameters"].empty());
    EXPECT_EQ(lines[1]["parameters"]["level"], 7);
    EXPECT_DOUBLE_EQ(lines[1]["time"].get<double>(), world().time());
    EXPECT_EQ(lines[2]["parameters"]["s"], "x");
    EXPECT_EQ(lines[3]["userProperty"], "tzrtester");
}

TEST_F(BackendTest, ADeliveredLinkReachesHandlersOnTheMainThread) {
    // The link is set before a handler exists. Registration alone must not call the handler; the
    // next step does.
    BackendSetup setup;
    setup.deepLink = "https://vantoro.example/?tzrtester=1";
    Backend::configure(setup);
    std::vector<std::string> seen;
    DynamicLinks::addDynamicLinkReceived(
        [&](const void*, const DynamicLinkEventArgs& args) { seen.push_back(args.ReceivedDynamicLink.url); });
    EXPECT_TRUE(seen.empty()) << "delivered by the frame, not inside the registration";
    step();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "https://vantoro.example/?tzrtester=1");

    // After the reset no setup carries a link, so a handler registered now must stay silent.
    testing_support::resetProcessState();
    int calls = 0;
    DynamicLinks::addDynamicLinkReceived([&](const void*, const DynamicLinkEventArgs&) { ++calls; });
    step();
    EXPECT_EQ(calls, 0) << "no link, no call";
}

}  // namespace
