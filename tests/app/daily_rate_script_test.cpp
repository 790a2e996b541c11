// The daily unlocks over three days of the local clock and the rate dialog from
// a star to the store link, through the game binary with scripts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/binary_run.h"

namespace {

namespace fs = std::filesystem;

class DailyAndRateRun : public ::testing::Test {
protected:
    binary_run::ScratchDir scratch{"vantoro-daily"};
    binary_run::Result runScript(const std::string& script, std::vector<std::string> extra = {}) {
        fs::path file = scratch.path() / "script.txt";
        binary_run::writeFile(file, script);
        std::vector<std::string> args = {"--headless", "--script", file.string(), "--data-dir",
                                         (scratch.path() / "data").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return binary_run::run(scratch.path(), args);
    }
};

// Reloading the main scene makes a new popup, which checks the day as it is created.
constexpr const char* kReload = "call MenuPage mainmenuInPausePage\nwait 1\n";

TEST_F(DailyAndRateRun, ThreeDaysOfTheClockUnlockThreeDailyLevels) {
    const std::string script = std::string("wait 1\n") +
                               "expect scene Vantoro_scene\n"
                               "expect store LU100 100\n"
                               "expect log Day 1 Mission Unlocked..!\n"
                               "clock +20\n" + kReload +
                               "expect nostore LU101\n"  // not a day yet
                               "clock +10\n" + kReload +
                               "expect store LU101 100\n"
                               "expect log Day 2 Mission Unlocked..!\n"
                               "clock +24\n" + kReload +
                               "expect store LU102 100\n"
                               "clock +240\n" + kReload +  // ten days away still opens one level
                               "expect store LU103 100\n"
                               "expect nostore LU104\n";
    auto r = runScript(script, {"--now", "2026-03-01T12:00:00"});
    EXPECT_EQ(r.exitCode, 0) << binary_run::describe(r);
}

TEST_F(DailyAndRateRun, FourStarsGoToTheStorePageAndTheRatingIsKept) {
    auto r = runScript("wait 1\n"
                       "expect scene Vantoro_scene\n"
                       "tap Canvas/MenuPage/RateUs\n"
                       "wait 0.5\n"
                       "expect active Canvas/RatePage/PopUp true\n"
                       "call RatePage StarClick 4\n"
                       "expect nostore IsRated\n"
                       "tap Canvas/RatePage/PopUp/RateBtn\n"
                       "expect log Opened URL market://details?id=com.vantoro.game\n"
                       "expect store IsRated true\n"
                       "expect event 4Stars\n");
    EXPECT_EQ(r.exitCode, 0) << binary_run::describe(r);
}

// The completed page of a rating level opens the dialog until the game is rated;
// other levels, a failed mission and a rated game leave it closed.
TEST_F(DailyAndRateRun, TheCompletedPageOfARatingLevelOpensTheDialog) {
    struct Case {
        const char* why;
        const char* ratingLevels;
        const char* before;
        const char* outcome;
        bool opens;
    };
    const Case cases[] = {
        {"a rating level, completed", "0_7", "", "key L\n", true},
        {"not a rating level", "3_7", "", "key L\n", false},
        {"a failed mission", "0", "", "key F\n", false},
        {"already rated", "0", "store set IsRated string true\n", "key L\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fs::path config = scratch.path() / "remote.json";
        binary_run::writeFile(config, std::string("{\"rinlevels\": \"") + c.ratingLevels + "\"}");
        fs::remove_all(scratch.path() / "data");
        auto r = runScript(std::string("wait 1\n") + c.before +
                               "tap \"Canvas/MenuPage/Levels/Strip 0/Play\"\n" + c.outcome +
                               "wait 0.5\n"
                               "expect active Canvas/GameOverPage true\n"
                               "expect active Canvas/RatePage/PopUp " + (c.opens ? "true" : "false") + "\n",
                           {"--remote-config", config.string()});
        EXPECT_EQ(r.exitCode, 0) << binary_run::describe(r);
    }
}

}  // namespace
