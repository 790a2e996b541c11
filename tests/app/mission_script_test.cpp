// Missions from the level list, through the built executable: the menu from a
// fresh store, playing level 0, pause and resume, the main-menu button, the
// developer keys and the next button. The runs read the real content from a
// folder, with a small city of known spawn points (far from each other, so no
// enemy meets the hero) and stand-ins for the effect templates; the hero, enemy
// and display templates are the real ones when the content has them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/binary_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/content_to_come.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using binary_run::readFile;
using binary_run::writeFile;

// Hero spawn point L and enemy spawn point i of level L in the fixture city.
std::string heroSpawn(int level) { return std::to_string(1000 + level) + " 0 1000"; }

json object(const std::string& name, std::vector<double> position = {}, json children = json::array()) {
    json o = {{"name", name}};
    if (!position.empty()) o["position"] = position;
    if (!children.empty()) o["children"] = children;
    return o;
}

// A city holding every spawn point the scene names, and nothing else.
json fixtureCity(const json& scene) {
    std::map<int, int> enemiesOfLevel;
    int heroPoints = 0;
    for (const auto& root : scene["objects"])
        if (root.value("name", "") == "GameManager")
            for (const auto& c : root["components"])
                if (c["class"] == "M_GameManager") {
                    heroPoints = static_cast<int>(c["fields"]["PlayerSpawnPoints"].size());
                    const auto& lists = c["fields"]["_EnemySpawnPoints"];
                    for (std::size_t l = 0; l < lists.size(); ++l)
                        enemiesOfLevel[static_cast<int>(l)] = static_cast<int>(lists[l]["SpwanPoint"].size());
                }
    json heroes = json::array(), points = json::array();
    for (int l = 0; l < heroPoints; ++l) heroes.push_back(object(std::to_string(l), {1000.0 + l, 0, 1000}));
    points.push_back(object("Hero", {}, heroes));
    for (auto [level, count] : enemiesOfLevel) {
        json list = json::array();
        for (int i = 0; i < count; ++i) list.push_back(object("E" + std::to_string(i), {-1000.0 - i, 0, -1000.0 - level}));
        points.push_back(object("L" + std::to_string(level), {}, list));
    }
    return object("City", {}, json::array({object("Ground"), object("SpawnPoints", {}, points)}));
}

class MissionScript : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_dir / "data");
        fs::copy(fs::path(VANTORO_SOURCE_DIR) / "content" / "data", content(), fs::copy_options::recursive);
        json scene = json::parse(readFile(content() / "vantoro_scene.json"));
        auto templateFile = [&](const char* name, json root, bool always) {
            fs::path file = content() / "templates" / (std::string(name) + ".json");
            if (always || !fs::exists(file)) writeFile(file, json{{"name", name}, {"objects", {root}}}.dump());
        };
        templateFile("city", fixtureCity(scene), true);
        templateFile("snow_storm", object("SnowStorm"), true);
        templateFile("effect_ring", object("EffectRing"), true);
        auto standIn = [&](const char* name, json root) { templateFile(name, root, false); };
        standIn("hero", object("FullPlayer", {}, json::array({object("PlayerFrontPosition", {0, 1, 2}),
                                                              object("ShooterPoint", {0, 1.5, 8}),
                                                              object("RingPosition", {0, 0.1, 0})})));
        standIn("enemy", {{"name", "EnemyAI"}, {"tag", "Enemy"}, {"children", json::array({object("Body")})}});
        standIn("hud", {{"name", "HUD"}, {"ui", true}});
    }
    fs::path content() const { return m_dir / "content"; }

    struct Run {
        int exitCode = -1;
        std::string out, err;
    };

    /// Runs the script from a fresh store (unless `keepStore`), after the main scene is up.
    Run play(const std::string& body, const std::vector<std::string>& extra = {}) {
        fs::path file = m_dir / "script.txt";
        writeFile(file, "wait 0.5\nexpect scene Vantoro_scene\n" + body);
        std::vector<std::string> args = {"--headless", "--script", file.string(), "--data-dir",
                                         (m_dir / "data").string(), "--content", content().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        binary_run::Result result = binary_run::run(m_dir, args);
        return {result.exitCode, std::move(result.out), std::move(result.err)};
    }

    /// Error lines other than the service controller's start-up diagnostics, the
    /// menu's wait lines, the banner manager's hide lines, toasts (which are error lines off Android) and lines about
    /// assets the content does not hold yet.
    static int unexpectedErrorLines(const std::string& out) {
        static const std::set<std::string> byDesign = {"database saved..!", "RemoteConfig done..!",
                                                       "Activating the fetched remote values", "prostarts",
                                                       "waitmore for Menu", "don't wait for Menu",
                                                       "hideAllBanners True,True", "hideAll ",
                                                       "in Editor show video."};
        int n = 0;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (auto at = line.find("] E "); at != std::string::npos) {
                std::string text = line.substr(at + 4);
                n += !byDesign.count(text) && !text.starts_with("Toast=") &&
                     !testing_support::isContentStillToComeLine(text);
            }
        return n;
    }

    static std::string describe(const Run& r) { return "exit " + std::to_string(r.exitCode) + "\n" + r.err + r.out; }

private:
    testing_support::ScratchDir m_scratch{"vantoro-mission"};
    const fs::path m_dir = m_scratch.path();
};

std::string strip(int i, const std::string& child) {
    return "Canvas/MenuPage/Levels/Strip " + std::to_string(i) + "/" + child;
}

TEST_F(MissionScript, AFreshStoreUnlocksTheFirstStripAndTheFirstDailyOneLockedOnesOfferTheirVideo) {
    std::string body = "expect active " + strip(0, "WatchVideo") + " false\n";
    // The daily popup, created with the scene, has unlocked the first daily level (100).
    for (int i = 1; i < 150; ++i) body += "expect active " + strip(i, "WatchVideo") + (i == 100 ? " false\n" : " true\n");
    body += "expect field MissionStrip:149 myInd 149\n"
            "expect field \"Canvas/MenuPage/Levels/Strip 0\" alpha 1\n";
    // A locked strip pressed starts nothing and shows its video button again half a second later.
    body += "call MissionStrip:5 PlayButtonClick\n"
            "expect log Mission Playclick=5\n"
            "expect nolog new level play\n"
            "wait 0.6\n"
            "expect active " + strip(5, "WatchVideo") + " true\n"
            // Off a phone a video request is answered at once ("in Editor show video."): the level unlocks.
            "tap " + strip(3, "WatchVideo") + "\n"
            "expect log watch video button click\n"
            "expect store LU3 100\n"
            "expect store breaklevelchain 100\n"
            "expect active " + strip(3, "WatchVideo") + " false\n";
    Run r = play(body);
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(unexpectedErrorLines(r.out), 0) << r.out;
}

TEST_F(MissionScript, TheListScrollsToALaterStripWhoseVideoUnlocksItAndOpensThereAfterAReload) {
    // The window shows five whole strips (450 units: its 490 trimmed to whole rows) of the 13,500-unit
    // list; strip 20 hangs 1,800 units down it.
    const std::string offset = "expect field Canvas/MenuPage/Levels ScrollRect.verticalOffset ";
    Run r = play(offset + "0\n"
                 "scroll Canvas/MenuPage/Levels 1800\n" +
                 offset + "1800\n"
                 "tap " + strip(20, "WatchVideo") + "\n"
                 "expect store LU20 100\n"
                 "expect active " + strip(20, "WatchVideo") + " false\n"
                 // Through anything inside the list; either end stops it.
                 "scroll \"" + strip(7, "Title") + "\" 100000\n" +
                 offset + "13050\n"
                 "scroll " + strip(7, "Title") + " -100000\n" +
                 offset + "0\n"
                 // Back from a mission, the menu opens with the furthest unlocked level in the window's middle:
                 // strip 20's middle is 1,845 units down, the window's 225.
                 "call MenuPage mainmenuInPausePage\n"
                 "wait 0.5\n" +
                 offset + "1620\n");
    EXPECT_EQ(r.exitCode, 0) << describe(r);

    struct Case {
        const char* line;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"scroll Canvas/MenuPage/Heading 90\n", 1, "scroll Canvas/MenuPage/Heading: no active scroll view on it or above it"},
        {"scroll Canvas/Nowhere 90\n", 1, "scroll Canvas/Nowhere: no active object of that name"},
        {"scroll Canvas/MenuPage/Levels far\n", 2, "'far' is not a distance"},
        {"scroll 90\n", 2, "expected 'scroll NAME DY'"},
        {"scroll Canvas/MenuPage/Levels inf\n", 2, "'inf' is not a distance"},
    };
    for (const Case& c : cases) {
        Run bad = play(c.line);
        EXPECT_EQ(bad.exitCode, c.exitCode) << c.line << describe(bad);
        EXPECT_NE(bad.err.find(c.message), std::string::npos) << c.line << describe(bad);
    }
}

TEST_F(MissionScript, OnAPhoneWithNoVideoReadyTheStripStaysLockedWithAToast) {
    Run r = play("tap " + strip(3, "WatchVideo") + "\n"
                 "frames 2\n"  // the phone shows the toast from its UI thread
                 "expect log Android toast: Video Not Ready..!\n"
                 "expect nostore LU3\n"
                 "expect nostore breaklevelchain\n"
                 "expect active " + strip(3, "WatchVideo") + " true\n",
                 {"--platform", "android"});
    EXPECT_EQ(r.exitCode, 0) << describe(r);
}

TEST_F(MissionScript, PlayingLevelZeroPlacesTheHeroShowsTheControlsAndHidesTheOverlayTwoSecondsLater) {
    Run r = play("wait 5\n"  // the menu has hidden the overlay by now
                 "expect active LoadingCanvas false\n"
                 "tap " + strip(0, "Play") + "\n"
                 "expect log Mission Playclick=0\n"
                 "expect log new level play-----------------0\n"
                 "expect near FullPlayer " + heroSpawn(0) + " 0.01\n"
                 "expect active Canvas/FadeImage true\n"
                 "expect active Canvas/TrainingPage false\n"
                 "expect active Canvas/EquipmentWindow true\n"
                 "expect active FullPlayer/ShooterPoint true\n"
                 "expect active LoadingCanvas true\n"
                 "wait 1.9\n"
                 "expect active LoadingCanvas true\n"
                 "wait 0.2\n"
                 "expect active LoadingCanvas false\n");
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(unexpectedErrorLines(r.out), 0) << r.out;
}

TEST_F(MissionScript, PauseHoldsTheOverlayAndTimeResumeThawsMainMenuReloadsAtTimeScaleOne) {
    Run r = play("wait 5\n"
                 "tap " + strip(0, "Play") + "\n"
                 "tap Canvas/HUD/Pause\n"
                 "expect timescale 0\n"
                 "expect active Canvas/PausePage true\n"
                 "expect active Canvas/EquipmentWindow false\n"
                 "expect active FullPlayer/ShooterPoint false\n"
                 "wait 5\n"
                 "expect active LoadingCanvas true\n"
                 "tap Canvas/PausePage/Resume\n"
                 "expect timescale 1\n"
                 "expect active Canvas/PausePage false\n"
                 "expect active Canvas/EquipmentWindow true\n"
                 "expect active FullPlayer/ShooterPoint true\n"
                 "wait 1.9\n"
                 "expect active LoadingCanvas true\n"
                 "wait 0.2\n"
                 "expect active LoadingCanvas false\n"
                 "tap Canvas/HUD/Pause\n"
                 "tap Canvas/PausePage/MainMenu\n"
                 "expect timescale 1\n"
                 "wait 0.5\n"
                 "expect scene Vantoro_scene\n"
                 "expect timescale 1\n"
                 "expect active Canvas/TrainingPage true\n"
                 "expect active Canvas/PausePage false\n"
                 "expect active Canvas/EquipmentWindow false\n");
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(unexpectedErrorLines(r.out), 0) << r.out;
}

// Escape is the back key: it pauses a running mission and resumes it from the pause page; under
// the loading overlay and on the game-over page it leaves the mission as it is.
TEST_F(MissionScript, EscapePausesTheMissionAndResumesItAndLeavesOtherPagesAlone) {
    Run r = play("wait 5\n"
                 "tap Canvas/DailyMissionsPopup/Panel/CloseButton\n"
                 "tap " + strip(0, "Play") + "\n"
                 "key escape\n"
                 "expect timescale 1\n"
                 "expect active Canvas/PausePage false\n"
                 "wait 2.1\n"
                 "expect active LoadingCanvas false\n"
                 "key escape\n"
                 "expect timescale 0\n"
                 "expect active Canvas/PausePage true\n"
                 "expect active Canvas/EquipmentWindow false\n"
                 "wait 1\n"
                 "key escape\n"
                 "expect timescale 1\n"
                 "expect active Canvas/PausePage false\n"
                 "expect active Canvas/EquipmentWindow true\n"
                 "key escape\n"
                 "expect timescale 0\n"
                 "key escape\n"
                 "expect timescale 1\n"
                 "key F\n"
                 "expect active Canvas/GameOverPage true\n"
                 "key escape\n"
                 "expect timescale 1\n"
                 "expect active Canvas/PausePage false\n"
                 "expect active Canvas/GameOverPage true\n");
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(unexpectedErrorLines(r.out), 0) << r.out;
}

TEST_F(MissionScript, HoldingLForThreeFramesPaysThreeTimesAndNextUnlocksTheSecondStrip) {
    Run r = play("tap " + strip(0, "Play") + "\n"
                 "expect field M_GameManager enemiesCount 0\n"
                 "hold L 0.05\n"
                 "expect store TotalCoins 15000\n"
                 "expect store LC0 100\n"
                 "expect store LU1 100\n"
                 "expect active Canvas/GameOverPage true\n"
                 "expect text Canvas/GameOverPage/Title Level Completed\n"
                 "expect text Canvas/GameOverPage/Rewards 5000\n"
                 "expect active Canvas/EquipmentWindow false\n"
                 "tap Canvas/GameOverPage/Next\n"
                 "wait 0.5\n"
                 "expect scene Vantoro_scene\n"
                 "expect active Canvas/GameOverPage false\n"
                 "expect active " + strip(1, "WatchVideo") + " false\n"
                 "expect field \"Canvas/MenuPage/Levels/Strip 1\" alpha 1\n"
                 "expect active " + strip(2, "WatchVideo") + " true\n"
                 "tap " + strip(1, "Play") + "\n"
                 "expect log new level play-----------------1\n"
                 "expect near FullPlayer " + heroSpawn(1) + " 0.01\n");
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(unexpectedErrorLines(r.out), 0) << r.out;
}

// Start, completion and failure send the level events with the level being
// played, which the service controller takes from the mission manager.
TEST_F(MissionScript, TheLevelEventsCarryTheLevelBeingPlayed) {
    Run r = play("tap " + strip(0, "Play") + "\n"
                 "expect event level_start level=0\n"
                 "key L\n"
                 "expect event level_up level=0\n"
                 "tap Canvas/GameOverPage/Next\n"
                 "wait 0.5\n"
                 "tap " + strip(1, "Play") + "\n"
                 "expect field AdController CurrentSelectedLevel 1\n"
                 "expect event level_start level=1\n"
                 "key F\n"
                 "expect event level_end level=1\n");
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(unexpectedErrorLines(r.out), 0) << r.out;
}

TEST_F(MissionScript, FailingByTheDeveloperKeyShowsZeroAndStoresNoProgress) {
    Run r = play("tap " + strip(0, "Play") + "\n"
                 "key F\n"
                 "expect active Canvas/GameOverPage true\n"
                 "expect text Canvas/GameOverPage/Title Level Failed\n"
                 "expect text Canvas/GameOverPage/Rewards 0\n"
                 "expect nostore TotalCoins\n"
                 "expect nostore LC0\n"
                 "expect nostore LU1\n");
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(unexpectedErrorLines(r.out), 0) << r.out;
}

TEST_F(MissionScript, TheSnowStormButtonMakesTheRingThenTheStorm) {
    Run r = play("tap " + strip(0, "Play") + "\n"
                 "tap Canvas/HUD/Storm\n"
                 "wait 0.55\n"
                 "expect count name:EffectRing 1\n"
                 "expect count name:SnowStorm 0\n"
                 "wait 0.1\n"
                 "expect count name:SnowStorm 1\n"
                 "call M_GameManager SpecialEffect_snowStorm\n"
                 "wait 0.7\n"
                 "expect count name:EffectRing 2\n"
                 "expect count name:SnowStorm 2\n");
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(unexpectedErrorLines(r.out), 0) << r.out;
}

}  // namespace
