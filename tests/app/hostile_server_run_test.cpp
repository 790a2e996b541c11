// The game against a remote-configuration server that misbehaves: it starts,
// reaches the menu and reads the last good values; its stored settings and the
// cached configuration come through whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/game.h"
#include "engine/core/log.h"
#include "kits/backend/remote_config.h"
#include "tests/support/engine_test.h"
#include "tests/support/hostile_server.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Plays the game once against a path that serves good values, then once for each misbehaving path,
// and compares every later outcome with the first. play() runs a whole game on one shared data
// folder and copies the active scene, one remote value and the stored keys into the fixture, so
// the test can judge them after the game is gone. The good run has to come first, because it
// leaves the cache and settings that the later runs start from.
class HostileServerRun : public ::testing::Test {
protected:
    HostileServerRun() { testing_support::resetProcessState(); }
    ~HostileServerRun() override { testing_support::resetProcessState(); }
    /// One run of the game against `path` for `seconds` of game time.
    void play(const std::string& path, double seconds) {
        // Each run stands for a fresh start of the program: only the data folder carries over from
        // the run before.
        testing_support::resetProcessState();
        app::GameSetup setup;
        setup.dataDir = dir.string();
        setup.backend.remoteSource = server.url(path);
        setup.backend.fetchTimeoutSeconds = 0.3;
        setup.backend.fetchSizeLimit = 16 * 1024;
        app::Game game(setup);
        ASSERT_TRUE(game.ok()) << game.error();
        // Three seconds make 3 * 60 = 180 frames.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) game.frame();
        scene = game.world().scenes().activeSceneName();
        remoteA = kits::backend::RemoteConfig::GetValue("a");
        stored.clear();
        for (const auto& e : game.store().entries()) stored.push_back(e.key);
    }
    std::string file(const char* name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Absent: the run makes its data folder itself.
    testing_support::ScratchDir scratch{"vantoro-hostile-run", false};
    // Must stay declared after scratch, since members are initialised in declaration order and
    // this one reads it.
    const fs::path dir = scratch.path();
    testing_support::HostileServer server;
    std::string scene, remoteA;
    std::vector<std::string> stored;
};

TEST_F(HostileServerRun, TheGameCarriesOnWithTheLastGoodValuesWhateverTheServerDoes) {
    engine::LogCapture log;
    play("/good", 3);
    ASSERT_EQ(scene, "Vantoro_scene");
    ASSERT_EQ(remoteA, "served");
    const std::string cache = file("remote_config.json");
    // A copy, because play() empties and refills stored on the next run.
    const std::vector<std::string> keys = stored;
    for (const char* path : {"/never", "/huge", "/garbage", "/redirect", "/error"}) {
        // Without this, a failure line logged for an earlier path would satisfy the checks for
        // this one.
        log.clear();
        play(path, 3);
        EXPECT_EQ(scene, "Vantoro_scene") << path;
        EXPECT_TRUE(log.contains("Remote configuration fetch failed")) << path;
        EXPECT_TRUE(log.contains("READ DONE")) << path << ": the cached set was walked";
        EXPECT_EQ(remoteA, "served") << path;
        EXPECT_EQ(file("remote_config.json"), cache) << path;
        EXPECT_EQ(stored, keys) << path << ": the settings come through whole";
        EXPECT_FALSE(fs::exists(dir / "settings.db.unreadable-1")) << path;
    }
}

}  // namespace
