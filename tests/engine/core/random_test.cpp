// The engine's random generator.

#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"
#include "engine/core/statics.h"

namespace {

TEST(Random, HalfOpenIntegerRangesAndRepeatableSeeds) {
    engine::Random::seed(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(engine::Random::range(0, 10));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(engine::Random::range(5, 5), 5);
    EXPECT_EQ(engine::Random::range(5, 6), 5);
    engine::Random::seed(7);
    int a = engine::Random::range(0, 1'000'000);
    engine::Random::seed(7);
    EXPECT_EQ(engine::Random::range(0, 1'000'000), a);
    for (int i = 0; i < 1000; ++i) {
        float f = engine::Random::value();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
}

// Tests draw random numbers in whatever order the runner picks; a reset must
// make the first draw of a case the same as in a process of its own.
TEST(Random, TheFirstDrawAfterAResetIsTheFirstDrawOfAFreshProcess) {
    engine::Statics::resetAll();
    const int alone[] = {engine::Random::range(0, 1'000'000), engine::Random::range(0, 1'000'000)};
    const float aloneFloat = engine::Random::value();

    engine::Random::seed(123);  // an earlier test seeded it
    for (int i = 0; i < 1000; ++i) engine::Random::value();  // and drew from it
    engine::Statics::resetAll();

    EXPECT_EQ(engine::Random::range(0, 1'000'000), alone[0]);
    EXPECT_EQ(engine::Random::range(0, 1'000'000), alone[1]);
    EXPECT_EQ(engine::Random::value(), aloneFloat);
}

}  // namespace
