// Sprites: a rectangle inside a texture.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "engine/render/sprite.h"

namespace {

using engine::Rect;
using engine::Sprite;
using engine::Texture2D;

// Checks the defaults of a sprite that covers its whole texture, and the sizes and arguments the
// constructor refuses by throwing.
TEST(SpriteTest, WholeCoversTheTextureWithTheCentreAsPivot) {
    auto texture = std::make_shared<const Texture2D>(40, 30);
    auto sprite = Sprite::whole(texture, "house ad");
    EXPECT_EQ(sprite->texture(), texture);
    EXPECT_EQ(sprite->rect(), (Rect{0, 0, 40, 30}));
    EXPECT_EQ(sprite->pivot(), (engine::Vector2{0.5f, 0.5f}));
    EXPECT_EQ(sprite->pixelsPerUnit(), 100);
    EXPECT_EQ(sprite->name, "house ad");
}

TEST(SpriteTest, ARectangleOutsideTheTextureIsRefused) {
    auto texture = std::make_shared<const Texture2D>(8, 8);
    // 4 + 4 = 8 ends exactly on the edge, which is allowed.
    EXPECT_NO_THROW(Sprite(texture, {4, 4, 4, 4}, {0, 0}));
    // 5 + 4 = 9 passes the edge on x, then on y; the rest are a negative origin, zero width and
    // NaN.
    for (Rect r : {Rect{5, 0, 4, 4}, Rect{0, 5, 4, 4}, Rect{-1, 0, 2, 2}, Rect{0, 0, 0, 3}, Rect{0, 0, NAN, 2}})
        EXPECT_THROW(Sprite(texture, r, {0.5f, 0.5f}), std::invalid_argument)
            << r.x << "," << r.y << "," << r.width << "," << r.height;
    EXPECT_THROW(Sprite(nullptr, {0, 0, 1, 1}, {0, 0}), std::invalid_argument);
    // The last argument is pixels per unit, and zero is refused.
    EXPECT_THROW(Sprite(texture, {0, 0, 1, 1}, {0, 0}, 0), std::invalid_argument);
    EXPECT_THROW(Sprite::whole(nullptr), std::invalid_argument);
}

}  // namespace
