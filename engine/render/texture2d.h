#pragma once
// Textures: RGBA8 pictures held in memory for present/ to upload.
//
// Pixels are stored row by row from the top row down, four bytes per pixel
// (red, green, blue, alpha). Decoding accepts PNG and JPEG only and refuses a
// picture larger than kMaxSide on either side or kMaxPixelBytes in all before
// it decodes a single pixel, so a hostile header cannot make us allocate.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// One pixel, 0..255 per channel.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(Color32, Color32) = default;
};

/// What loadImage did: ok, or why it refused (the texture is then unchanged).
struct ImageLoadResult {
    bool ok = false;
    std::string error;
    /// The refusal was the size caps, not the data: callers that take whatever
    /// a failed decode leaves still refuse these.
    bool overLimit = false;
    explicit operator bool() const { return ok; }
};

class Texture2D {
public:
    static constexpr int kMaxSide = 4096;
    static constexpr std::size_t kMaxPixelBytes = std::size_t{64} * 1024 * 1024;

    /// A texture of `width` × `height` opaque white pixels. Sizes outside
    /// 1..kMaxSide throw std::invalid_argument naming them.
    Texture2D(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    /// width × height × 4 bytes, top row first.
    std::span<const std::uint8_t> pixels() const { return m_pixels; }
    /// (0, 0) is the top-left pixel. Coordinates outside the picture throw std::out_of_range.
    Color32 getPixel(int x, int y) const;
    void setPixel(int x, int y, Color32 colour);
    /// Every pixel at once; `rgba` must hold width × height × 4 bytes, else std::invalid_argument.
    void setPixels(std::span<const std::uint8_t> rgba);

    /// Replaces size and pixels with the decoded PNG or JPEG picture. Refuses
    /// (and leaves the texture as it was) other formats, damaged data and
    /// pictures over the size caps, which are checked from the header first.
    ImageLoadResult loadImage(std::span<const std::uint8_t> bytes);
    /// The picture as a baseline JPEG file; `quality` is clamped to 1..100.
    /// Alpha is dropped.
    std::vector<std::uint8_t> encodeToJPG(int quality = 75) const;
    /// The picture as a PNG file, alpha kept.
    std::vector<std::uint8_t> encodeToPNG() const;

    /// The one colour a renderer that samples no pictures (the low quality level)
    /// shows this texture in; unset, the average of its pixels. A road marking sets
    /// its road's, so on low it lies in the road instead of as a grey slab across it.
    std::optional<Color> flatColour() const { return m_flatColour; }
    void setFlatColour(std::optional<Color> colour) { m_flatColour = colour; }

private:
    ImageLoadResult loadPng(std::span<const std::uint8_t> bytes);
    ImageLoadResult loadJpeg(std::span<const std::uint8_t> bytes);
    std::size_t offsetOf(int x, int y) const;
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
    std::optional<Color> m_flatColour;
};

}  // namespace engine
