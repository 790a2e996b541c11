// `expect drawn` and `expect screen` on the real game: the hero is in the main
// camera's view where it projects him, a soldier off to the side is not drawn;
// failures say what was found; malformed lines are exit 2.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/binary_run.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class ScenarioView : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_dir / "data");
    }
    binary_run::Result play(const std::string& body) {
        fs::path file = m_dir / "script.txt";
        binary_run::writeFile(file, "wait 1\ntap Canvas/DailyMissionsPopup/Panel/CloseButton\n"
                                    "tap Canvas/MenuPage/Levels/Strip 0/Play\nwait 2.5\n" + body);
        return binary_run::run(m_dir, {"--headless", "--script", file.string(), "--data-dir", (m_dir / "data").string()});
    }
    testing_support::ScratchDir m_scratch{"vantoro-view"};
    const fs::path m_dir = m_scratch.path();
};

TEST_F(ScenarioView, TheHeroIsDrawnMidScreenAndASoldierOffToTheSideIsNot) {
    // Level 0: the hero at the central crossing looking up the street, the camera over his left
    // shoulder (so he stands right of the centre); soldier 0 waits ahead, soldier 5 off to his right.
    auto r = play("expect drawn FullPlayer on\n"
                  "expect drawn \"Enemies/EnemyAI 0\" on\n"
                  "expect drawn \"Enemies/EnemyAI 5\" off\n"
                  "expect screen FullPlayer/Hips/Spine/Chest/Head 749 418 12\n"
                  "expect screen FullPlayer 746 623 12\n"
                  "screen 640 360\n"
                  "frames 1\n"
                  "expect screen FullPlayer/Hips/Spine/Chest/Head 749 418 12\n");
    EXPECT_EQ(r.exitCode, 0) << binary_run::describe(r);
}

TEST_F(ScenarioView, FailuresSayWhatTheCameraShows) {
    struct Case {
        const char* line;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {"expect drawn FullPlayer off\n", 1, "line 5: expect drawn FullPlayer off: "},
        {"expect drawn \"Enemies/EnemyAI 5\" on\n", 1, "renderers is in view"},
        {"expect drawn Nobody on\n", 1, "expect drawn Nobody on: no object or class of that name"},
        {"expect drawn GameManager on\n", 1, "it has no live renderer"},
        {"expect screen FullPlayer/Hips/Spine/Chest/Head 100 100 5\n", 1, "Head is at 749.4"},
        {"expect drawn FullPlayer maybe\n", 2, "expected 'expect drawn TARGET on|off'"},
        {"expect screen FullPlayer 1 2\n", 2, "expected 'expect screen TARGET X Y TOL'"},
        {"expect screen FullPlayer 1 2 -3\n", 2, "is not a tolerance"},
    };
    for (const Case& c : cases) {
        auto r = play(c.line);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.line << binary_run::describe(r);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.line << binary_run::describe(r);
    }
}

}  // namespace
