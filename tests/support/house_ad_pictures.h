#pragma once
// Small real pictures as the remote configuration carries them (base64 of a
// PNG or JPEG file), and one whose header claims more than a texture may hold.

#include <string>

#include "engine/render/texture2d.h"
#include "services/house_ad_images.h"

namespace test_pictures {

inline engine::Color32 png3x2Pixel(int x, int y) {
    return {std::uint8_t(x * 80), std::uint8_t(y * 200), 7, std::uint8_t(255 - x * 10)};
}

/// 3 × 2, every pixel different, alpha kept.
inline std::string png3x2() {
    engine::Texture2D t(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) t.setPixel(x, y, png3x2Pixel(x, y));
    return house_ad::encodeBase64(t.encodeToPNG());
}

/// 5 × 4, one colour.
inline std::string jpeg5x4() {
    engine::Texture2D t(5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) t.setPixel(x, y, {30, 160, 220, 255});
    return house_ad::encodeBase64(t.encodeToJPG(75));
}

/// A real 1 × 1 PNG whose header is rewritten to claim 5000 × 5000 pixels.
inline std::vector<std::uint8_t> oversizedPngBytes() {
    std::vector<std::uint8_t> png = engine::Texture2D(1, 1).encodeToPNG();
    // IHDR: 8-byte signature, 4-byte length, "IHDR", then width and height, big-endian.
    for (int offset : {16, 20}) {
        png[offset] = 0, png[offset + 1] = 0, png[offset + 2] = 0x13, png[offset + 3] = 0x88;
    }
    return png;
}
inline std::string oversizedPng() { return house_ad::encodeBase64(oversizedPngBytes()); }

}  // namespace test_pictures
