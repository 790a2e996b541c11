#include "engine/render/texture2d.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace engine {

namespace {

bool isPng(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return b.size() >= 8 && std::memcmp(b.data(), kSignature, 8) == 0;
}

bool isJpeg(std::span<const std::uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

std::string sizeText(long long w, long long h) { return std::to_string(w) + "x" + std::to_string(h); }

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

Texture2D::Texture2D(int width, int height) : m_width(width), m_height(height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        throw std::invalid_argument("texture size " + sizeText(width, height) + " is outside 1.." +
                                    std::to_string(kMaxSide));
    m_pixels.assign(static_cast<std::size_t>(width) * height * 4, 255);
}

std::size_t Texture2D::offsetOf(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside a " +
                                sizeText(m_width, m_height) + " texture");
    return (static_cast<std::size_t>(y) * m_width + x) * 4;
}

Color32 Texture2D::getPixel(int x, int y) const {
    const std::uint8_t* p = m_pixels.data() + offsetOf(x, y);
    return {p[0], p[1], p[2], p[3]};
}

void Texture2D::setPixel(int x, int y, Color32 c) {
    std::uint8_t* p = m_pixels.data() + offsetOf(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Texture2D::setPixels(std::span<const std::uint8_t> rgba) {
    if (rgba.size() != m_pixels.size())
        throw std::invalid_argument("a " + sizeText(m_width, m_height) + " texture takes " +
                                    std::to_string(m_pixels.size()) + " bytes of pixels, not " +
                                    std::to_string(rgba.size()));
    std::copy(rgba.begin(), rgba.end(), m_pixels.begin());
}

ImageLoadResult Texture2D::loadImage(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {false, "no image data"};
    if (!isPng(bytes) && !isJpeg(bytes)) return {false, "not a PNG or JPEG picture"};
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return {false, "image data over 2 GB", true};
    const int length = static_cast<int>(bytes.size());

    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels))
        return {false, std::string("unreadable picture header: ") + stbi_failure_reason()};
    const std::size_t pixelBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || pixelBytes > kMaxPixelBytes)
        return {false, "picture of " + sizeText(w, h) + " is over the limit of " + sizeText(kMaxSide, kMaxSide) +
                           " and 64 MB of pixels",
                true};

    int dw = 0, dh = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> decoded(stbi_load_from_memory(bytes.data(), length, &dw, &dh, &channels, 4),
                                                      stbi_image_free);
    if (!decoded) return {false, std::string("damaged picture: ") + stbi_failure_reason()};
    // The header was read once already; a decoder that disagrees with it is not trusted.
    if (dw != w || dh != h) return {false, "damaged picture: size changed while decoding"};

    m_width = w;
    m_height = h;
    m_pixels.assign(decoded.get(), decoded.get() + pixelBytes);
    return {true, {}};
}

std::vector<std::uint8_t> Texture2D::encodeToJPG(int quality) const {
    std::vector<std::uint8_t> out;
    stbi_write_jpg_to_func(appendBytes, &out, m_width, m_height, 4, m_pixels.data(), std::clamp(quality, 1, 100));
    return out;
}

std::vector<std::uint8_t> Texture2D::encodeToPNG() const {
    std::vector<std::uint8_t> out;
    stbi_write_png_to_func(appendBytes, &out, m_width, m_height, 4, m_pixels.data(), m_width * 4);
    return out;
}

}  // namespace engine
