// The local time zone: offsets by rule around daylight-saving changes in both
// hemispheres, fixed offsets east and west, local times that happen twice or
// never, bad rules, and the machine's zone agreeing with the C library.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/core/statics.h"
#include "engine/device/time_zone.h"
#include "tests/support/engine_test.h"

namespace {

using engine::DateTime;
using engine::TimeZone;
using testing_support::EngineTest;

// Checks UTC offsets against POSIX-style zone rules, asked both by UTC moment and by local time,
// then against the C library. The zone in force is static state: setRule() replaces it, a refused
// rule leaves it alone, and useSystem() turns to the machine's zone, so each table row sets its
// rule before asking. Offsets are in ticks, so the hours in the tables are multiplied by this
// constant. The last fixture also changes the TZ variable and puts it back.
constexpr std::int64_t kHour = 3600 * DateTime::kTicksPerSecond;
// The sign counts hours west of UTC, so CET-1 is one hour ahead. Daylight time runs from the last
// Sunday of March at 02:00 standard time to the last Sunday of October at 03:00 daylight time;
// both are 01:00 UTC.
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
// The changes are at 02:00 local time, but from different offsets: 07:00 UTC in March and 06:00
// UTC in November.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";
// The start in October falls later in the year than the end in April, so daylight time wraps round
// the new year.
constexpr const char* kSydney = "AEST-10AEDT,M10.1.0,M4.1.0/3";

std::int64_t utc(int y, int mo, int d, int h, int mi = 0, int s = 0) { return DateTime::fromCivil(y, mo, d, h, mi, s).ticks; }

class TimeZoneTest : public EngineTest {};

// Most changes are tested one second before and exactly on the moment, which must already have the
// new offset: Berlin has 1 hour at 00:59:59 UTC and 2 hours at 01:00:00.
TEST_F(TimeZoneTest, OffsetsChangeAtTheRulesUtcMoments) {
    struct Case {
        const char* rule;
        std::int64_t at;
        double hours;
        bool daylight;
    } cases[] = {
        {kBerlin, utc(2024, 3, 31, 0, 59, 59), 1, false},
        {kBerlin, utc(2024, 3, 31, 1), 2, true},
        {kBerlin, utc(2024, 10, 27, 0, 59, 59), 2, true},
        {kBerlin, utc(2024, 10, 27, 1), 1, false},
        {kBerlin, utc(2024, 1, 15, 12), 1, false},
        {kNewYork, utc(2024, 3, 10, 6, 59, 59), -5, false},
        {kNewYork, utc(2024, 3, 10, 7), -4, true},
        {kNewYork, utc(2024, 11, 3, 5, 59, 59), -4, true},
        {kNewYork, utc(2024, 11, 3, 6), -5, false},
        {kSydney, utc(2024, 1, 15, 0), 11, true},  // southern summer spans the new year
        {kSydney, utc(2024, 4, 6, 15, 59, 59), 11, true},
        {kSydney, utc(2024, 4, 6, 16), 10, false},
        {kSydney, utc(2024, 10, 5, 15, 59, 59), 10, false},
        {kSydney, utc(2024, 10, 5, 16), 11, true},
        {"JST-9", utc(2024, 7, 1, 0), 9, false},
        {"<+0545>-5:45", utc(2024, 7, 1, 0), 5.75, false},
        {"<-03>3", utc(2024, 7, 1, 0), -3, false},
        {"UTC0", utc(1, 1, 1, 0), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " at " + DateTime{c.at}.toString() + " UTC");
        // A refused rule would leave the previous row's zone in force, so the test stops here
        // instead of comparing against the wrong one.
        ASSERT_TRUE(TimeZone::setRule(c.rule));
        EXPECT_EQ(TimeZone::utcOffsetAtUtc(c.at), static_cast<std::int64_t>(c.hours * kHour));
        EXPECT_EQ(TimeZone::isDaylightAtUtc(c.at), c.daylight);
    }
}

// Berlin's clocks jump from 02:00 to 03:00 in March and fall from 03:00 to 02:00 in October, so
// 02:30 has no single offset on either day and takes 1 hour. The neighbouring rows pin the edges
// of that hour.
TEST_F(TimeZoneTest, LocalTimesThatHappenTwiceOrNeverTakeTheStandardOffset) {
    struct Case {
        const char* rule;
        DateTime local;
        double hours;
    } cases[] = {
        {kBerlin, DateTime::fromCivil(2024, 3, 31, 1, 59, 59), 1},
        {kBerlin, DateTime::fromCivil(2024, 3, 31, 2, 30), 1},  // skipped
        {kBerlin, DateTime::fromCivil(2024, 3, 31, 3, 0), 2},
        {kBerlin, DateTime::fromCivil(2024, 10, 27, 1, 59, 59), 2},
        {kBerlin, DateTime::fromCivil(2024, 10, 27, 2, 30), 1},  // twice
        {kBerlin, DateTime::fromCivil(2024, 10, 27, 3, 0), 1},
        {kNewYork, DateTime::fromCivil(2024, 3, 10, 2, 30), -5},  // skipped
        {kNewYork, DateTime::fromCivil(2024, 11, 3, 1, 30), -5},  // twice
        {kNewYork, DateTime::fromCivil(2024, 11, 3, 0, 59), -4},
        {kSydney, DateTime::fromCivil(2024, 4, 7, 2, 30), 10},  // twice
        {kSydney, DateTime::fromCivil(2024, 10, 6, 2, 30), 10},  // skipped
        {kSydney, DateTime::fromCivil(2024, 12, 25, 12, 0), 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " at local " + c.local.toString());
        ASSERT_TRUE(TimeZone::setRule(c.rule));
        EXPECT_EQ(TimeZone::utcOffsetAtLocal(c.local), static_cast<std::int64_t>(c.hours * kHour));
    }
}

TEST_F(TimeZoneTest, BadRulesAreRefusedAndKeepTheZone) {
    ASSERT_TRUE(TimeZone::setRule(kBerlin));
    // Among the faults are short names, a missing offset, hour 25, month 13, week 6, weekday 7,
    // day 366, minute 60, a start without an end and a trailing space.
    for (const char* bad : {"", "X", "CE-1", "CET", "CET-25", "CET-1CEST,M13.1.0,M10.5.0", "CET-1CEST,M3.5.0",
                            "CET-1CEST,M3.6.0,M10.5.0", "CET-1CEST,M3.5.7,M10.5.0", "CET-1CEST,J366,J10",
                            "CET-1:60", "<AB>1", "CET-1 "}) {
        SCOPED_TRACE(bad);
        // Cleared for each rule, so an error line left by an earlier one cannot satisfy the check.
        log.clear();
        EXPECT_FALSE(TimeZone::setRule(bad));
        EXPECT_TRUE(log.has(engine::LogLevel::Error, "time zone: cannot read the rule '" + std::string(bad) + "'"));
        EXPECT_EQ(TimeZone::rule(), kBerlin);
    }
}

TEST_F(TimeZoneTest, ResetGoesBackToTheMachinesZone) {
    ASSERT_TRUE(TimeZone::setRule("JST-9"));
    engine::Statics::resetAll();
    EXPECT_EQ(TimeZone::rule(), "");
}

// The machine's zone comes from the C library; with TZ set to a rule the two
// readings of the same rule agree on every hour of two years.
class SystemZoneTest : public EngineTest {
protected:
    SystemZoneTest() {
        // Copied into a string, because the pointer from getenv may not survive the later setenv.
        if (const char* tz = std::getenv("TZ")) saved = tz;
    }
    ~SystemZoneTest() override {
        if (saved)
            setenv("TZ", saved->c_str(), 1);
        else
            unsetenv("TZ");
        // The C library rereads TZ here, so this has to follow the restoring of the variable.
        tzset();
    }
    // Empty when TZ was not set at all, which is restored differently from a TZ set to an empty
    // text.
    std::optional<std::string> saved;
};

TEST_F(SystemZoneTest, AgreesWithTheCLibraryHourByHour) {
    for (const char* rule : {kBerlin, kNewYork, kSydney, "JST-9"}) {
        SCOPED_TRACE(rule);
        setenv("TZ", rule, 1);
        tzset();
        // Counted rather than expected hour by hour: the two years hold 17,544 hours, and one
        // wrong rule would flood the output.
        int mismatches = 0;
        for (int year : {2024, 2031}) {
            // These rules change on whole UTC hours, so hourly steps land on each change exactly.
            for (std::int64_t at = utc(year, 1, 1, 0); at < utc(year + 1, 1, 1, 0); at += kHour) {
                TimeZone::useSystem();
                // Both readings go through the same static zone, so the system's answers are kept
                // before setRule() replaces it.
                const std::int64_t system = TimeZone::utcOffsetAtUtc(at);
                const bool systemDaylight = TimeZone::isDaylightAtUtc(at);
                TimeZone::setRule(rule);
                if (system != TimeZone::utcOffsetAtUtc(at) || systemDaylight != TimeZone::isDaylightAtUtc(at))
                    ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

}  // namespace
