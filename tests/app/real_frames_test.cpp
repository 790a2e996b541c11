#include <gtest/gtest.h>

#include <vector>

#include "app/real_frames.h"

namespace {

// The window and the page step the game by the real clock: a stall must not
// become seconds of game time in one step, and an empty frame would divide by 0.
TEST(RealFrames, AStallCountsATenthOfASecondAndNoFrameIsEmpty) {
    const struct {
        double elapsed, stepped;
    } cases[] = {{1.0 / 60, 1.0 / 60}, {0.1, 0.1}, {4.0, 0.1}, {0, 1e-4}, {-0.5, 1e-4}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(app::realFrameSeconds(c.elapsed), c.stepped) << c.elapsed;
}

TEST(RealFrames, TheMedianOfTheFrameTimesIsTheMiddleOneOrNothing) {
    const struct {
        std::vector<double> samples;
        double median;
    } cases[] = {{{}, 0}, {{5}, 5}, {{9, 1, 5}, 5}, {{4, 1, 3, 2}, 3}, {{2, 2, 7}, 2}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(app::median(c.samples), c.median) << c.samples.size();
}

}  // namespace
