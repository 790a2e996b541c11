// The remote configuration fetched from servers that misbehave: time-outs and
// the size limit hold, every failure is a reason in the log, and the cached
// set of the last good fetch is neither damaged nor lost.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "kits/backend/backend.h"
#include "kits/backend/remote_config.h"
#include "tests/support/engine_test.h"
#include "tests/support/hostile_server.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace kits::backend;
namespace fs = std::filesystem;

class HostileServerTest : public testing_support::EngineTest {
protected:
    ~HostileServerTest() override { waitIdle(); }
    void configure(const std::string& source) {
        BackendSetup setup;
        setup.remoteSource = source;
        setup.dataDir = dir;
        setup.fetchTimeoutSeconds = 0.3;  // short, so a server that stalls costs the test little
        setup.fetchSizeLimit = 16 * 1024;
        Backend::configure(setup);
    }
    /// Fetches and activates; returns whether the fetch failed.
    bool fetchAndActivate() {
        Task<Done> task = RemoteConfig::FetchAsync(0);
        waitIdle();
        EXPECT_TRUE(task.IsCompleted());
        RemoteConfig::ActivateFetched();
        return task.IsFaulted();
    }
    std::string cacheBytes() const {
        std::ifstream in(dir / RemoteConfig::kCacheFileName, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    testing_support::ScratchDir scratch{"vantoro-hostile"};
    const fs::path dir = scratch.path();
    testing_support::HostileServer server;
};

TEST_F(HostileServerTest, EveryMisbehaviourFailsInTimeWithAReasonAndKeepsTheCache) {
    configure(server.url("/good"));
    ASSERT_FALSE(fetchAndActivate());
    const std::string cached = cacheBytes();
    ASSERT_NE(cached.find("served"), std::string::npos);

    struct Case {
        const char* path;
        const char* reason;
    } cases[] = {
        {"/slow", "did not answer"},          // trickles past the time-out
        {"/never", "did not answer"},
        {"/huge", "larger than 16384 bytes"},  // announced
        {"/endless", "larger than 16384 bytes"},
        {"/garbage", "not JSON"},
        {"/html", "not JSON"},
        {"/redirect", "did not answer"},      // too many redirects
        {"/error", "HTTP 500"},
    };
    for (const Case& c : cases) {
        configure(server.url(c.path));
        log.clear();
        EXPECT_TRUE(fetchAndActivate()) << c.path;  // a stall past the time-out would hang here
        EXPECT_TRUE(log.contains("Remote configuration fetch failed")) << c.path;
        EXPECT_TRUE(log.contains(c.reason)) << c.path << " wanted " << c.reason;
        EXPECT_EQ(RemoteConfig::GetValue("a"), "served") << c.path << ": the cached set stands in";
        EXPECT_EQ(cacheBytes(), cached) << c.path << ": a failed fetch never touches the cache";
        EXPECT_FALSE(fs::exists(dir / "remote_config.json.tmp")) << c.path;
    }
}

TEST_F(HostileServerTest, ASlowAnswerWithinTheTimeOutIsTaken) {
    BackendSetup setup;
    setup.remoteSource = server.url("/slow");
    setup.dataDir = dir;
    setup.fetchTimeoutSeconds = 5;
    Backend::configure(setup);
    ASSERT_FALSE(fetchAndActivate());
    EXPECT_EQ(RemoteConfig::GetValue("a"), "slow");
}

}  // namespace
