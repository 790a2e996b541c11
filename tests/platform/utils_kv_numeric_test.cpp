// Numeric helpers: every expected value is exact, to the bit, because the
// game's feel (follow steps, angle wrapping) depends on single versus double
// precision where the helpers say so.

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <set>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if defined(__SSE__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

#include "engine/core/random.h"
#include "platform/utils_kv.h"

namespace {

// Exact float equality that also tells -0 from +0 and prints every digit.
::testing::AssertionResult sameFloat(float actual, float expected) {
    // Comparing bits separates -0 from +0, which == treats as equal, and accepts a NaN with the
    // same bits, which == would reject.
    if (std::bit_cast<std::uint32_t>(actual) == std::bit_cast<std::uint32_t>(expected))
        return ::testing::AssertionSuccess();
    std::ostringstream out;
    // Nine significant digits are enough to tell any two floats apart, so a failure by one unit in
    // the last place does not print two equal numbers.
    out << std::setprecision(9) << actual << " where " << expected << " was expected";
    return ::testing::AssertionFailure() << out.str();
}

// One unit in the last place at 1.0f.
const float kUlp1 = std::ldexp(1.0f, -23);

// At most one turn of 360 is added or subtracted, and only beyond the bounds: 181 becomes -179,
// while 180 and -180 stay. Larger angles may remain outside, as 541 gives 181 and 720 gives 360,
// so callers must pass angles within one turn of the range to get a result inside it.
TEST(UtilsKvNumeric, Angle180CorrectsOnce) {
    const struct {
        float angle, expected;
    } cases[] = {
        {181, -179}, {-181, 179}, {180, 180},   {-180, -180}, {540, 180},     {-540, -180},
        {541, 181},  {0, 0},      {-0.0f, -0.0f}, {179.5f, 179.5f}, {720, 360},
    };
    for (const auto& c : cases) EXPECT_TRUE(sameFloat(Utils_kv::Angle180(c.angle), c.expected)) << c.angle;
}

TEST(UtilsKvNumeric, IsInRangeHasInclusiveBoundsComputedInDouble) {
    const struct {
        float x, start, end;
        bool expected;
        const char* why;
    } cases[] = {
        {1.5f, 1, 0.5f, true, "upper bound inclusive"},
        {0.5f, 1, 0.5f, true, "lower bound inclusive"},
        {1.6f, 1, 0.5f, false, "above"},
        {0.4f, 1, 0.5f, false, "below"},
        {1, 1, 0, true, "zero tolerance"},
        // In float, 1 + 6e-8 rounds up to the next float and would let x in.
        {1 + kUlp1, 1, 6e-8f, false, "upper bound not rounded to float"},
        {1 - kUlp1 / 2, 1, 3e-8f, false, "lower bound not rounded to float"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils_kv::IsInRange(c.x, c.start, c.end), c.expected) << c.why;
}

// Returns the new value, not a step. When the signs differ, the increase is ignored and the result
// lands just across zero, so 0.5 towards -2 gives -0.0001 and not -0.5. The small negative value
// is needed because zero counts as positive: landing on 0 would make the next call cross again,
// without end. With equal signs it moves by the increase and stops at the target.
TEST(UtilsKvNumeric, SmoothFollowStepsAndCarriesAcrossZeroFirst) {
    const struct {
        float current, target, increase, expected;
    } cases[] = {
        {0.5f, -2, 1, -0.0001f},  // signs differ: just across zero
        {-0.5f, 2, 1, 0},
        {0, -3, 1, -0.0001f},  // zero counts as positive
        {0, 3, 1, 1},
        {-0.0f, 3, 1, 1},
        {2.5f, 3, 1, 3},  // clamped at the target
        {3, 2.5f, 1, 2.5f},
        {-3, -1, 1, -2},
        {-1, -3, 1, -2},
        {-2.5f, -3, 1, -3},
        {2, 2, 1, 2},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameFloat(Utils_kv::SmoothFollow(c.current, c.target, c.increase), c.expected))
            << c.current << " -> " << c.target;
}

// Returns the step to add, not the new value. Its size is the difference of the magnitudes divided
// by inverseSpeed, capped by fwd or back according to direction, then cut to what remains: 9 to 10
// with 0.5 gives 2, which is reduced to 1. Values that are approximately equal give 0.
TEST(UtilsKvNumeric, LerpFollowStepNeverOvershoots) {
    // In the last row the raw step is huge and is capped at 17.4 units in the last place. The
    // target is only 17 away, so the overshoot test must see the extra 0.4, which a float sum
    // would round off. Seventeen units are also enough to pass the relative tolerance, which would
    // otherwise turn the step into 0.
    const struct {
        float current, target, inverseSpeed, fwd, back, expected;
        const char* why;
    } cases[] = {
        {0, 10, 2, 3, 1, 3, "step 5 capped by the forward speed"},
        {9, 10, 0.5f, 3, 1, 1, "would overshoot: the remaining distance"},
        {10, 0, 2, 3, 1, -1, "backwards, capped by the back speed"},
        {10, 9.5f, 0.1f, 3, 3, -0.5f, "backwards overshoot"},
        {-5, 5, 1, 3, 3, 0, "equal magnitudes give a zero step"},
        {-5, -4, 2, 3, 3, 0.5f, "magnitudes, not values"},
        {5, 5, 1, 3, 3, 0, "equal"},
        {1000000, 1000001, 1, 5, 5, 0, "within the relative tolerance"},
        {1000000, 1000002, 1, 5, 5, 2, "just outside it"},
        // 1 + 17.4 ulp rounds to the target in float but exceeds it in double.
        {1, 1 + 17 * kUlp1, 1e-9f, 17.4f * kUlp1, 1, 17 * kUlp1, "overshoot test in double"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameFloat(Utils_kv::LerpFollowStep(c.current, c.target, c.inverseSpeed, c.fwd, c.back),
                              c.expected))
            << c.why;
}

// On a sign change the step is the given rate towards the target, cut to the remaining distance:
// from -1 to 5 with rate 10 the step is 6. Otherwise it is the divided difference capped by
// maxSpeed, as from 1 to 5, where 4 becomes 3. From 0 to -4 the result is -2, the crossing rate,
// and not the -3 an ordinary capped step would give.
TEST(UtilsKvNumeric, LerpFollowStepChangeSignUsesTheCrossingRate) {
    const struct {
        float current, target, inverseSpeed, maxSpeed, change, expected;
        const char* why;
    } cases[] = {
        {-5, 5, 1, 3, 2, 2, "crossing rate, whatever the step"},
        {5, -5, 1, 3, 2, -2, "crossing downwards"},
        {-1, 5, 1, 3, 10, 6, "crossing, but never past the target"},
        {0, -4, 1, 3, 2, -2, "zero counts as positive"},
        {1, 5, 1, 3, 2, 3, "same sign: capped step"},
        {0.5f, 0, 1, 3, 2, -0.5f, "a target of about 0 is no crossing"},
        {-0.5f, 0, 1, 3, 2, 0.5f, "a target of about 0 is no crossing"},
        {3, 3, 1, 3, 2, 0, "equal"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameFloat(
            Utils_kv::LerpFollowStepChangeSign(c.current, c.target, c.inverseSpeed, c.maxSpeed, c.change),
            c.expected))
            << c.why;
}

// Both steps divide the remaining way by inverseSpeed, but the angle version first takes the
// shortest turn. From 350 to 10 that is 20 / 2 = 10, against -340 / 2 = -170 for plain numbers,
// and from 0 to 720 the angle has nothing left to turn. Tiny remainders give exactly 0, so a
// follower comes to rest instead of creeping on.
TEST(UtilsKvNumeric, DividedFollowStepsCoverAShareOfTheRest) {
    const struct {
        float current, target, inverseSpeed, angleStep, step;
    } cases[] = {
        {350, 10, 2, 10, -170},  // the turn is +20 through 0; the plain step is not
        {10, 350, 2, -10, 170},
        {0, 180, 1, 180, 180},
        {0, -180, 1, 180, -180},  // a half turn is always +180
        {0, 720, 1, 0, 720},
        {1, 1.0005f, 2, 0, 0},    // below 0.001
        {0, 0.002f, 2, 0.001f, 0.001f},
        {0, 10, 4, 2.5f, 2.5f},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(sameFloat(Utils_kv::DividedFollowAngleStep(c.current, c.target, c.inverseSpeed), c.angleStep))
            << c.current << " -> " << c.target;
        EXPECT_TRUE(sameFloat(Utils_kv::DividedFollowStep(c.current, c.target, c.inverseSpeed), c.step))
            << c.current << " -> " << c.target;
    }
    // The rule works per component: 10 and -10 are halved while the 0.0005 in the middle gives 0,
    // so one axis can rest while the others still move.
    EXPECT_EQ(Utils_kv::SmoothVector({0, 0, 0}, {10, 0.0005f, -10}, 2), (engine::Vector3{5, 0, -5}));
}

// The result is 1 minus the shortest turn divided by the offset, held at 0 from the offset
// onwards. From 350 to 10 the turn is 20, so an offset of 40 gives 0.5; a half turn against 90
// gives 0 and not -1. The side of the turn does not matter.
TEST(UtilsKvNumeric, AngleTarget01FallsLinearlyToZeroAtTheOffset) {
    const struct {
        float current, target, offset, expected;
    } cases[] = {
        {0, 45, 90, 0.5f}, {0, -45, 90, 0.5f}, {0, 180, 90, 0}, {0, 0, 90, 1}, {350, 10, 40, 0.5f}, {0, 90, 90, 0},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameFloat(Utils_kv::AngleTarget01(c.current, c.target, c.offset), c.expected));
}

// Changes pos2 relative to pos and returns it. With shortAngle, a difference beyond 180 is
// corrected by 360 towards pos: 350 against 0 becomes -10, and 0 against 200 becomes 360. Without
// it, a nonzero difference smaller than 180 gets 360 added, so 10 becomes 370 and -10 becomes 350.
// A difference of exactly 180 is left alone in both modes.
TEST(UtilsKvNumeric, NormalizeAngleMakesOneCorrectionPerComponent) {
    const struct {
        engine::Vector3 pos, pos2;
        bool shortAngle;
        engine::Vector3 expected;
    } cases[] = {
        {{0, 0, 0}, {350, 10, 190}, true, {-10, 10, -170}},
        {{0, 0, 0}, {350, 10, 190}, false, {350, 370, 190}},
        {{0, 0, 0}, {600, -600, 0}, true, {240, -240, 0}},   // one correction only
        {{0, 0, 0}, {180, -180, 181}, true, {180, -180, -179}},
        {{10, 10, 10}, {10, 10, 10}, false, {10, 10, 10}},  // equal: unchanged
        {{0, 0, 0}, {-10, 180, -180}, false, {350, 180, -180}},
        {{100, 200, 300}, {0, 0, 0}, true, {0, 360, 360}},
    };
    for (const auto& c : cases) {
        engine::Vector3 r = Utils_kv::normalizeAngle(c.pos, c.pos2, c.shortAngle);
        EXPECT_TRUE(sameFloat(r.x, c.expected.x) && sameFloat(r.y, c.expected.y) && sameFloat(r.z, c.expected.z))
            << r.x << ", " << r.y << ", " << r.z;
    }
}

// Zero stays a bare number without a suffix. INT_MIN must print all its digits, although its
// magnitude does not fit in an int, so the sign cannot be split off by negating.
TEST(UtilsKvNumeric, NbToPosGivesOrdinalTexts) {
    const struct {
        int nb;
        const char* text;
    } cases[] = {
        {0, "0"},      {1, "1st"},    {2, "2nd"},    {3, "3rd"},     {4, "4th"},
        {11, "11th"},  {12, "12th"},  {13, "13th"},  {21, "21th"},   {22, "22th"},
        {23, "23th"},  {100, "100th"}, {-1, "-1th"}, {INT_MIN, "-2147483648th"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils_kv::NbToPos(c.nb), c.text);
}

TEST(UtilsKvNumeric, GroundPlaneHelpersDropTheHeight) {
    EXPECT_EQ(Utils_kv::V3ToV2({1, 2, 3}), (engine::Vector2{1, 3}));
    EXPECT_TRUE(sameFloat(Utils_kv::DistanceFast({0, 5, 0}, {3, -7, -4}), 7));
    EXPECT_TRUE(Utils_kv::IntToBool(-1) && !Utils_kv::IntToBool(0) && Utils_kv::IntToBool(INT_MIN));
    EXPECT_EQ(Utils_kv::BoolToInt(true) - Utils_kv::BoolToInt(false), 1);
}

// The fixed seed makes the run repeatable. Comparing whole sets checks both directions: a value
// out of range would appear as an extra member, and one that never comes up would be absent. With
// 2000 rounds, missing a value by chance is practically impossible.
TEST(UtilsKvNumeric, RandomPicksStayInTheirHalfOpenRanges) {
    engine::Random::seed(7);
    std::set<int> picks, senses, ifs;
    for (int i = 0; i < 2000; ++i) {
        picks.insert(Utils_kv::nbRandom(3));
        senses.insert(Utils_kv::nbRandomSens());
        ifs.insert(Utils_kv::nbRandomIf());
        // The upper bound is excluded, so a range of one can give only 0.
        EXPECT_EQ(Utils_kv::nbRandom(1), 0);
    }
    EXPECT_EQ(picks, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(senses, (std::set<int>{-1, 1}));
    EXPECT_EQ(ifs, (std::set<int>{0, 1}));
}

// --- The engine math underneath ------------------------------------------------

TEST(UtilsKvMath, ApproximatelyUsesTheSmallestFloatTheProcessorKeeps) {
    const float tiny = kvnum::smallestPositiveFloat();
    EXPECT_EQ(tiny, std::numeric_limits<float>::denorm_min()) << "this build runs with subnormals";
    // The difference must be strictly below the larger of two limits: a millionth of the greater
    // magnitude, or eight times the smallest float, which takes over near zero. Hence 7 * tiny
    // passes and 8 * tiny fails, and 1e6 against 1e6 + 1 passes because the limit there is just
    // above 1.
    const struct {
        float a, b;
        bool expected;
    } cases[] = {
        {0, 7 * tiny, true},   {0, 8 * tiny, false},  {1, 1 + kUlp1, true}, {1, 1.000002f, false},
        {-1, 1, false},        {0, -0.0f, true},      {1e6f, 1e6f + 1, true},
    };
    for (const auto& c : cases) EXPECT_EQ(kvnum::Approximately(c.a, c.b), c.expected) << c.a << " ~ " << c.b;
}

#if defined(__SSE__)
TEST(UtilsKvMath, SmallestFloatIsTheSmallestNormalWhenSubnormalsAreFlushed) {
    // The control register belongs to the thread, so it has to be restored after each probe.
    // Otherwise the first mode would mix into the second probe, and both would leak into whatever
    // runs next on this thread.
    const unsigned saved = _mm_getcsr();
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    float flushed = kvnum::detectSmallestPositiveFloat();
    _mm_setcsr(saved);
    // This mode reads subnormal inputs as zero, while the one above turns subnormal results into
    // zero. Either alone must be detected.
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
    float zeroed = kvnum::detectSmallestPositiveFloat();
    _mm_setcsr(saved);

    // Checked only after the register is restored, so the comparisons themselves run in normal
    // mode. The last check shows that detection follows the mode in force at the call and keeps no
    // earlier answer.
    EXPECT_EQ(flushed, std::numeric_limits<float>::min());
    EXPECT_EQ(zeroed, std::numeric_limits<float>::min());
    EXPECT_EQ(kvnum::detectSmallestPositiveFloat(), std::numeric_limits<float>::denorm_min());
}
#endif

// Results lie above -180 and up to 180, so a half turn comes out as +180 whichever way it was
// given. From 10 to 350 the raw 340 is past 180 and becomes -20; whole turns, as from -720 to 0,
// vanish.
TEST(UtilsKvMath, DeltaAngleIsTheShortestSignedTurn) {
    const struct {
        float current, target, expected;
    } cases[] = {
        {350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {0, -180, 180}, {0, 540, 180}, {-720, 0, 0}, {90, 90, 0},
    };
    for (const auto& c : cases) EXPECT_TRUE(sameFloat(kvnum::DeltaAngle(c.current, c.target), c.expected));
    // Floats near 360 are about 3e-5 apart, so 360 - 1e-7 rounds to 360. Repeat can therefore
    // return the length itself, and callers must not rely on the result being strictly below it.
    EXPECT_TRUE(sameFloat(kvnum::Repeat(-1e-7f, 360), 360)) << "clamped into [0, length]";
    EXPECT_TRUE(sameFloat(kvnum::Repeat(725, 360), 5));
}

}  // namespace
