// The bot clears levels of the real main scene headless, through the player's
// own inputs (the powers too), and the mission's outcome is kept as in play.

#include <gtest/gtest.h>

#include <string>

#include "tests/app/binary_run.h"

namespace {

namespace fs = std::filesystem;

// The bot plays whole levels in a child process, and the tests read the outcome from the log, from
// scripted expectations on the pages and the store, or from a second run. Runs in one test share a
// data folder inside the scratch folder, which is how saved progress can be checked from a new
// process. Time limits are upper bounds with room to spare, since the moment a level ends depends
// on the fight.
class AutoplayRun : public ::testing::Test {
protected:
    binary_run::ScratchDir scratch{"vantoro-autoplay"};
    std::string dataDir() const { return (scratch.path() / "data").string(); }
    binary_run::Result run(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", dataDir()});
        return binary_run::run(scratch.path(), args);
    }
    fs::path script(const std::string& text) {
        fs::path f = scratch.path() / "script.txt";
        binary_run::writeFile(f, text);
        return f;
    }
};

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int count(const std::string& text, const std::string& fragment) {
    int n = 0;
    for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

TEST_F(AutoplayRun, WithNoScriptTheBotPlaysLevelZeroToItsEndAndTheProgressIsKept) {
    // No script can say when the level ends here; it ends at about 18 s.
    auto played = run({"--headless", "--autoplay", "--seconds", "60"});
    ASSERT_EQ(played.exitCode, 0) << binary_run::describe(played);
    EXPECT_EQ(count(played.out, "new level play-----------------0"), 1) << played.out;
    EXPECT_EQ(count(played.out, "deathhhhhhhhh"), 12) << "every enemy of the scene, each once";
    EXPECT_EQ(count(played.out, "player dead"), 0);
    // A new process can know these values only from the data folder, so this proves they were
    // saved and not just held in memory.
    auto later = run({"--headless", "--script",
                      script("wait 1\nexpect store TotalCoins 5000\nexpect store LC0 100\nexpect store LU1 100\n")
                          .string()});
    EXPECT_EQ(later.exitCode, 0) << binary_run::describe(later);
}

TEST_F(AutoplayRun, TheCompletedPageOpensAfterTheLastDefeatWithTheCount) {
    // The wait ends as soon as the page is active and gives up after 90 s. The texts are read
    // after that, once the page is showing the result.
    auto r = run({"--headless", "--script",
                  script("wait 1\n"
                         "autoplay on\n"
                         "call MissionStrip:0 PlayButtonClick\n"
                         "wait until active Canvas/GameOverPage true max 90\n"
                         "expect text Canvas/GameOverPage/Title Level Completed\n"
                         "expect text Canvas/GameOverPage/Rewards 5000\n"
                         "expect text Canvas/GameOverPage/KilledCount 12\n"
                         "expect store TotalCoins 5000\n"
                         "expect field M_GameManager enemiesCount 12\n")
                      .string()});
    EXPECT_EQ(r.exitCode, 0) << binary_run::describe(r);
}

TEST_F(AutoplayRun, TheBotUsesEveryPowerOnItsCoolDownAndStillClearsTheLevel) {
    // Winning level 0 leaves LU1 at 100; here LU25 is given the same value by hand before strip 25
    // is clicked, so the levels between need not be played.
    auto r = run({"--headless", "--script",
                  script("store set LU25 int 100\n"
                         "wait 1\n"
                         "autoplay on\n"
                         "call MissionStrip:25 PlayButtonClick\n"
                         "wait until active Canvas/GameOverPage true max 150\n"
                         "expect text Canvas/GameOverPage/Title Level Completed\n"
                         "expect field M_GameManager enemiesCount 12\n")
                      .string()});
    ASSERT_EQ(r.exitCode, 0) << binary_run::describe(r);
    EXPECT_EQ(count(r.out, "new level play-----------------25"), 1);
    // The line break in the searched text pins the end of the power's name, so a longer name with
    // the same start would not count.
    for (const char* power : {"Snow storm", "Fire storm", "Spikes", "Hurricane", "Blast"})
        EXPECT_GE(count(r.out, std::string("Power used: ") + power + "\n"), 1) << power << "\n" << r.out;
    EXPECT_EQ(count(r.out, "player dead"), 0);
}

}  // namespace
