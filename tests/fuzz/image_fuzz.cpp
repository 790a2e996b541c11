// A downloaded picture: the bytes of a web answer into a texture, as the
// engine's decoder loads them, then a sprite over it.

#include <memory>
#include <span>

#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

int fuzzImage(const std::uint8_t* data, std::size_t size) {
    auto texture = std::make_shared<engine::Texture2D>(2, 2);
    engine::ImageLoadResult result = texture->loadImage(std::span<const std::uint8_t>(data, size));
    if (result) {
        // Whatever the decoder accepted must be a picture we can use.
        if (texture->pixels().size() != static_cast<std::size_t>(texture->width()) * texture->height() * 4)
            __builtin_trap();
        auto sprite = engine::Sprite::whole(texture);
        (void)sprite->texture()->getPixel(texture->width() - 1, texture->height() - 1);
    }
    return 0;
}

}  // namespace

VANTORO_FUZZ_TARGET(image, fuzzImage)
