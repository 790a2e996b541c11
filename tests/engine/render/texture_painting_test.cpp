/*
 * Checks the painting helpers by sampling what they return: noise over a grid of points, one small
 * picture read back byte by byte, and the smooth step inside and beyond its edges. The tests share
 * no state. Noise values are compared for exact equality, so sample points and period shifts have
 * to be free of rounding.
 */
#include "engine/render/texture_painting.h"

#include <gtest/gtest.h>

namespace engine::painting {
namespace {

TEST(TexturePainting, NoiseStaysInRangeAndRepeatsOnlyWhenAskedTo) {
    // Steps of 3/8 and 5/16 cell are exact in binary, so a period on is the same fraction.
    for (int i = 0; i < 52; ++i)
        for (int j = 0; j < 62; ++j) {
            const float x = -9.75f + 0.375f * static_cast<float>(i), y = -9.75f + 0.3125f * static_cast<float>(j);
            float n = noise(x, y, 7);
            EXPECT_GE(n, 0.0f);
            EXPECT_LE(n, 1.0f);
            // A tiling picture shows no seam: one period on is the same value.
            EXPECT_EQ(noise(x, y, 7, 4), noise(x + 4, y - 8, 7, 4)) << x << ", " << y;
        }
    int differing = 0;
    // Counts how many of 16 points differ from the point four cells further on. A few chance
    // matches are allowed; a period of four would give 0.
    for (int i = 0; i < 16; ++i) differing += noise(0.5f + i, 0.5f, 7) != noise(4.5f + i, 0.5f, 7);
    EXPECT_GT(differing, 8) << "untiled noise must not repeat every four cells";
    EXPECT_EQ(noise(2.5f, 3.25f, 7), noise(2.5f, 3.25f, 7, 0));
    EXPECT_NE(noise(2.5f, 3.25f, 7), noise(2.5f, 3.25f, 8)) << "the seed changes the grain";
}

TEST(TexturePainting, PaintFillsRowsFromTheTopStartingOpaqueWhite) {
    auto picture = paint(3, 2, [](int x, int y, float c[4]) {
        if (x == 0) return;  // left as it starts
        c[0] = 0.5f, c[1] = static_cast<float>(y), c[2] = 2.0f, c[3] = -1.0f;
    });
    ASSERT_EQ(picture->width(), 3);
    ASSERT_EQ(picture->height(), 2);
    auto px = picture->pixels();
    // Four bytes per pixel, row after row: x 2, y 1, k 1 is byte (1 * 3 + 2) * 4 + 1 = 21.
    auto at = [&](int x, int y, int k) { return px[(static_cast<std::size_t>(y) * 3 + x) * 4 + k]; };
    for (int y = 0; y < 2; ++y) {
        for (int k = 0; k < 4; ++k) EXPECT_EQ(at(0, y, k), 255);
        // 0.5 * 255 is 127.5, so the conversion has to round; cutting off would give 127.
        EXPECT_EQ(at(2, y, 0), 128);
        EXPECT_EQ(at(2, y, 1), y * 255);
        EXPECT_EQ(at(2, y, 2), 255) << "clamped above";
        EXPECT_EQ(at(2, y, 3), 0) << "clamped below";
    }
}

TEST(TexturePainting, SmoothStepsBothWays) {
    EXPECT_EQ(smooth(0, 1, -1), 0);
    EXPECT_EQ(smooth(0, 1, 2), 1);
    EXPECT_FLOAT_EQ(smooth(0, 1, 0.5f), 0.5f);
    EXPECT_EQ(smooth(1, 0, 2), 0) << "a backwards step falls";
    EXPECT_EQ(smooth(1, 0, -1), 1);
}

}  // namespace
}  // namespace engine::painting
