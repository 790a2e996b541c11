// Host-set services: input, local clock, random, log, platform.

#include <gtest/gtest.h>

#include <set>

#include "engine/device/application.h"
#include "engine/device/system_info.h"
#include "engine/device/input.h"
#include "engine/device/local_clock.h"
#include "engine/core/random.h"
#include "tests/support/engine_test.h"

namespace {

using testing_support::EngineTest;
using engine::KeyCode;

using InputTest = EngineTest;

// Exercises the services a host sets up by changing state by hand and reading it back through
// static calls. Key events and clock changes made through the world are read after step() or
// advance() has moved the frame on, so those tests use the engine fixture. The other tests need no
// world. Random, the log and Application are process-wide, so their tests seed, capture or reset
// first and do not depend on what ran earlier.
TEST_F(InputTest, DownAndUpLastOneFrameHeldLastsUntilRelease) {
    auto& input = world().input();
    input.press(KeyCode::Escape);
    step();
    EXPECT_TRUE(engine::Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(engine::Input::GetKey(KeyCode::Escape));
    // No new event arrives before this step, which ends the down edge while the key stays held.
    step();
    EXPECT_FALSE(engine::Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(engine::Input::GetKey(KeyCode::Escape));
    input.release(KeyCode::Escape);
    step();
    EXPECT_TRUE(engine::Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(engine::Input::GetKey(KeyCode::Escape));
    input.press(KeyCode::L);
    input.press(KeyCode::L);  // a repeat is not a second press
    step();
    EXPECT_TRUE(engine::Input::GetKeyDown(KeyCode::L));
}

// The result compares directly with a KeyCode and tests false for an unknown name. Digits map to
// the Alpha keys, so "7" gives Alpha7, and keyName turns the key parsed from "f" back into the
// capital "F".
TEST(KeyNames, ParseBothCasesAndRejectUnknown) {
    EXPECT_EQ(engine::parseKey("escape"), KeyCode::Escape);
    EXPECT_EQ(engine::parseKey("Escape"), KeyCode::Escape);
    EXPECT_EQ(engine::parseKey("L"), KeyCode::L);
    EXPECT_EQ(engine::parseKey("f"), KeyCode::F);
    EXPECT_EQ(engine::parseKey("7"), KeyCode::Alpha7);
    EXPECT_EQ(engine::parseKey("space"), KeyCode::Space);
    EXPECT_FALSE(engine::parseKey("hyperdrive"));
    EXPECT_FALSE(engine::parseKey(""));
    EXPECT_EQ(engine::keyName(KeyCode::F), "F");
}

using LocalClockTest = EngineTest;

TEST_F(LocalClockTest, MovesWithUnscaledFramesAndManualHours) {
    engine::LocalClock::setStart(*engine::DateTime::parse("2026-08-22T23:30:00"));
    world().setTimeScale(0);  // paused games still see the day change
    // 1800 seconds take 23:30 to exactly midnight. A clock that followed scaled time would stay at
    // 23:30 here, because the scale is 0.
    advance(1800);
    EXPECT_EQ(engine::LocalClock::now().toString(), "2026-08-23T00:00:00");
    // Hours may be negative or fractional and add to the time already reached: 48 back from 23
    // August is 21 August, then 1.5 on is 01:30.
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
    // The rows cover leap years (29 February exists in 2024, not in 2023), month and day ranges,
    // hour 24, a missing T, a one-digit month and trailing text such as Z.
    for (const auto& c : cases) {
        auto t = engine::DateTime::parse(c.text);
        EXPECT_EQ(t.has_value(), c.ok) << c.text;
        // A refused text leaves the optional empty, so only accepted ones are read back, and those
        // must print exactly as they were written.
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
    // Ticks count from the start of year 1, and a time left out means midnight, so the first day
    // is 0.
    EXPECT_EQ(engine::DateTime::fromCivil(1, 1, 1).ticks, 0);
    // One day is 864,000,000,000 ticks of 100 ns.
    EXPECT_EQ(engine::DateTime::fromCivil(1, 1, 2).ticks, 864'000'000'000LL);
}

TEST(Random, HalfOpenIntegerRangesAndRepeatableSeeds) {
    engine::Random::seed(42);
    std::set<int> seen;
    // The fixed seed makes the draws repeat. With 2000 draws over ten values each one turns up,
    // and comparing whole sets also proves that the upper bound 10 is never returned.
    for (int i = 0; i < 2000; ++i) seen.insert(engine::Random::range(0, 10));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // An empty range gives its lower bound, and a range of width one has just that value to give.
    EXPECT_EQ(engine::Random::range(5, 5), 5);
    EXPECT_EQ(engine::Random::range(5, 6), 5);
    engine::Random::seed(7);
    int a = engine::Random::range(0, 1'000'000);
    // Each draw comes straight after its seeding; another draw in between would move the sequence
    // on and the two would differ.
    engine::Random::seed(7);
    EXPECT_EQ(engine::Random::range(0, 1'000'000), a);
    for (int i = 0; i < 1000; ++i) {
        float f = engine::Random::value();
        ASSERT_GE(f, 0.0f);
        // Unlike the integer range, the upper end is allowed here.
        ASSERT_LE(f, 1.0f);
    }
}

TEST(Log, SinksSeeLinesInOrderAndTheAppFormatCarriesClockAndLevel) {
    // The capture has to exist before the lines are logged, as it is expected to hold exactly
    // these two.
    engine::LogCapture capture;
    engine::Log::info("hello");
    engine::Log::error("broken");
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_TRUE(capture.has(engine::LogLevel::Info, "hello"));
    EXPECT_TRUE(capture.has(engine::LogLevel::Error, "broken"));
    // Level and text must match on the same line: "broken" was captured, but as an error.
    EXPECT_FALSE(capture.has(engine::LogLevel::Info, "broken"));
    // The time takes eight characters with three decimals, so 12.345 gets two spaces in front and
    // 0.000 gets three.
    EXPECT_EQ(engine::Log::format({engine::LogLevel::Info, "text", 12.345}), "[  12.345] I text");
    EXPECT_EQ(engine::Log::format({engine::LogLevel::Error, "text", 0}), "[   0.000] E text");
}

TEST(Application, PlatformNamesAndDeploymentIdentifiers) {
    testing_support::resetProcessState();
    engine::RuntimePlatform p{};
    EXPECT_TRUE(engine::Application::parsePlatform("android", p));
    EXPECT_EQ(p, engine::RuntimePlatform::Android);
    EXPECT_TRUE(engine::Application::parsePlatform("ios", p));
    EXPECT_EQ(p, engine::RuntimePlatform::IPhonePlayer);
    // Names match in lower case only, and parsing fills p without changing the platform the
    // application reports.
    EXPECT_FALSE(engine::Application::parsePlatform("Android", p));
    EXPECT_EQ(engine::Application::platform(), engine::RuntimePlatform::Other) << "the desktop is other";
    EXPECT_FALSE(engine::Application::identifier().empty());
    EXPECT_FALSE(engine::SystemInfo::deviceUniqueIdentifier().empty());
}

TEST(Application, UrlsGoToTheInstalledOpener) {
    testing_support::resetProcessState();
    std::vector<std::string> opened;
    engine::Application::setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // The spaces and the semicolon must reach the opener unchanged, as part of one string.
    EXPECT_TRUE(engine::Application::openURL("market://details?id=com.example; rm -rf /"));
    EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.example; rm -rf /"}));
    // The opener holds a reference to the local vector, so it is taken out before the vector goes
    // out of scope.
    engine::Application::setUrlOpener(nullptr);
    engine::LogCapture capture;
    EXPECT_FALSE(engine::Application::openURL("--help")) << "an option-looking URL never reaches xdg-open";
    EXPECT_TRUE(capture.contains("refusing"));
}

}  // namespace
