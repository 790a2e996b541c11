// The remote configuration walk: every row's rule from a table of values,
// the stop on a value that does not parse, and the number formats.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <optional>
#include <functional>
#include <map>

#include "engine/store/settings_store.h"
#include "progression/user_settings.h"
#include "services/ad_controller.h"
#include "services/remote_config_reader.h"
#include "tests/support/engine_test.h"

#include "tests/services/ad_controller_probe.h"

namespace {

using C = AdController;
using Values = std::map<std::string, std::string>;

// Feeds RemoteConfigReader::walk from a map and records what the walk asks of its two callbacks,
// so a test can check the order of reads and the activation as well as the fields that end up set.
// The fields are statics of AdController, so they carry over from one walk to the next within a
// test unless it resets the process state.
class RemoteConfigReaderTest : public testing_support::EngineTest {
protected:
    // A key missing from the map comes back as an empty string, so the reader cannot tell an
    // absent value from an empty one. With withAdObject false the second callback reports failure
    // and counts nothing.
    RemoteConfigReader::Report walk(const Values& values, bool withAdObject = true) {
        // Only reads starts afresh on each walk; activations keeps adding up over all the walks of
        // one test.
        reads.clear();
        return RemoteConfigReader::walk(
            [&](std::string_view key) {
                // The view is copied into an owned string, because reads is examined after the
                // walk has returned.
                reads.emplace_back(key);
                auto it = values.find(std::string(key));
                return it == values.end() ? std::string() : it->second;
            },
            [&] {
                if (!withAdObject) return false;
                ++activations;
                return true;
            });
    }
    std::vector<std::string> reads;
    int activations = 0;
};

TEST_F(RemoteConfigReaderTest, NoRemoteValuesKeepsCompiledInValuesExceptTheAssignedOnes) {
    // Copied before the walk, so the later comparison is with the compiled-in id and not with the
    // field itself.
    const std::string banner = C::FBBannerID;
    auto report = walk({});
    // An empty value never reaches the parsers: parseInteger and parseNumber both reject empty
    // text, yet a walk with nothing but empty values still completes.
    EXPECT_TRUE(report.completed);
    EXPECT_EQ(activations, 1);
    // The assigned rows copy whatever they get, even nothing: text becomes "" and a flag becomes
    // false, as needWatchForUnlockLevels does although it is compiled in as true. The other rows
    // leave their field alone when the value is empty, which is why adsSdkData still has its three
    // entries and actr_rand its -1.
    EXPECT_EQ(*C::needFBAd, "");
    EXPECT_EQ(*C::needFBBanner, "") << "the compiled-in yes is lost";
    EXPECT_EQ(*C::LOADING_Banners, "");
    EXPECT_FALSE(C::needWatchForUnlockLevels.get());
    EXPECT_FALSE(C::loadObjects.get());
    EXPECT_EQ(*C::LP_AdPlacement_ClickTo, "");
    EXPECT_EQ(*C::ProLevelStartsDate, "STARTS 22/08/1111");
    EXPECT_EQ(*C::OnlineMessage, "Coming Soon..!");
    EXPECT_EQ(C::adsSdkData->size(), 3u);
    EXPECT_EQ(C::actr_rand.get(), -1);
    EXPECT_FALSE(C::canShowAds.get());
    EXPECT_EQ(*C::FBBannerID, banner);
    EXPECT_EQ(store().size(), 0u) << "nothing stored";
    // A missing prostarts is logged as an error but does not stop the walk. Together with the
    // closing READ DONE line it makes up the whole log, so a further line from any row breaks the
    // count of two below.
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "prostarts"));
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "READ DONE"));
    EXPECT_EQ(log.lines().size(), 2u);
    // Each key read once, in table order, row 8 twice only when it has a value.
    ASSERT_EQ(reads.size(), 30u);
    EXPECT_EQ(reads.front(), "prostarts");
    // Rows are counted from 1 and this vector from 0, so index 8 is the row that a stop report
    // calls 9.
    EXPECT_EQ(reads[8], "rinlevels");
    EXPECT_EQ(reads.back(), "loadObjects");
}

// One value for one key; the field it lands in, read back as text.
struct RowCase {
    const char* key;
    const char* text;
    // A callable and not a value, because the field has to be read after the walk has run.
    // Returning text lets flags, numbers and lists share one comparison.
    std::function<std::string()> field;
    const char* expected;
};

std::string b(bool v) { return v ? "true" : "false"; }

TEST_F(RemoteConfigReaderTest, EachRowAppliesItsRule) {
    // needAds goes by length in characters: "no" and the two accented letters give false, while
    // "yes" and "false" give true. The other flags turn true on any of the non-empty texts tried
    // here, "false" and "0" included. needFBAd keeps its whole text and also sets
    // needFBAdOnLCLFalso when that text contains onLCLFalso in exactly this case. Splitting
    // adsSdks at "_" keeps an empty last piece, so "I_U_" gives three entries.
    const std::vector<RowCase> cases = {
        {"prostarts", "STARTS 1/1/2030", [] { return *C::ProLevelStartsDate; }, "STARTS 1/1/2030"},
        {"rateTxt", "rate!", [] { return *C::rateTextForToast; }, "rate!"},
        {"needAds", "no", [] { return b(C::canShowAds); }, "false"},
        {"needAds", "yes", [] { return b(C::canShowAds); }, "true"},
        {"needAds", "false", [] { return b(C::canShowAds); }, "true"},
        {"needAds", "\xC3\xA9\xC3\xA9", [] { return b(C::canShowAds); }, "false"},  // 4 bytes, 2 characters
        {"rtdehtml", "<b>rate</b>", [] { return *C::RateDesc; }, "<b>rate</b>"},
        {"rinlevels", "3_7_12", [] {
             // Each number is followed by a comma, the last one too, hence the trailing comma in
             // the expected text.
             std::string s;
             for (int l : *C::RatingPopInLevels) s += std::to_string(l) + ",";
             return s;
         }, "3,7,12,"},
        {"rinlevels", " -4 _+5", [] { return std::to_string(C::RatingPopInLevels->size()); }, "2"},
        {"adsSdks", "U", [] { return std::to_string(C::adsSdkData->size()) + C::adsSdkData->at(0); }, "1U"},
        {"adsSdks", "I_U_", [] { return std::to_string(C::adsSdkData->size()) + "[" + C::adsSdkData->back() + "]"; }, "3[]"},
        {"isAutoShoot", "false", [] { return b(C::isAutoModeEnable); }, "true"},
        {"adOnExit", "false", [] { return b(C::adOnExit); }, "true"},
        {"firstLAlsoAd", "false", [] { return b(AdControllerProbe::firstLevelAlsoAd()); }, "true"},
        {"needAdOnLCLF", "0", [] { return b(AdControllerProbe::needAdOnLCLF()); }, "true"},
        {"needFBAd", "gl exit onLCLFalso", [] { return *C::needFBAd + "|" + b(C::needFBAdOnLCLFalso); }, "gl exit onLCLFalso|true"},
        {"needFBAd", "onlclfalso", [] { return b(C::needFBAdOnLCLFalso); }, "false"},
        {"needClose", "false", [] { return b(C::needCloseOnRate); }, "true"},
        {"onlineMessage", "Soon", [] { return *C::OnlineMessage; }, "Soon"},
        {"needbanner", "ls1", [] { return *C::needFBBanner; }, "ls1"},
        {"loadingBanners", "12", [] { return *C::LOADING_Banners; }, "12"},
        {"actr", "x", [] { return *C::actr; }, "x"},
        {"actr_rand", " 42 ", [] { return std::to_string(C::actr_rand); }, "42"},
        {"actr_type", "-2147483648", [] { return std::to_string(C::actr_type); }, "-2147483648"},
        {"needWatchForUnlockLevels", "false", [] { return b(C::needWatchForUnlockLevels); }, "true"},
        {"PLCL", "https://left", [] { return *C::LP_AdPlacement_ClickTo; }, "https://left"},
        {"PRICL", "https://right", [] { return *C::RP_AdPlacement_ClickTo; }, "https://right"},
        {"FBBannerID", "1_2", [] { return *C::FBBannerID; }, "1_2"},
        {"FBRectID", "3_4", [] { return *C::FBRectID; }, "3_4"},
        {"FBRewaID", "5_6", [] { return *C::FBRewaID; }, "5_6"},
        {"FBFullID", "7_8", [] { return *C::FBFullID; }, "7_8"},
        {"loadObjects", "no", [] { return b(C::loadObjects); }, "true"},
    };
    for (const RowCase& c : cases) {
        // Without the reset a flag set by one case would show up in the next. canShowAds is never
        // set back to false by a walk, so the two-character needAds case would still see the true
        // left by the case before it.
        testing_support::resetProcessState();
        auto report = walk({{c.key, c.text}});
        EXPECT_TRUE(report.completed) << c.key << "=" << c.text;
        EXPECT_EQ(c.field(), c.expected) << c.key << "=" << c.text;
    }
}

TEST_F(RemoteConfigReaderTest, EmptyValuesKeepWhatAnEarlierWalkSetExceptTheAssignedRows) {
    walk({{"needFBAd", "onLCLFalso"}, {"rateTxt", "r"}, {"PLCL", "left"}, {"needAds", "yes"}, {"actr_rand", "3"}});
    // No reset in between: this second walk has to meet the fields as the first one left them.
    walk({});
    // The flag is worked out from needFBAd only when there is text, while the text itself is an
    // assigned row. After an empty value the text is gone and the flag still holds.
    EXPECT_TRUE(C::needFBAdOnLCLFalso.get()) << "an empty needFBAd leaves it";
    EXPECT_EQ(*C::needFBAd, "");
    EXPECT_EQ(*C::rateTextForToast, "r");
    EXPECT_EQ(*C::LP_AdPlacement_ClickTo, "") << "PLCL absent empties it";
    EXPECT_TRUE(C::canShowAds.get()) << "never set back to false";
    EXPECT_EQ(C::actr_rand.get(), 3);
}

TEST_F(RemoteConfigReaderTest, NumbersAreStoredAsFloats) {
    // These four keys land in the settings store and not in fields of AdController. Spaces around
    // the number and an exponent are accepted, so " -2e3 " is stored as -2000.
    auto report = walk({{"phcloud", "1.5"}, {"phcloud_hard", " -2e3 "}, {"everyLDamage", "0.25"},
                        {"everyLDamage_hard", "7"}});
    ASSERT_TRUE(report.completed);
    EXPECT_FLOAT_EQ(engine::Settings::getFloat("phcloud"), 1.5f);
    EXPECT_FLOAT_EQ(engine::Settings::getFloat("phcloud_hard"), -2000.0f);
    EXPECT_FLOAT_EQ(engine::Settings::getFloat("everyLDamage"), 0.25f);
    EXPECT_FLOAT_EQ(engine::Settings::getFloat("everyLDamage_hard"), 7.0f);
}

struct StopCase {
    Values values;
    // Counted from 1, the same way as stopRow in the report.
    int row;
    const char* key;
    bool adObjectActive;
};

TEST_F(RemoteConfigReaderTest, AValueThatDoesNotParseStopsTheWalkAtItsRow) {
    // Each text breaks a different rule: no number at all, a trailing letter, an exponent without
    // digits, a float above the largest finite one (1e40), an empty list piece, an integer one
    // past the 32-bit maximum, a fraction where an integer is needed, and an integer far out of
    // range. Some cases also give values for later keys, so that a walk running on past the stop
    // would change a field checked below.
    const std::vector<StopCase> cases = {
        {{{"phcloud", "abc"}, {"needFBAd", "gl"}}, 3, "phcloud", false},
        {{{"phcloud_hard", "1.5x"}}, 4, "phcloud_hard", false},
        {{{"everyLDamage", "1e"}}, 5, "everyLDamage", false},
        {{{"everyLDamage_hard", "1e40"}}, 6, "everyLDamage_hard", false},
        {{{"rinlevels", "3_7_"}, {"adsSdks", "I"}, {"needFBAd", "gl"}, {"FBFullID", "1_1"}}, 9, "rinlevels", false},
        {{{"rinlevels", "3_2147483648"}}, 9, "rinlevels", false},
        {{{"actr_rand", "1.0"}}, 21, "actr_rand", false},
        {{{"actr_type", "99999999999"}}, 22, "actr_type", false},
    };
    for (const StopCase& c : cases) {
        testing_support::resetProcessState();
        // The log is emptied for each case, so the checks for READ DONE and for the error line see
        // this walk alone.
        log.clear();
        // Taken after the reset, so it is the compiled-in id. The case that supplies "1_1" for
        // FBFullID must still end with this one.
        const std::string fullId = C::FBFullID;
        auto report = walk(c.values);
        EXPECT_FALSE(report.completed) << c.key;
        EXPECT_EQ(report.stopRow, c.row) << c.key;
        EXPECT_EQ(report.stopKey, c.key);
        // The ad object is activated only after the rows that can fail to parse, so a stop at any
        // of them leaves the count at 0 throughout the loop.
        EXPECT_EQ(activations, 0) << c.key;
        EXPECT_EQ(reads.back(), c.key) << "keys after it are not read";
        EXPECT_FALSE(log.contains("READ DONE"));
        EXPECT_TRUE(log.has(engine::LogLevel::Error, report.stopReason)) << report.stopReason;
        // Two of the cases supply "gl" for this key; the field staying empty shows that its row
        // was not applied after the stop.
        EXPECT_EQ(*C::needFBAd, "") << c.key;
        EXPECT_EQ(*C::FBFullID, fullId);
    }
    // What came before the bad part stays.
    testing_support::resetProcessState();
    walk({{"rinlevels", "3_7_"}, {"rateTxt", "kept"}});
    // Numbers are added to the list as each piece parses. "3_7_" splits into "3", "7" and an empty
    // piece; the first two are already stored when the empty one stops the walk.
    EXPECT_EQ(*C::RatingPopInLevels, (std::vector<int>{3, 7}));
    EXPECT_EQ(*C::rateTextForToast, "kept");
    // adsSdks comes after rinlevels in the table, so its compiled-in entries are untouched.
    EXPECT_EQ(C::adsSdkData->size(), 3u);
}

TEST_F(RemoteConfigReaderTest, AMissingAdObjectStopsTheWalkBeforeLoadObjects) {
    auto report = walk({{"loadObjects", "x"}, {"FBRewaID", "9_9"}}, false);
    EXPECT_FALSE(report.completed);
    EXPECT_FALSE(report.adObjectActivated);
    // Rows before the activation have taken effect by the time it fails, and nothing is rolled
    // back.
    EXPECT_EQ(*C::FBRewaID, "9_9");
    // The value "x" would turn the flag on, but the activation has to succeed before this row is
    // applied.
    EXPECT_FALSE(C::loadObjects.get());
    EXPECT_FALSE(log.contains("READ DONE"));
}

// The whole text must be one decimal integer, with an optional sign and surrounding white space.
// The limit is on the value and not on the number of digits, so 42 behind a long run of zeros is
// fine. 4294967297 is 2^32 + 1 and would come out as 1 if it were cut to 32 bits instead of
// refused. Digits of other scripts are refused too.
TEST(RemoteConfigParsers, IntegersWithinThe32BitRange) {
    struct Case {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"0", 0}, {"  17\t", 17}, {"+5", 5}, {"-2147483648", -2147483648}, {"2147483647", 2147483647},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt}, {"4294967297", std::nullopt},
        {"", std::nullopt}, {" ", std::nullopt}, {"-", std::nullopt}, {"1 2", std::nullopt},
        {"5-", std::nullopt}, {"0x10", std::nullopt}, {"1.0", std::nullopt}, {"١", std::nullopt},
        {"00000000000000000000042", 42},
    };
    for (const Case& c : cases) EXPECT_EQ(RemoteConfigReader::parseInteger(c.text), c.value) << c.text;
}

// No format is passed, so parseNumber takes the device's; these results need an environment whose
// numeric locale writes a decimal point. Too small and too large are treated differently: 1e-60
// becomes 0, while 1e39 exceeds the float range and gives no value. Words such as nan and inf,
// hexadecimal and a trailing f are refused although C's own strtof would take the first three.
TEST(RemoteConfigParsers, NumbersInTheCLocale) {
    struct Case {
        const char* text;
        std::optional<float> value;
    } cases[] = {
        {"1.5", 1.5f}, {" -0.25 ", -0.25f}, {"+3", 3.0f}, {".5", 0.5f}, {"5.", 5.0f}, {"1e3", 1000.0f},
        {"2.5E-1", 0.25f}, {"1e-60", 0.0f}, {"1e39", std::nullopt}, {"1,5", std::nullopt}, {"", std::nullopt},
        {".", std::nullopt}, {"e5", std::nullopt}, {"1e", std::nullopt}, {"nan", std::nullopt},
        {"inf", std::nullopt}, {"0x1p3", std::nullopt}, {"1.5f", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(RemoteConfigReader::parseNumber(c.text), c.value) << c.text;
}

TEST(RemoteConfigParsers, NumbersFollowTheGivenSeparators) {
    // The decimal separator comes first, then the group separator. Both are strings because one
    // may take several bytes: U+202F, the narrow space French uses, is three bytes in UTF-8. The
    // default format is "." with no grouping.
    const RemoteConfigReader::NumberFormat german{",", "."}, french{",", "\u202f"}, plain{};
    struct Case {
        const char* text;
        // A reference, so the three formats above must outlive the table.
        const RemoteConfigReader::NumberFormat& format;
        std::optional<float> value;
    } cases[] = {
        {"2,5", german, 2.5f}, {"1.000,5", german, 1000.5f}, {"1.5", german, 15.0f}, {"-0,25e1", german, -2.5f},
        {"1\u202f000,5", french, 1000.5f}, {"1.5", french, std::nullopt},
        {"2.5", plain, 2.5f}, {"2,5", plain, std::nullopt},
    };
    // Group separators are dropped and the decimal one is read as the point: with German "1.000,5"
    // is 1000.5 and "1.5" is 15. A character that is neither makes the text fail, as "." does in
    // French.
    for (const Case& c : cases) EXPECT_EQ(RemoteConfigReader::parseNumber(c.text, c.format), c.value) << c.text;
}

// The device's format comes from the environment, as a phone's comes from its
// settings; the process's own locale (every other text it prints) stays "C".
class DeviceLocale : public testing::Test {
protected:
    void TearDown() override {
        if (saved) ::setenv("LC_ALL", saved->c_str(), 1);
        else ::unsetenv("LC_ALL");
    }
    bool use(const char* name) {
        if (const char* now = std::getenv("LC_ALL"); now && !saved) saved = now;
        ::setenv("LC_ALL", name, 1);
        // An empty name makes newlocale take the locale from the environment, so this tells
        // whether the name just put in LC_ALL is installed. The handle is freed at once and never
        // made current, which leaves the process's own locale as it was.
        locale_t probe = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
        if (probe) ::freelocale(probe);
        return probe != nullptr;
    }
    std::optional<std::string> saved;
};

TEST_F(DeviceLocale, AGermanDeviceReadsADecimalCommaAndTheCDeviceADecimalPoint) {
    ASSERT_TRUE(use("C"));
    EXPECT_EQ(RemoteConfigReader::deviceNumberFormat().decimalPoint, ".");
    EXPECT_EQ(RemoteConfigReader::parseNumber("2.5"), 2.5f);
    EXPECT_EQ(RemoteConfigReader::parseNumber("2,5"), std::nullopt);

    // The format is looked up anew on each call, so changing LC_ALL within the test is enough to
    // switch it; nothing has to be restarted or reloaded.
    if (!use("de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed here";
    EXPECT_EQ(RemoteConfigReader::deviceNumberFormat().decimalPoint, ",");
    EXPECT_EQ(RemoteConfigReader::parseNumber("2,5"), 2.5f);
    EXPECT_EQ(RemoteConfigReader::parseNumber("1.000,5"), 1000.5f);
    char printed[16];
    // snprintf follows the process's locale. A comma here would mean that the reader had changed
    // that locale to learn the device's separators.
    std::snprintf(printed, sizeof printed, "%.1f", 2.5);
    EXPECT_STREQ(printed, "2.5") << "only the walk's numbers follow the device";
}

// The player's "number language" stands in for the device's format; the
// stored text is a name the player picked, or one a hand-edited store holds.
class PlayerLocale : public RemoteConfigReaderTest {
protected:
    // Done in the constructor so that the device's format is fixed before the fixture's SetUp and
    // the test body run. The old value is copied into a string first, because setenv may
    // invalidate the pointer getenv returned.
    PlayerLocale() {
        if (const char* now = std::getenv("LC_ALL")) saved = now;
        ::setenv("LC_ALL", "C", 1);  // the device reads "."
    }
    ~PlayerLocale() override {
        if (saved) ::setenv("LC_ALL", saved->c_str(), 1);
        else ::unsetenv("LC_ALL");
    }
    // Asks for a locale by name and leaves LC_ALL alone, unlike DeviceLocale::use, so the device's
    // format stays "." while the test looks for what it needs.
    static bool installed(const char* name) {
        locale_t probe = ::newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr));
        if (probe) ::freelocale(probe);
        return probe != nullptr;
    }
    std::optional<std::string> saved;
};

TEST_F(PlayerLocale, AChosenNameIsALocaleOrTheDevicesFormatWithOneErrorLine) {
    if (!installed("de_DE.UTF-8") || !installed("fr_FR.UTF-8")) GTEST_SKIP() << "de_DE and fr_FR are not installed here";
    // An empty name means no choice and falls back to the device's format silently. Any other name
    // that is not usable falls back as well, but with one error line: unknown locales, paths, a
    // list of categories, a leading space, a line break or an overlong text. Since the device
    // reads ".", a decimal comma can only come from the chosen name.
    struct Case {
        std::string name;
        const char* decimalPoint;
        bool error;
    } cases[] = {
        {"", ".", false},
        {"de_DE", ",", false},  // what the settings page stores
        {"de_DE.UTF-8", ",", false},
        {"de_DE@euro", ",", false},
        {"en_US", ".", false},
        {"C", ".", false},
        {"xx_YY", ".", true},
        {"de_XX.UTF-8", ".", true},
        {"../../../../usr/lib/locale/de_DE.utf8", ".", true},
        {"/usr/lib/locale/de_DE.utf8", ".", true},
        {"LC_NUMERIC=de_DE.UTF-8;LC_CTYPE=C", ".", true},
        {"de_DE\n[   9.999] E forged", ".", true},
        {" de_DE", ".", true},
        {std::string(100'000, 'd'), ".", true},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters so that a failure in the 100,000-character case does not flood the
        // output.
        SCOPED_TRACE(c.name.substr(0, 40));
        // The log runs on through the loop, so each case counts only the lines it adds.
        const int before = log.count("Number language");
        EXPECT_EQ(RemoteConfigReader::namedNumberFormat(c.name).decimalPoint, c.decimalPoint);
        EXPECT_EQ(log.count("Number language") - before, c.error ? 1 : 0);
    }
    // Written raw, the line break in the stored name would start a new line that looks like a log
    // entry of its own.
    EXPECT_FALSE(log.contains("\n[   9.999]")) << "the stored text is logged escaped";
    // A bare name reads its UTF-8 form's separators, as the remote text is UTF-8.
    EXPECT_EQ(RemoteConfigReader::namedNumberFormat("fr_FR").groupSeparator,
              RemoteConfigReader::namedNumberFormat("fr_FR.UTF-8").groupSeparator);
    EXPECT_EQ(RemoteConfigReader::parseNumber("1\u202f000,5", RemoteConfigReader::namedNumberFormat("fr_FR")), 1000.5f);
}

TEST_F(PlayerLocale, TheWalkReadsDecimalsInThePlayersChoiceOverTheDevices) {
    if (!installed("de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed here";
    // Calls the reader directly because the fixture's walk passes no format. playerNumberFormat()
    // is evaluated on each call, so a changed setting or LC_ALL takes effect at the next walk.
    auto walkWithPlayersFormat = [&](const Values& values) {
        return RemoteConfigReader::walk([&](std::string_view key) {
            auto it = values.find(std::string(key));
            return it == values.end() ? std::string() : it->second;
        }, [] { return true; }, RemoteConfigReader::playerNumberFormat());
    };
    EXPECT_EQ(walkWithPlayersFormat({{"phcloud", "2,5"}}).stopRow, 3) << "no choice: the device's \".\"";

    engine::Settings::setString(user_settings::kNumberLocale, "de_DE");
    // In German the point groups and the comma is the decimal separator, so "1.000,25" becomes
    // 1000.25. That value is exact in a float, so the plain equality below holds.
    auto german = walkWithPlayersFormat({{"phcloud", "2,5"}, {"phcloud_hard", "1.000,25"}});
    EXPECT_TRUE(german.completed) << german.stopReason;
    EXPECT_EQ(engine::Settings::getFloat("phcloud"), 2.5f);
    EXPECT_EQ(engine::Settings::getFloat("phcloud_hard"), 1000.25f);
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 2.5);
    EXPECT_STREQ(printed, "2.5") << "only the walk's numbers follow the choice";

    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    engine::Settings::setString(user_settings::kNumberLocale, "en_US");
    // Under the German device format "2.5" would also parse, but as 25, so a completed walk proves
    // little and the stored value has to be checked too.
    EXPECT_TRUE(walkWithPlayersFormat({{"phcloud", "2.5"}}).completed);
    EXPECT_EQ(engine::Settings::getFloat("phcloud"), 2.5f) << "the choice overrides a German device, where \".\" groups";
}

}  // namespace

namespace {

// The key list others report from (the config checker) is the list the walk reads.
TEST_F(RemoteConfigReaderTest, TheKeyListIsTheOrderTheWalkReads) {
    // With no values each key is read just once, so the recorded reads can be compared with the
    // list as a whole.
    walk({});
    // The two iterators come from separate calls, so keys() must return the same container each
    // time.
    std::vector<std::string> listed(RemoteConfigReader::keys().begin(), RemoteConfigReader::keys().end());
    EXPECT_EQ(reads, listed);
    ASSERT_EQ(listed.size(), 30u);
    EXPECT_EQ(listed[8], "rinlevels") << "row 9";
    EXPECT_EQ(listed[29], "loadObjects") << "row 30";
}

// What `config show` prints is the state of the fields, in their declared order.
TEST_F(RemoteConfigReaderTest, LiveSettingsListEveryStaticWithItsValue) {
    // Returns a copy, so the entry outlives the list it was found in. A missing name is recorded
    // as a failure and yields an empty entry, which lets the remaining names still be checked.
    auto find = [](const std::string& name) {
        for (const auto& s : C::liveSettings())
            if (s.name == name) return s;
        ADD_FAILURE() << name << " is not listed";
        return C::LiveSetting{};
    };
    EXPECT_EQ(C::liveSettings().size(), 37u);
    EXPECT_EQ(C::liveSettings().front().name, "instance");
    EXPECT_EQ(C::liveSettings().back().name, "needFBAdOnLCLFalso");
    struct Case {
        const char* name;
        const char* type;
        const char* value;
        const char* key;
    };
    // Read before any walk, so these are the compiled-in values. Text is shown in quotes with its
    // line breaks escaped, lists in brackets, and a field that no remote key sets has an empty
    // key.
    const Case compiledIn[] = {
        {"needFBBanner", "text", "\"yes\"", "needbanner"},
        {"rateTextForToast", "text", "\"Please give us good rating,\\n Thank You..!\"", "rateTxt"},
        {"adsSdkData", "text array", "[\"U\", \"I\", \"iu\"]", "adsSdks"},
        {"RatingPopInLevels", "int list", "[]", "rinlevels"},
        {"actr_rand", "int", "-1", "actr_rand"},
        {"needWatchForUnlockLevels", "bool", "true", "needWatchForUnlockLevels"},
        {"isAutoModeEnable", "bool", "false", "isAutoShoot"},
        {"firstLevelAlsoAd", "bool", "false", "firstLAlsoAd"},
        {"AdCounter", "int", "0", ""},
        {"StrImgSprite1", "sprite", "none", ""},
    };
    for (const Case& c : compiledIn) {
        SCOPED_TRACE(c.name);
        auto s = find(c.name);
        EXPECT_EQ(s.type, c.type);
        EXPECT_EQ(s.value, c.value);
        EXPECT_EQ(s.remoteKey, c.key);
    }
    // The listing is built from the current fields, so the same names now give the walked values.
    // "U_" shows its empty second entry as a pair of quotes, and needFBBanner, compiled in as
    // "yes", is emptied because needbanner is absent.
    walk({{"rinlevels", "4_9"}, {"adsSdks", "U_"}, {"firstLAlsoAd", "x"}});
    EXPECT_EQ(find("RatingPopInLevels").value, "[4, 9]");
    EXPECT_EQ(find("adsSdkData").value, "[\"U\", \"\"]");
    EXPECT_EQ(find("firstLevelAlsoAd").value, "true");
    EXPECT_EQ(find("needFBBanner").value, "\"\"");
}

}  // namespace
