// The local date-time: calendar, parsing, and how the clock moves.

#include <gtest/gtest.h>

#include <limits>

#include "engine/device/local_clock.h"
#include "tests/support/engine_test.h"

namespace {

using testing_support::EngineTest;

using LocalClockTest = EngineTest;

TEST_F(LocalClockTest, MovesWithUnscaledFramesAndManualHours) {
    engine::LocalClock::setStart(*engine::DateTime::parse("2026-08-22T23:30:00"));
    world().setTimeScale(0);  // paused games still see the day change
    advance(1800);
    EXPECT_EQ(engine::LocalClock::now().toString(), "2026-08-23T00:00:00");
    engine::LocalClock::advanceHours(-48);
    EXPECT_EQ(engine::LocalClock::now().toString(), "2026-08-21T00:00:00");
    engine::LocalClock::advanceHours(1.5);
    EXPECT_EQ(engine::LocalClock::now().toString(), "2026-08-21T01:30:00");
}

TEST(DateTime, ParsesOnlyRealDatesAndTimes) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"2026-12-23T10:11:12", true}, {"2024-02-29T00:00:00", true}, {"2023-02-29T00:00:00", false},
        {"2026-13-01T00:00:00", false}, {"2026-00-10T00:00:00", false}, {"2026-04-31T00:00:00", false},
        {"2026-01-01T24:00:00", false}, {"2026-01-01 10:00:00", false}, {"2026-1-01T10:00:00", false},
        {"yesterday", false},          {"", false},                    {"2026-01-01T10:00:00Z", false},
    };
    for (const auto& c : cases) {
        auto t = engine::DateTime::parse(c.text);
        EXPECT_EQ(t.has_value(), c.ok) << c.text;
        if (t) {
            EXPECT_EQ(t->toString(), c.text);
        }
    }
    auto t = engine::DateTime::fromCivil(2026, 8, 22, 13, 4, 5);
    EXPECT_EQ(t.year(), 2026);
    EXPECT_EQ(t.month(), 8);
    EXPECT_EQ(t.day(), 22);
    EXPECT_EQ(t.hour(), 13);
    EXPECT_EQ(t.minute(), 4);
    EXPECT_EQ(t.second(), 5);
    EXPECT_EQ(engine::DateTime::fromCivil(1, 1, 1).ticks, 0);
    // One day is 864,000,000,000 ticks of 100 ns.
    EXPECT_EQ(engine::DateTime::fromCivil(1, 1, 2).ticks, 864'000'000'000LL);
}

// Scripts may move the clock by any number of hours, any number of times: it
// stops at the ends of the calendar with an error line, and never wraps
// (a sum past 64 bits of ticks would).
TEST_F(LocalClockTest, MovesPastTheCalendarStopAtItsEnds) {
    engine::LocalClock::setStart(*engine::DateTime::parse("2026-01-01T00:00:00"));
    EXPECT_FALSE(engine::LocalClock::advanceHours(2.6e11));
    EXPECT_FALSE(engine::LocalClock::advanceHours(2.6e11));
    EXPECT_EQ(engine::LocalClock::now().toString(), "9999-12-31T23:59:59");
    EXPECT_EQ(log.count("leaves the calendar"), 2);
    advance(1);  // running on at the end stays there
    EXPECT_EQ(engine::LocalClock::now().toString(), "9999-12-31T23:59:59");
    EXPECT_TRUE(engine::LocalClock::advanceHours(-24));
    EXPECT_EQ(engine::LocalClock::now().toString(), "9999-12-30T23:59:59") << "and moves back from there";

    EXPECT_FALSE(engine::LocalClock::advanceHours(-1e300));
    EXPECT_EQ(engine::LocalClock::now().toString(), "0001-01-01T00:00:00");
    EXPECT_TRUE(engine::LocalClock::advanceHours(1.5));
    EXPECT_EQ(engine::LocalClock::now().toString(), "0001-01-01T01:30:00");

    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(engine::LocalClock::advanceHours(bad));
        EXPECT_EQ(engine::LocalClock::now().toString(), "0001-01-01T01:30:00") << bad;
    }
}

}  // namespace
