// The stored form of a local moment: values written by earlier runs read back
// to the same local time before and after daylight-saving changes and east and
// west of Greenwich; both wraps; every day of a year round-trips; anything that
// is not such a number is refused.

#include <gtest/gtest.h>

#include <string>

#include "engine/device/time_zone.h"
#include "progression/stored_moment.h"
#include "tests/support/engine_test.h"

namespace {

using engine::DateTime;
using testing_support::EngineTest;

constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";

class StoredMomentTest : public EngineTest {};

// Texts worked out by hand from the format: UTC ticks of the local time minus
// the zone's offset then, with bit 63 set, as signed decimal.
TEST_F(StoredMomentTest, StoredTextsReadAsTheLocalTimeTheyWereWrittenAt) {
    struct Case {
        const char* rule;
        const char* stored;
        DateTime local;
    } cases[] = {
        {"UTC0", "-8584975396854775808", DateTime::fromCivil(2024, 1, 1)},
        {kBerlin, "-8584898104854775808", DateTime::fromCivil(2024, 3, 30, 12)},  // before the change, +1
        {kBerlin, "-8584897276854775808", DateTime::fromCivil(2024, 3, 31, 12)},  // after it, +2
        {kBerlin, "-8584716700854775808", DateTime::fromCivil(2024, 10, 26, 12)},  // last summer day
        {"JST-9", "-8584844104854775808", DateTime::fromCivil(2024, 6, 1, 8)},      // east
        {kNewYork, "-8584843204854775808", DateTime::fromCivil(2024, 6, 1, 20)},    // west, summer
        {kNewYork, "-8584962400854775808", DateTime::fromCivil(2024, 1, 15, 20)},   // west, winter
        {"JST-9", "-4611686324427387904", DateTime::fromCivil(1, 1, 1, 0, 30)},     // UTC before year 1: wrapped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " " + c.stored);
        ASSERT_TRUE(engine::TimeZone::setRule(c.rule));
        auto read = StoredMoment::fromText(c.stored);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->toString(), c.local.toString());
        EXPECT_EQ(StoredMoment::toText(c.local), c.stored) << "and writing gives the same text";
    }
}

TEST_F(StoredMomentTest, ReadingTakesACountJustBelowTheCeilingAsNegative) {
    ASSERT_TRUE(engine::TimeZone::setRule("<+02>-2"));
    // -1 h of UTC ticks, wrapped as the writer wraps it.
    const std::int64_t stored = static_cast<std::int64_t>(
        static_cast<std::uint64_t>(StoredMoment::kTicksCeiling - 3600 * DateTime::kTicksPerSecond) |
        StoredMoment::kLocalBit);
    auto read = StoredMoment::decode(stored);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->toString(), "0001-01-01T01:00:00");
    // Bit 62 is masked off with bit 63.
    auto both = StoredMoment::decode(stored | (std::int64_t{1} << 62));
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(*both, *read);
}

TEST_F(StoredMomentTest, EveryDayOfAYearRoundTripsInAZoneWithDaylightSaving) {
    for (const char* rule : {kBerlin, kNewYork}) {
        ASSERT_TRUE(engine::TimeZone::setRule(rule));
        int failures = 0;
        for (DateTime day = DateTime::fromCivil(2024, 1, 1); day < DateTime::fromCivil(2025, 1, 1);
             day.ticks += DateTime::kTicksPerDay) {
            for (int hour : {0, 1, 12, 23}) {  // never in a skipped hour of these zones
                DateTime local{day.ticks + hour * 3600 * DateTime::kTicksPerSecond};
                auto back = StoredMoment::fromText(StoredMoment::toText(local));
                if (!back || *back != local) {
                    ADD_FAILURE() << rule << ": " << local.toString() << " read back as "
                                  << (back ? back->toString() : "nothing");
                    if (++failures > 5) return;
                }
            }
        }
    }
}

TEST_F(StoredMomentTest, TextsThatAreNotAStoredMomentAreRefused) {
    ASSERT_TRUE(engine::TimeZone::setRule("UTC0"));
    for (const char* bad : {"", "abc", "12abc", " -8584975396854775808", "-8584975396854775808 ", "+5", "1.5",
                            "9223372036854775808", "-9223372036854775809", "0x10",
                            "4611686018427387903",  // no zone bit, past year 9999
                            "-1"}) {                // an hour-less tick before year 1 in UTC
        EXPECT_FALSE(StoredMoment::fromText(bad).has_value()) << "'" << bad << "'";
    }
    // A count without the local bit reads as it stands.
    auto raw = StoredMoment::fromText("638396640000000000");
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->toString(), "2024-01-01T00:00:00");
}

}  // namespace
