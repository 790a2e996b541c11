// A whole run with ads: the walk brings the ad object up, the menu asks for its
// banner and video, a locked level is unlocked by a rewarded video, and the
// completed page asks for its own — as the live settings say.

#include <gtest/gtest.h>

#include <string>

#include "tests/app/binary_run.h"

namespace {

class AdsRun : public ::testing::Test {
protected:
    binary_run::ScratchDir scratch{"vantoro-ads"};
};

TEST_F(AdsRun, MenuVideoUnlockAndCompletedPageAsTheLiveSettingsSay) {
    auto config = scratch.path() / "remote.json";
    binary_run::writeFile(config, R"({"needAds": "yes", "needFBAd": "menu lflc", "needbanner": "ls lflc",)"
                                  R"( "firstLAlsoAd": "yes", "needAdOnLCLF": "yes"})");
    auto script = scratch.path() / "script.txt";
    binary_run::writeFile(script,
                          "wait 1\n"
                          "expect active AdManager/FBAds true\n"
                          "expect log READ DONE\n"
                          "wait 4\n"  // the menu hides the overlay 4 s after it was enabled, then asks
                          "expect log Showing network B normal video on LCLF\n"
                          "expect banner 2 bottom\n"
                          "tap Canvas/MenuPage/Levels/Strip 3/WatchVideo\n"
                          "expect store LU3 100\n"
                          "expect store breaklevelchain 100\n"
                          "expect event showAnyVideoR\n"
                          "ads close\n"
                          "tap Canvas/MenuPage/Levels/Strip 0/Play\n"
                          "autoplay on\n"
                          "wait until active Canvas/GameOverPage true max 40\n"
                          "expect text Canvas/GameOverPage/Title Level Completed\n"
                          "expect event showAnyVideoLFLC0\n"
                          "expect event showAnyVideoLFLC\n"
                          "expect nostore LU1\n");  // the video unlock broke the chain
    auto r = binary_run::run(scratch.path(), {"--headless", "--remote-config", config.string(), "--script",
                                              script.string(), "--data-dir", (scratch.path() / "data").string()});
    EXPECT_EQ(r.exitCode, 0) << binary_run::describe(r);
}

}  // namespace
