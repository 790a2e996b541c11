// `vantoro config check` and `config show`: the walk's report, the stop, the
// warnings for values nobody means, and the exit codes of the built binary.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/config_check.h"
#include "engine/store/settings_store.h"
#include "progression/user_settings.h"
#include "services/ad_controller.h"
#include "tests/app/binary_run.h"
#include "tests/support/engine_test.h"
#include "tests/support/house_ad_pictures.h"

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, std::string>;

// For tests that call the checker inside this process. The walk assigns process-wide state, such
// as the AdController fields read below, so these tests build on the engine fixture and not on a
// bare one.
class ConfigCheckTest : public testing_support::EngineTest {};

// A configuration that draws no warning: every case below changes one thing.
const Values kClean{{"needbanner", "gl12"}, {"needWatchForUnlockLevels", "yes"}};

// Puts each warning on its own line, so that a failed count shows which warnings did appear.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

TEST_F(ConfigCheckTest, ValuesNobodyMeansAreWarnedAboutOnceEach) {
    struct Case {
        // Laid over kClean key by key: a key already there is replaced, another one is added.
        Values change;
        std::vector<std::string> fragments;  ///< one warning each, in this order; none: no warning
    };
    // Many switches go by length or mere presence, not by meaning. For needAds, "on" and "no" are
    // under 3 characters and leave video ads off, while "false" has 5 and turns them on; for
    // needClose a single space is enough. Lists are split at each "_": "U_____" gives 6 entries,
    // the first "U" and then 5 empty ones, hence the count in its warning. Neighbouring cases
    // often show the nearest value that draws no warning, such as "3_7_12" beside "3_7_".
    const Case cases[] = {
        {{}, {}},
        {{{"needbanner", ""}}, {"\"needbanner\" is empty: needFBBanner loses its compiled-in \"yes\""}},
        {{{"needAds", "on"}}, {"\"needAds\" = \"on\" is shorter than 3 characters: video ads stay off"}},
        {{{"needAds", "no"}}, {"shorter than 3 characters"}},
        {{{"needAds", "false"}}, {"\"needAds\" = \"false\" switches video ads on"}},
        {{{"needAds", "yes"}}, {}},
        {{{"isAutoShoot", "false"}}, {"\"isAutoShoot\" = \"false\" switches isAutoModeEnable on"}},
        {{{"adOnExit", "off"}}, {"switches adOnExit on"}},
        {{{"firstLAlsoAd", "0"}}, {"switches firstLevelAlsoAd on"}},
        {{{"needAdOnLCLF", "No"}}, {"switches needAdOnLCLF on"}},
        {{{"needClose", " "}}, {"switches needCloseOnRate on"}},
        {{{"needClose", "yes"}}, {}},
        {{{"needWatchForUnlockLevels", ""}}, {"turns from its compiled-in true to false"}},
        {{{"needWatchForUnlockLevels", "false"}}, {"sets needWatchForUnlockLevels to true"}},
        {{{"loadObjects", "false"}}, {"sets loadObjects to true"}},
        {{{"rinlevels", "3_7_"}}, {"\"rinlevels\" = \"3_7_\" has an empty part", }},
        {{{"rinlevels", "_3"}}, {"has an empty part"}},
        {{{"rinlevels", "3__7"}}, {"has an empty part"}},
        {{{"rinlevels", "3_7_12"}}, {}},
        {{{"rinlevels", "-1_4"}}, {"level -1 never comes"}},
        {{{"adsSdks", "U_I_"}}, {"has an empty entry"}},
        {{{"adsSdks", "U_ I"}}, {"the entry \" I\" with white space"}},
        // "u" and "i" are codes the dispatcher serves ("video", then "rewardedVideo"); "iu" names none.
        {{{"adsSdks", "u"}}, {}},
        {{{"adsSdks", "i_u_U_I"}}, {}},
        {{{"adsSdks", "iu_U"}}, {"the entry \"iu\" (the codes are U, I, u, i): that turn of the rotation names no ad network"}},
        {{{"adsSdks", "U_____"}}, {"has 5 empty entries (a leading, doubled or trailing \"_\"): those turns"}},
        {{{"adsSdks", "x_U_x"}}, {"the entry \"x\" (the codes are U, I, u, i) 2 times"}},
        {{{"PLCL", "https://example.com/a b"}},
         {"\"PLCL\" = \"https://example.com/a b\" is an address a tap on the house ad refuses (an address with white "
          "space or control characters does not open)"}},
        {{{"PRICL", "file:///etc/passwd"}}, {"refuses (only http, https and market addresses open)"}},
        {{{"PRICL", "market://details?id=x"}}, {}},
        {{{"adsSdks", "U_I"}}, {}},
        {{{"phcloud", "1.5"}}, {"\"phcloud\" = \"1.5\" is read in the device's number format"}},
        {{{"everyLDamage_hard", "1,5"}}, {"stops the walk at row 6"}},
        {{{"phcloud_hard", "2"}}, {}},
        {{{"needFBAd", "x"}}, {"shorter than 2 characters: ad network A videos are never tried", "no page token"}},
        {{{"needFBAd", "onLCLFalso"}}, {"holds no page token (gl, menu, ps, lflc, exit): no page asks for a video"}},
        {{{"needFBAd", "menuEXIT"}}, {"holds \"EXIT\", not \"exit\": tokens are case-sensitive"}},
        {{{"needFBAd", "menu_exit_onLCLFalso"}}, {}},
        {{{"needbanner", "Gl12"}}, {"no page asks for a banner", "holds \"Gl\", not \"gl\""}},
        {{{"needbanner", "gl"}}, {"names neither slot \"1\" nor \"2\""}},
        {{{"needbanner", "lflc2exit"}}, {"holds \"exit\" but \"needFBAd\" does not"}},
        {{{"needbanner", "lflc2exit"}, {"needFBAd", "exit"}}, {}},
        {{{"needbanner", "y"}}, {"shorter than 2 characters: banners stay off", "no page token"}},
        {{{"loadingBanners", "yes"}}, {"\"loadingBanners\" = \"yes\" names neither slot"}},
        {{{"loadingBanners", "12"}}, {}},
        {{{"FBBannerID", "abc"}}, {"\"FBBannerID\" = \"abc\" is not two numbers joined by \"_\""}},
        {{{"FBFullID", " 12_34"}}, {"\"FBFullID\" = \" 12_34\" is not two numbers"}},
        {{{"FBRewaID", "12_34"}}, {}},
        {{{"needBanner", "gl"}}, {"\"needBanner\" is not read by this game: keys are compared exactly (did you mean \"needbanner\"?)"}},
        {{{"strimg1", "aGVsbG8="}}, {"did you mean \"StrImg1\"?"}},
        {{{"StrImg1", test_pictures::png3x2()}, {"StrImg2", test_pictures::jpeg5x4()}}, {}},
        {{{"StrImg1", "Q"}}, {"\"StrImg1\" is shorter than 2 characters: no house-ad image 1"}},
        {{{"StrImg1", "not base64!"}},
         {"\"StrImg1\" is refused at decoding (base64 text of 11 characters is not a multiple of 4): no house-ad "
          "image 1, and image 2 is never built"}},
        {{{"StrImg2", "ab$d"}}, {"invalid character at position 2): no house-ad image 2"}},
        {{{"StrImg2", test_pictures::oversizedPng()}}, {"is over the limit of 4096x4096"}},
        {{{"StrImg1", "aGVsbG8="}}, {"\"StrImg1\" is no picture the game can read (not a PNG or JPEG picture): "
                                    "house-ad image 1 is a blank 2x2 picture"}},
        {{{"somethingElse", "1"}}, {"\"somethingElse\" is not read by this game"}},
    };
    for (const Case& c : cases) {
        // Starts again from kClean for each case, so changes do not pile up. The first case
        // changes nothing and thereby proves that the base itself draws no warning.
        Values values = kClean;
        std::string trace;
        for (const auto& [k, v] : c.change) {
            // Assigning by index overwrites an existing key; an insert would leave kClean's own
            // needbanner in place and the case would test nothing.
            values[k] = v;
            trace += k + "=\"" + v + "\" ";
        }
        SCOPED_TRACE(trace);
        auto warnings = app::remoteValueWarnings(values);
        // Has to stop the test on a mismatch, because the loop below uses one index for both lists
        // and would run past the end of the shorter fragment list.
        ASSERT_EQ(warnings.size(), c.fragments.size()) << joined(warnings);
        for (std::size_t i = 0; i < warnings.size(); ++i)
            EXPECT_NE(warnings[i].find(c.fragments[i]), std::string::npos) << warnings[i];
    }
}

TEST_F(ConfigCheckTest, AbsentKeysThatAlwaysAssignAreWarnedAbout) {
    // With no keys at all, exactly two warnings come, for the two keys that kClean supplies. That
    // is why the other tests must provide both before they can expect a clean result.
    auto warnings = app::remoteValueWarnings({});
    ASSERT_EQ(warnings.size(), 2u) << joined(warnings);
    EXPECT_NE(warnings[0].find("\"needbanner\" is absent"), std::string::npos);
    EXPECT_NE(warnings[1].find("\"needWatchForUnlockLevels\" is absent"), std::string::npos);
}

TEST_F(ConfigCheckTest, TheReportNamesEveryRowTheStoredKeysAndTheStop) {
    struct Case {
        Values values;
        int stopRow;          ///< 0: the walk completes
        const char* reason;   ///< in the stop reason
    };
    // The stop comes from a value that does not parse for its row. "3_7_" splits into "3", "7" and
    // an empty last part, which is no whole number; 2147483648 is one above the largest 32-bit
    // signed value; "1e" has an exponent mark without digits.
    const Case cases[] = {
        {{{"phcloud", "3"}, {"everyLDamage", "0.5"}}, 0, ""},
        {{{"phcloud", "fast"}}, 3, "\"fast\" is not a decimal number"},
        {{{"everyLDamage_hard", "1e"}}, 6, "is not a decimal number"},
        {{{"rinlevels", "3_7_"}}, 9, "\"\" is not a whole number"},
        {{{"rinlevels", "3_2147483648"}}, 9, "\"2147483648\" is not a whole number in the 32-bit range"},
        {{{"actr_rand", "99999999999"}}, 21, "32-bit range"},
        {{{"actr_type", "1.5"}}, 22, "\"1.5\" is not a whole number"},
    };
    for (const Case& c : cases) {
        // Two cases stop at row 9, so the row alone does not tell them apart in a failure; the
        // stop reason printed below does.
        SCOPED_TRACE(c.stopRow);
        // A walk leaves its values in process-wide fields, and a case that stops early would
        // otherwise still show what the case before it assigned.
        testing_support::resetProcessState();
        app::ConfigCheck check = app::checkRemoteValues(c.values);
        // Completion, activation of the ad object and the READ DONE log line stand or fall
        // together: each is expected exactly when the stop row is 0.
        EXPECT_EQ(check.report.completed, c.stopRow == 0);
        EXPECT_EQ(check.report.adObjectActivated, c.stopRow == 0) << "every stop comes before the activation";
        EXPECT_EQ(check.report.stopRow, c.stopRow);
        EXPECT_NE(check.report.stopReason.find(c.reason), std::string::npos) << check.report.stopReason;
        bool readDone = false;
        // Compares the whole text of a log entry, so a longer line that merely mentions the words
        // does not count.
        for (const auto& line : check.log) readDone = readDone || line.text == "READ DONE";
        EXPECT_EQ(readDone, c.stopRow == 0);
    }
    EXPECT_TRUE(engine::Settings::store().entries().empty()) << "the check writes to a store of its own";
}

// A walk that stops reads no row after its stop: those rows do nothing, so
// nothing is said about them (the game keeps needFBBanner's "yes" here).
TEST_F(ConfigCheckTest, AStoppedWalkWarnsOnlyAboutTheRowsItRead) {
    // rinlevels stops the walk at row 9. needClose, StrImg1 and needbanner hold values that would
    // draw warnings in a full walk, but their rows come later and stay unread. nosuchkey belongs
    // to no row, so its warning does not depend on how far the walk came, and two warnings remain.
    app::ConfigCheck check = app::checkRemoteValues(
        {{"rinlevels", "3_5_"}, {"needClose", "false"}, {"StrImg1", "aGVsbG8="}, {"needbanner", ""}, {"nosuchkey", "1"}});
    EXPECT_EQ(check.report.stopRow, 9);
    EXPECT_EQ(*AdController::needFBBanner, "yes");
    ASSERT_EQ(check.warnings.size(), 2u) << joined(check.warnings);
    EXPECT_NE(check.warnings[0].find("\"rinlevels\" = \"3_5_\" has an empty part"), std::string::npos);
    EXPECT_NE(check.warnings[1].find("\"nosuchkey\" is not read by this game"), std::string::npos);
}

// One finding a kind however often it repeats, and values cut: a 30 KB file
// of "_" once printed 905 MB.
TEST_F(ConfigCheckTest, ARepeatedFindingIsOneWarningWithItsCountAndValuesAreCut) {
    // 30000 separators split the value into 30001 entries, all of them empty. The other two keys
    // are there only to keep their absence warnings out of the count.
    const std::string many(30'000, '_');
    auto warnings = app::remoteValueWarnings({{"adsSdks", many}, {"needbanner", "gl12"}, {"needWatchForUnlockLevels", "y"}});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("30001 empty entries"), std::string::npos) << warnings[0];
    // The value alone is 30000 bytes, so a warning under 600 must have cut it; the next check
    // wants the full length still told.
    EXPECT_LT(warnings[0].size(), 600u);
    EXPECT_NE(warnings[0].find("(30000 bytes)"), std::string::npos) << warnings[0];
}

// The check starts from the content's defaults for keys the file lacks, as the game does.
// The checker has no player: the settings page's number language is not its format.
TEST_F(ConfigCheckTest, DecimalsAreTheEnvironmentsWhateverThePlayerChose) {
    const char* was = std::getenv("LC_ALL");
    // Copied into a string because the setenv below may invalidate the pointer from getenv. The
    // optional keeps an unset variable apart from one that is set but empty, so that it can be put
    // back exactly.
    const std::optional<std::string> saved = was ? std::optional<std::string>(was) : std::nullopt;
    ::setenv("LC_ALL", "C", 1);
    // Were this stored choice used, "2,5" would read as 2.5 and the walk would pass row 3. The
    // stop expected at phcloud's row shows that the environment's C format decided.
    engine::Settings::setString(user_settings::kNumberLocale, "de_DE");
    app::ConfigCheck check = app::checkRemoteValues({{"phcloud", "2,5"}});
    // The environment belongs to the whole process, so it is put back as soon as the check has
    // run, before later tests can see the change.
    if (saved) ::setenv("LC_ALL", saved->c_str(), 1);
    else ::unsetenv("LC_ALL");
    EXPECT_EQ(check.report.stopRow, 3) << check.report.stopReason;
}

TEST_F(ConfigCheckTest, KeysTheFileLacksReadTheDefaults) {
    // The second argument holds the defaults. needAds stands in both with opposite meanings, so
    // canShowAds tells which one won; needbanner stands only in the defaults, so its value must
    // come from there.
    app::ConfigCheck check = app::checkRemoteValues({{"needAds", "yes"}}, {{"needbanner", "gl1"}, {"needAds", "no"}});
    EXPECT_TRUE(check.report.completed);
    EXPECT_EQ(*AdController::needFBBanner, "gl1");
    EXPECT_TRUE(*AdController::canShowAds) << "the file's value wins over the default";
    // A key supplied by the defaults counts as present. Without them needbanner would draw its
    // absence warning, as the test with no keys shows.
    for (const auto& w : check.warnings) EXPECT_EQ(w.find("needbanner"), std::string::npos) << w;
}

// For tests that start the built program as a process of its own and judge it by exit code, output
// and files left behind. The walk's state lives and dies with that process, so no engine fixture
// is needed.
class ConfigCommand : public ::testing::Test {
protected:
    binary_run::ScratchDir scratch{"vantoro-config"};
    // Returns the path it wrote, so that a table row can create its input and name it in one
    // expression.
    fs::path file(const std::string& name, const std::string& text) {
        fs::path f = scratch.path() / name;
        binary_run::writeFile(f, text);
        return f;
    }
    // HOME and XDG_DATA_HOME point into the scratch folder, so a touched data folder would show.
    binary_run::Result run(std::vector<std::string> args) {
        // Callers leave out the word config: run({"show"}) starts the program with "config show",
        // and run({}) with a bare "config".
        args.insert(args.begin(), "config");
        return binary_run::run(scratch.path(), args,
                               {{"HOME", (scratch.path() / "home").string()},
                                {"XDG_DATA_HOME", (scratch.path() / "xdg").string()}});
    }
    // The fixture only names these two folders and never creates them, so if either exists, the
    // program made it. A test that created one itself would spoil this check.
    bool dataFolderTouched() const {
        return fs::exists(scratch.path() / "home") || fs::exists(scratch.path() / "xdg");
    }
};

TEST_F(ConfigCommand, ExitCodesSayWhetherTheWalkCompletesStopsOrCannotStart) {
    // A folder exists but cannot be read as a configuration, so it must get the same answer as a
    // missing file.
    fs::path folder = scratch.path() / "folder";
    fs::create_directories(folder);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* err;  ///< on stderr; empty: stderr stays empty
    };
    // 0 means the walk completes, 1 that it stops, and 2 that it could not start because of the
    // file or the arguments. A stop is a finding and not a usage error, so its report goes to
    // standard output and stderr stays empty. The big file holds 1048576 letters and 9 more bytes
    // of JSON around them, 1048585 in all, just over the limit.
    const Case cases[] = {
        {{"check", file("good.json", R"({"needAds": "yes", "needbanner": "gl12"})").string()}, 0, ""},
        {{"check", file("empty.json", "{}").string()}, 0, ""},
        {{"check", file("stops.json", R"({"rinlevels": "3_7_"})").string()}, 1, ""},
        {{"check", (scratch.path() / "missing.json").string()}, 2, "is not a readable file"},
        {{"check", folder.string()}, 2, "is not a readable file"},
        {{"check", file("broken.json", "{\"needAds\": ").string()}, 2, "holds not JSON"},
        {{"check", file("array.json", R"(["needAds"])").string()}, 2, "holds a JSON array"},
        {{"check", file("number.json", R"({"needAds": 3})").string()}, 2, "the value of \"needAds\" is a number"},
        {{"check", file("big.json", "{\"a\": \"" + std::string(1 << 20, 'x') + "\"}").string()}, 2,
         "is larger than 1048576 bytes"},
        {{"check"}, 2, "config check takes one FILE"},
        {{"check", "a.json", "b.json"}, 2, "config check takes one FILE"},
        {{}, 2, "expected check FILE or show"},
        {{"bogus"}, 2, "unknown command \"bogus\""},
        {{"show", "extra"}, 2, "config show takes nothing more"},
        {{"show"}, 0, ""},
        {{"--help"}, 0, ""},
    };
    for (const Case& c : cases) {
        // Only the file name goes into the trace, without the scratch folder's path; the case with
        // no arguments gets a label of its own.
        SCOPED_TRACE((c.args.empty() ? std::string("(none)") : c.args[0]) +
                     (c.args.size() > 1 ? " " + fs::path(c.args[1]).filename().string() : ""));
        auto r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << binary_run::describe(r);
        if (*c.err) EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        else EXPECT_EQ(r.err, "");
    }
    // Asked once after all the cases, so it covers the refused commands and show as well as the
    // checks.
    EXPECT_FALSE(dataFolderTouched());
}

TEST_F(ConfigCommand, AStopIsReportedWithWhatTheRunLoses) {
    // The keys lie on both sides of the stop: phcloud at row 3 is read and stored, rinlevels stops
    // the walk at row 9, and needFBAd at row 15 is never reached.
    auto r = run({"check", file("stops.json", R"({"phcloud": "2", "rinlevels": "3_7_", "needFBAd": "menu"})").string()});
    ASSERT_EQ(r.exitCode, 1) << binary_run::describe(r);
    // Spacing counts in these fragments, since the report lines up row numbers and key names in
    // columns. RatingPopInLevels holds [3, 7] after the stop because the parts before the bad one
    // had already been added.
    for (const char* fragment : {
             "row  3  phcloud                    \"2\"  ->  stored \"phcloud\" = 2 (float)",
             "row  8  rtdehtml                   (absent)  ->  RateDesc kept",
             "row  9  rinlevels                  \"3_7_\"  ->  STOPS the walk; RatingPopInLevels holds [3, 7]",
             "row 10  adsSdks                    not read",
             "row 15  needFBAd                   not read",
             "row 30  loadObjects                not read",
             "Stored settings written: \"phcloud\" = 2 (float)",
             "The walk stops at row 9 (\"rinlevels\"): Remote value \"rinlevels\" = \"3_7_\"",
             "Rows 10 to 30 are not read",
             "FBAdsGameObject stays inactive",
             "no ad is served for the run",
             "\"READ DONE\" is not logged",
             "  E prostarts\n",
             "\"rinlevels\" = \"3_7_\" has an empty part",
         })
        EXPECT_NE(r.out.find(fragment), std::string::npos) << fragment << " in\n" << r.out;
    // The level letter matters here: the report itself says that "READ DONE" is not logged, so a
    // search for the bare words would find that sentence.
    EXPECT_EQ(r.out.find("I READ DONE"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("activated"), std::string::npos) << r.out;
    EXPECT_FALSE(dataFolderTouched());
}

// A stop before the ad object still leaves ad network B's videos when
// "needAds" came first: the report says so instead of "no ad is served".
TEST_F(ConfigCommand, AStopSaysWhatTheRunStillServes) {
    // needAds is row 7 and takes effect before rinlevels stops the walk at row 9. adsSdks and
    // needFBAd come after the stop, so the rotation is still the compiled-in one and no page token
    // is set.
    auto r = run({"check", file("stops.json", R"({"needAds": "yes", "rinlevels": "1_"})").string()});
    ASSERT_EQ(r.exitCode, 1) << binary_run::describe(r);
    for (const char* fragment : {
             "no banner and no ad network A video is shown",
             "Video ads are on (\"needAds\" came before the stop), and ad network B still serves:",
             "player videos: the watch-video button of a locked level plays network B's videos in the rotation "
             "adsSdkData = [\"U\", \"I\", \"iu\"] and unlocks the level, once a level above 0 has been played",
             "page videos: none (no page token in needFBAd)",
         })
        EXPECT_NE(r.out.find(fragment), std::string::npos) << fragment << " in\n" << r.out;
    EXPECT_EQ(r.out.find("no ad is served for the run"), std::string::npos) << r.out;

    // Empty entries in adsSdks draw a warning but do not stop the walk, unlike an empty part in
    // rinlevels, hence exit code 0. The output limit of 20000 is below the value's own 30000
    // bytes, so printing it whole even once would fail.
    const std::string huge(30'000, '_');
    auto big = run({"check", file("many.json", "{\"adsSdks\": \"" + huge + "\"}").string()});
    EXPECT_EQ(big.exitCode, 0) << binary_run::describe(big);
    EXPECT_LT(big.out.size(), 20'000u) << "one line a kind of finding, values cut";
}

// The device's number format comes from the environment: "2,5" reads 2.5 on
// a German device and stops the walk in the C format, where "2.5" reads.
TEST_F(ConfigCommand, DecimalsFollowTheDevicesLocaleFromTheEnvironment) {
    const fs::path comma = file("comma.json", R"({"phcloud": "2,5"})");
    const fs::path point = file("point.json", R"({"phcloud": "2.5"})");
    // Calls the runner directly because run() offers no way to set the locale. LC_ALL outranks the
    // other locale variables, so whatever the tester's shell has set for numbers does not matter.
    auto check = [&](const fs::path& f, const char* locale) {
        return binary_run::run(scratch.path(), {"config", "check", f.string()},
                               {{"LC_ALL", locale}, {"HOME", (scratch.path() / "home").string()}});
    };
    auto inC = check(comma, "C");
    EXPECT_EQ(inC.exitCode, 1) << binary_run::describe(inC);
    EXPECT_NE(inC.out.find("The walk stops at row 3"), std::string::npos) << inC.out;
    auto pointInC = check(point, "C");
    EXPECT_EQ(pointInC.exitCode, 0) << binary_run::describe(pointInC);
    EXPECT_NE(pointInC.out.find("stored \"phcloud\" = 2.5 (float)"), std::string::npos) << pointInC.out;

    // A null result means the system lacks this locale, and the started program could not use it
    // either. The skip comes after the C-format checks, so those still count on such a machine.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed here";
    // The probe above has just changed this process's own number format; left in place, it would
    // affect how later tests read and print decimals.
    std::setlocale(LC_NUMERIC, "C");
    auto inGerman = check(comma, "de_DE.UTF-8");
    EXPECT_EQ(inGerman.exitCode, 0) << binary_run::describe(inGerman);
    // The input had a comma, but the report is expected to write the number with a point even
    // under the German format.
    EXPECT_NE(inGerman.out.find("stored \"phcloud\" = 2.5 (float)"), std::string::npos) << inGerman.out;
}

TEST_F(ConfigCommand, ACompleteWalkShowsEveryRowAndTheActivation) {
    // These seven keys let the walk run to its end; none of them is one that writes a stored
    // setting, so the report must say that none was written.
    auto r = run({"check", file("good.json", R"({"needAds": "yes", "needbanner": "gl12", "rinlevels": "2_5",
        "adsSdks": "I_U", "needFBAd": "lflc onLCLFalso", "FBBannerID": "11_22", "isAutoShoot": "false"})").string()});
    ASSERT_EQ(r.exitCode, 0) << binary_run::describe(r);
    // An absent key does not mean the same for every row. rateTxt leaves its field as it was and
    // the report says "kept", while PLCL and loadObjects still assign, an empty text and false.
    // The header is matched in two pieces because the text between them is not fixed here.
    for (const char* fragment : {
             "Remote configuration ", ": 7 keys",
             "row  2  rateTxt                    (absent)  ->  rateTextForToast kept",
             "row  7  needAds                    \"yes\"  ->  canShowAds = true",
             "row  9  rinlevels                  \"2_5\"  ->  RatingPopInLevels = [2, 5]",
             "row 10  adsSdks                    \"I_U\"  ->  adsSdkData = [\"I\", \"U\"]",
             "row 11  isAutoShoot                \"false\"  ->  isAutoModeEnable = true",
             "row 15  needFBAd                   \"lflc onLCLFalso\"  ->  needFBAdOnLCLFalso = true",
             "row 18  needbanner                 \"gl12\"  ->  needFBBanner = \"gl12\"",
             "row 24  PLCL                       (absent)  ->  LP_AdPlacement_ClickTo = \"\"",
             "row 26  FBBannerID                 \"11_22\"  ->  FBBannerID = \"11_22\"",
             "FBAdsGameObject activated",
             "row 30  loadObjects                (absent)  ->  loadObjects = false",
             "Stored settings written: none",
             "The walk completes",
             "  I adsSdks=I_U\n",
             "  I READ DONE\n",
             "\"isAutoShoot\" = \"false\" switches isAutoModeEnable on",
         })
        EXPECT_NE(r.out.find(fragment), std::string::npos) << fragment << " in\n" << r.out;
    EXPECT_EQ(r.out.find("STOPS"), std::string::npos);
}

TEST_F(ConfigCommand, ShowPrintsTheCompiledInSettings) {
    auto r = run({"show"});
    ASSERT_EQ(r.exitCode, 0) << binary_run::describe(r);
    // Some fields and their remote keys have different names, needFBBanner and needbanner for one,
    // so the listing has to show both. With no file given, the values are the compiled-in ones:
    // the three-entry rotation and video ads off.
    for (const char* fragment : {"needFBBanner              text        \"yes\"  (remote \"needbanner\")",
                                 "adsSdkData                text array  [\"U\", \"I\", \"iu\"]",
                                 "canShowAds                bool        false  (remote \"needAds\")",
                                 "actr_rand                 int         -1", "needFBAd                  text        \"\"",
                                 "Analytics upload: off"})
        EXPECT_NE(r.out.find(fragment), std::string::npos) << fragment << " in\n" << r.out;
    EXPECT_FALSE(dataFolderTouched());
}

}  // namespace
