// The settings page through the built executable: changed from the level list,
// kept across a restart, opened over the pause page and closed by the back key
// back to it.

#include <gtest/gtest.h>

#include <string>

#include "tests/app/binary_run.h"

namespace {

// Googletest builds a new fixture for each test, so the scratch folder is shared by the runs
// inside one test and not between tests.
class SettingsScript : public ::testing::Test {
protected:
    binary_run::ScratchDir scratch{"vantoro-settings"};
    // Both calls in a test pass the same data folder, so the second process starts from the store
    // the first one left. The script file is simply overwritten by the next call.
    binary_run::Result play(const std::string& body) {
        const auto file = scratch.path() / "settings.txt";
        // Each run first waits and closes the daily missions popup, so the body can begin on the
        // menu page.
        binary_run::writeFile(file, "wait 5\ntap Canvas/DailyMissionsPopup/Panel/CloseButton\n" + body);
        return binary_run::run(scratch.path(), {"--headless", "--script", file.string(), "--data-dir",
                                                (scratch.path() / "data").string()});
    }
};

// Common prefix of the setting rows: with "Effects/Lower" appended it names the button that lowers
// the effects volume.
const std::string kRow = "Canvas/SettingsPage/Panel/";

TEST_F(SettingsScript, ChangesAreKeptAcrossARestartAndTheBackKeyClosesThePageOverPause) {
    // Checks stored values and shown text separately: one Raise must store 1.25 for the
    // sensitivity, and two taps on Lower must leave the effects row at 80 %.
    auto first = play("tap Canvas/MenuPage/Settings\n"
                      "expect active Canvas/SettingsPage true\n"
                      "tap " + kRow + "Sensitivity/Raise\n"
                      "tap " + kRow + "Effects/Lower\n"
                      "tap " + kRow + "Effects/Lower\n"
                      "tap " + kRow + "Quality/Raise\n"
                      "tap " + kRow + "Invert/Raise\n"
                      "expect store Set_LookSensitivity 1.25\n"
                      "expect store Set_Quality low\n"
                      "expect store Set_InvertLook 1\n"
                      "expect text " + kRow + "Effects/Value 80 %\n"
                      "key escape\n"
                      "expect active Canvas/SettingsPage false\n");
    // Stops the test here on failure, because the second run reads what this one stored.
    ASSERT_EQ(first.exitCode, 0) << binary_run::describe(first);

    // The three escape presses each undo one layer: the first pauses the level (timescale 0), the
    // second closes only the settings page, and the third resumes play (timescale 1).
    auto second = play("tap Canvas/MenuPage/Settings\n"
                       "expect text " + kRow + "Sensitivity/Value 1.25\n"
                       "expect text " + kRow + "Effects/Value 80 %\n"
                       "expect text " + kRow + "Quality/Value Low\n"
                       "expect text " + kRow + "Invert/Value On\n"
                       "tap " + kRow + "Close\n"
                       "tap Canvas/MenuPage/Levels/Strip 0/Play\n"
                       "wait 2.2\n"
                       "key escape\n"
                       "expect timescale 0\n"
                       "tap Canvas/PausePage/Settings\n"
                       "expect active Canvas/SettingsPage true\n"
                       "key escape\n"
                       "expect active Canvas/SettingsPage false\n"
                       "expect active Canvas/PausePage true\n"
                       "expect timescale 0\n"
                       "key escape\n"
                       "expect timescale 1\n");
    EXPECT_EQ(second.exitCode, 0) << binary_run::describe(second);
}

}  // namespace
