// The daily-mission popup on the settable local clock and time zone: the first
// day, one unlock per creation however many days passed, nothing before a whole
// day, a clock set back, the days across a daylight-saving change, a damaged
// stored date, the banner request, the close button and the day's titles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/local_clock.h"
#include "engine/device/time_zone.h"
#include "engine/store/settings_store.h"
#include "engine/ui/rect_transform.h"
#include "progression/daily_missions_kv.h"
#include "progression/stored_moment.h"
#include "services/ad_controller.h"
#include "services/ad_requests.h"
#include "tests/support/engine_test.h"

namespace {

using engine::DateTime;
using engine::LocalClock;
using engine::Settings;
using testing_support::EngineTest;

// A POSIX time zone rule, where the sign is reversed: CET-1 is one hour ahead of UTC. Summer time
// runs from the last Sunday of March to the last Sunday of October, so in 2024 the clocks go
// forward on 31 March, the day the daylight-saving test uses.
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
// Not a namespace-scope constant: the calendar it needs is another file's static.
DateTime start() { return DateTime::fromCivil(2024, 6, 1, 10, 0, 0); }

// Each test gets a fresh fixture, so the constructor puts back the zone and clock that an earlier
// test may have changed. A test then moves the clock, calls open() to run the daily check, and
// reads the result from the settings and the log.
class DailyMissionsTest : public EngineTest {
protected:
    DailyMissionsTest() {
        engine::TimeZone::setRule(kBerlin);
        LocalClock::setStart(start());
        AdRequests::clear();
    }
    /// A popup created as a load of the main scene creates it.
    DailyMissions_kv& open() {
        // Replaces the earlier popup, so a second call stands for a later load of the scene
        // against the settings the first one left. A reference returned by an earlier call must
        // not be used after this.
        if (popup) popup->gameObject().destroy();
        popup = &engine::createUIObject("DailyPopup").addComponent<DailyMissions_kv>();
        return *popup;
    }
    // Texts of the logged toasts, oldest first, without their six-character "Toast=" prefix. The
    // log keeps growing until log.clear(), so toasts of several creations add up.
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (const auto& line : log.lines())
            if (line.text.rfind("Toast=", 0) == 0) out.push_back(line.text.substr(6));
        return out;
    }
    // Looks only at whether the keys LU100 to LU119 exist, not at their values; a level outside
    // that range would go unnoticed.
    std::vector<int> unlockedDailyLevels() const {
        std::vector<int> out;
        for (int level = 100; level < 120; ++level)
            if (Settings::hasKey("LU" + std::to_string(level))) out.push_back(level);
        return out;
    }
    DailyMissions_kv* popup = nullptr;
};

TEST_F(DailyMissionsTest, FreshStoreUnlocksDayOneAndStoresNow) {
    open();
    EXPECT_EQ(unlockedDailyLevels(), std::vector<int>{100});
    EXPECT_EQ(Settings::getInt("LU100"), 100);
    // No counter is written on the first day, so a missing counter means day 1. Once present, the
    // day is the counter less 99: 101 is day 2, 105 is day 6.
    EXPECT_FALSE(Settings::hasKey("dailyCounter"));
    EXPECT_EQ(Settings::getString("oldDate"), StoredMoment::toText(start()));
    EXPECT_LT(std::stoll(Settings::getString("oldDate")), 0) << "a local moment's text is negative";
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "Fresh..!"));
    EXPECT_EQ(toasts(), std::vector<std::string>{"Day 1 Mission Unlocked..!"});
    EXPECT_EQ(popup->currentDate, start());
}

struct LaterCase {
    const char* name;
    // Hours between the two creations; a negative value sets the clock back.
    double hours;
    bool unlocks;
};

class DailyMissionsLaterTest : public DailyMissionsTest, public ::testing::WithParamInterface<LaterCase> {};

TEST_P(DailyMissionsLaterTest, SecondCreationUnlocksOneLevelOnlyAfterAWholeDay) {
    const LaterCase& c = GetParam();
    open();
    const std::string firstDate = Settings::getString("oldDate");
    // Removed so that finding it again below proves the second creation wrote it.
    Settings::remove("LU100");
    log.clear();
    LocalClock::advanceHours(c.hours);
    // Taken after the move and before the popup is created, because the stored date is compared
    // with it exactly.
    const DateTime now = LocalClock::now();
    open();
    EXPECT_EQ(Settings::getInt("LU100"), 100) << "level 100 is written on every creation";
    if (c.unlocks) {
        EXPECT_EQ(Settings::getInt("dailyCounter"), 101);
        EXPECT_EQ(unlockedDailyLevels(), (std::vector<int>{100, 101}));
        EXPECT_EQ(Settings::getString("oldDate"), StoredMoment::toText(now));
        EXPECT_EQ(toasts(), std::vector<std::string>{"Day 2 Mission Unlocked..!"});
    } else {
        EXPECT_FALSE(Settings::hasKey("dailyCounter"));
        EXPECT_EQ(unlockedDailyLevels(), std::vector<int>{100});
        // Without an unlock the stored date stays put, also when the clock went back, so the wait
        // still counts from the first creation.
        EXPECT_EQ(Settings::getString("oldDate"), firstDate);
        EXPECT_TRUE(toasts().empty());
    }
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "oldDate: 2024-06-01T10:00:00"));
    // The cast drops the fraction towards zero, as the logged count does: 30 hours give 1, 20 give
    // 0, and -60 give -2 rather than -3.
    EXPECT_TRUE(log.has(engine::LogLevel::Info,
                        "Difference: " + std::to_string(static_cast<long long>(c.hours / 24))));
    EXPECT_FALSE(log.contains("Fresh..!"));
}

// Ten days still unlock a single level, and exactly 24 hours are enough. The 59.0 keeps the
// division in floating point; 59 / 60 would be 0 and leave 23 hours. The last argument puts each
// case's name into the test's name, so names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Hours, DailyMissionsLaterTest,
                         ::testing::Values(LaterCase{"ThirtyHours", 30, true},
                                           LaterCase{"TenDays", 240, true},
                                           LaterCase{"ExactlyADay", 24, true},
                                           LaterCase{"TwentyHours", 20, false},
                                           LaterCase{"OneMinuteShortOfADay", 23 + 59.0 / 60, false},
                                           LaterCase{"ClockBackADay", -24, false},
                                           LaterCase{"ClockBackTwoDaysAndAHalf", -60, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DailyMissionsTest, ThreeDaysOfUnlocksEachADayAfterTheLastUnlock) {
    open();
    LocalClock::advanceHours(30);
    open();  // day 2
    LocalClock::advanceHours(20);
    open();  // 20 h after the last unlock: nothing, though 50 h since the first
    EXPECT_EQ(Settings::getInt("dailyCounter"), 101);
    LocalClock::advanceHours(4);
    open();  // 24 h after it: day 3
    EXPECT_EQ(Settings::getInt("dailyCounter"), 102);
    EXPECT_EQ(unlockedDailyLevels(), (std::vector<int>{100, 101, 102}));
    // The log was not cleared between the creations, so the three toasts appear together, with
    // none from the creation that came too early.
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Day 1 Mission Unlocked..!", "Day 2 Mission Unlocked..!",
                                                  "Day 3 Mission Unlocked..!"}));
}

TEST_F(DailyMissionsTest, DaysCountInLocalTimeAcrossADaylightSavingChange) {
    // Stored by an earlier run the noon before clocks went forward; the next noon
    // is 23 real hours later but a whole local day.
    Settings::setString("oldDate", "-8584898104854775808");
    // Noon to noon is 24 hours on the local calendar, so a day counts as passed; by elapsed time
    // it would be 23 hours and no unlock.
    LocalClock::setStart(DateTime::fromCivil(2024, 3, 31, 12, 0, 0));
    open();
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "oldDate: 2024-03-30T12:00:00"));
    EXPECT_EQ(Settings::getInt("dailyCounter"), 101);
    // Written after the change: read back as the same local noon.
    EXPECT_EQ(Settings::getString("oldDate"), "-8584897276854775808");
}

TEST_F(DailyMissionsTest, StoredDatesFromZonesEastAndWestReadInTheirZone) {
    // The stored texts mark fixed instants, and each must be logged as the local time of its own
    // zone.
    struct Case {
        const char* rule;
        const char* stored;
        const char* logged;
    } cases[] = {
        {"JST-9", "-8584844104854775808", "oldDate: 2024-06-01T08:00:00"},
        {"EST5EDT,M3.2.0,M11.1.0", "-8584843204854775808", "oldDate: 2024-06-01T20:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        engine::TimeZone::setRule(c.rule);
        Settings::setString("oldDate", c.stored);
        // The Tokyo case is a whole day old and unlocks a level; without this removal its counter
        // would still be there for the check after the loop, which is about New York alone.
        Settings::remove("dailyCounter");
        LocalClock::setStart(DateTime::fromCivil(2024, 6, 2, 8, 0, 0));
        log.clear();
        open();
        EXPECT_TRUE(log.has(engine::LogLevel::Info, c.logged));
    }
    // 08:00 the next day is one whole day after 08:00, not after 20:00.
    EXPECT_FALSE(Settings::hasKey("dailyCounter")) << "the New York date was 12 hours ago";
}

TEST_F(DailyMissionsTest, DamagedStoredDateCountsTheNextDayFromNowAndNamesTheDayReached) {
    // Text without a number, empty text, a number with a trailing letter, one too large for 64
    // bits, and one that fits but is still refused as a date.
    for (const char* bad : {"garbage", "", "12x", "99999999999999999999", "4611686018427387903"}) {
        SCOPED_TRACE(bad);
        // Set again for each case, because the creation below replaces the damaged text with the
        // current time.
        Settings::setString("oldDate", bad);
        Settings::setInt("dailyCounter", 105);
        Settings::setInt("LU105", 100);
        log.clear();
        open();
        EXPECT_TRUE(log.has(engine::LogLevel::Error, std::string("oldDate '") + bad +
                                                         "' is not a stored date; the next daily level comes a day from now"));
        EXPECT_FALSE(log.contains("Fresh..!")) << "not a first run";
        // Counter 105 is day 6: the toast names it, not day 1.
        EXPECT_EQ(toasts(), std::vector<std::string>{"Day 6 Mission Unlocked..!"});
        EXPECT_EQ(Settings::getString("oldDate"), StoredMoment::toText(LocalClock::now()));
        EXPECT_EQ(Settings::getInt("dailyCounter"), 105);
        EXPECT_TRUE(Settings::hasKey("LU105"));
    }
    // The next day carries on from the kept counter.
    LocalClock::advanceHours(25);
    // Drops the day 6 toast of the last damaged case, so that only the new day's toast is
    // compared.
    log.clear();
    open();
    EXPECT_EQ(Settings::getInt("dailyCounter"), 106);
    EXPECT_EQ(toasts(), std::vector<std::string>{"Day 7 Mission Unlocked..!"});
}

TEST_F(DailyMissionsTest, OldDateOfAnotherTypeIsDamageToo) {
    // The key exists but holds an int, so this is not taken for a first run; the error quotes an
    // empty text because there is no string to show.
    Settings::setInt("oldDate", 7);
    open();
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "oldDate '' is not a stored date; the next daily level comes a day from now"));
    // No counter yet: day 1.
    EXPECT_EQ(toasts(), std::vector<std::string>{"Day 1 Mission Unlocked..!"});
    EXPECT_EQ(Settings::getString("oldDate"), StoredMoment::toText(start()));
}

TEST_F(DailyMissionsTest, CounterAtItsLargestUnlocksNothingAndSaysSo) {
    open();
    // Set after the first creation has stored a date, so that 48 hours later an unlock is due and
    // only the counter's limit prevents it. One more would overflow an int.
    Settings::setInt("dailyCounter", 2147483647);
    LocalClock::advanceHours(48);
    open();
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "dailyCounter is at its largest value; no further daily level"));
    EXPECT_EQ(Settings::getInt("dailyCounter"), 2147483647);
}

TEST_F(DailyMissionsTest, EveryEnablingAsksForTheBannerWhenTheSettingsSayDc) {
    using Kind = AdRequest::Kind;
    struct Case {
        const char* banner;
        // Three requests are one from the creation in open() and one from each of the two
        // setActive(true) calls. The cases show that "dc" may stand inside a longer text, but must
        // match in case and without a gap.
        std::size_t requests;
    } cases[] = {{"yes", 0}, {"dc", 3}, {"ls,dc,1", 3}, {"DC", 0}, {"d c", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.banner);
        // Must be set before open(), since the creation already asks for the banner.
        AdController::needFBBanner = c.banner;
        AdRequests::clear();
        DailyMissions_kv& p = open();
        p.closeThis();
        EXPECT_FALSE(p.gameObject().activeSelf());
        p.gameObject().setActive(true);
        p.closeThis();
        p.gameObject().setActive(true);
        EXPECT_EQ(AdRequests::recent(), std::vector<AdRequest>(c.requests, AdRequest{Kind::ShowBottom, true}))
            << "closing asks nothing, not even to hide";
    }
}

TEST_F(DailyMissionsTest, CreationRunsOnceWhileEnablingRepeats) {
    DailyMissions_kv& p = open();
    // Enough time for an unlock, so a check repeated on enabling would write the counter.
    LocalClock::advanceHours(30);
    p.closeThis();
    p.gameObject().setActive(true);
    EXPECT_FALSE(Settings::hasKey("dailyCounter")) << "showing the same popup again checks nothing";
}

TEST_F(DailyMissionsTest, StartsInactiveAndChecksAtFirstActivation) {
    auto& object = engine::createUIObject("DailyPopup");
    // Made inactive before the component is added, so that adding it does not yet run the check;
    // the missing oldDate below confirms this.
    object.setActive(false);
    object.addComponent<DailyMissions_kv>();
    EXPECT_FALSE(Settings::hasKey("oldDate"));
    object.setActive(true);
    EXPECT_TRUE(Settings::hasKey("oldDate"));
}

TEST_F(DailyMissionsTest, LabelsShowTheTenTitlesInOrder) {
    auto& object = engine::createUIObject("DailyPopup");
    // Kept inactive until the labels are attached, because the titles are written at activation.
    object.setActive(false);
    std::vector<engine::Text*> labels;
    auto& p = object.addComponent<DailyMissions_kv>();
    // One label more than there are titles, to show that the filling stops at the last title and
    // leaves the rest as authored.
    for (int i = 0; i < 11; ++i) {
        labels.push_back(&engine::createUIObject("Title", &object.transform()).addComponent<engine::Text>());
        labels.back()->text = "authored";
        p.missionLabels.emplace_back(*labels.back());
    }
    object.setActive(true);
    ASSERT_EQ(p.allMissions.size(), 10u);
    EXPECT_EQ(labels[0]->text, "Launch the Missile and Kill all Enemies");
    EXPECT_EQ(labels[4]->text, "Kill all the Enemies.");
    EXPECT_EQ(labels[9]->text, "Stop Terrorist Force");
    EXPECT_EQ(labels[10]->text, "authored") << "an eleventh label has no title";
}

}  // namespace
