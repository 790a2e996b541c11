#include "engine/render/texture2d.h"

#include <spng.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>
#include <stdexcept>

namespace engine {

namespace {

bool isPng(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return b.size() >= 8 && std::memcmp(b.data(), kSignature, 8) == 0;
}

bool isJpeg(std::span<const std::uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

// A chunk larger than this is refused before it is read: the pixel data of
// the largest picture we take, stored, fits in it; nothing else needs it.
constexpr std::size_t kMaxPngChunk = Texture2D::kMaxPixelBytes + Texture2D::kMaxPixelBytes / 8;
// What the ancillary chunks (text, profiles …) may hold in all.
constexpr std::size_t kMaxPngCache = 8 * 1024 * 1024;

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
    return isPng(bytes) ? loadPng(bytes) : loadJpeg(bytes);
}

namespace {

ImageLoadResult overTheLimit(long long w, long long h) {
    return {false,
            "picture of " + sizeText(w, h) + " is over the limit of " +
                sizeText(Texture2D::kMaxSide, Texture2D::kMaxSide) + " and 64 MB of pixels",
            true};
}

bool withinLimits(std::uint64_t w, std::uint64_t h) {
    return w >= 1 && h >= 1 && w <= std::uint64_t(Texture2D::kMaxSide) && h <= std::uint64_t(Texture2D::kMaxSide) &&
           w * h * 4 <= Texture2D::kMaxPixelBytes;
}

}  // namespace

// libspng reads PNGs within limits set before it reads anything: the image's
// sides and every chunk's length (a 100-byte file once asked stb for 2 GB), and
// it inflates into a buffer of exactly the header's size.
ImageLoadResult Texture2D::loadPng(std::span<const std::uint8_t> bytes) {
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx) return {false, "cannot start the PNG decoder"};
    spng_set_image_limits(ctx.get(), kMaxSide, kMaxSide);
    spng_set_chunk_limits(ctx.get(), kMaxPngChunk, kMaxPngCache);
    // A damaged critical chunk fails the picture; a damaged text or profile is passed over, as viewers do.
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
    spng_ihdr ihdr{};
    if (int rc = spng_get_ihdr(ctx.get(), &ihdr)) {
        if (rc == SPNG_EUSER_WIDTH || rc == SPNG_EUSER_HEIGHT) {
            // Read the sides ourselves for the message: the decoder refused them before keeping them.
            const std::uint8_t* p = bytes.data() + 16;
            auto side = [&](int at) {
                return bytes.size() >= 24 ? (std::uint32_t{p[at]} << 24 | std::uint32_t{p[at + 1]} << 16 |
                                             std::uint32_t{p[at + 2]} << 8 | p[at + 3])
                                          : 0u;
            };
            return overTheLimit(side(0), side(4));
        }
        return {false, std::string("unreadable picture header: ") + spng_strerror(rc)};
    }
    if (!withinLimits(ihdr.width, ihdr.height)) return overTheLimit(ihdr.width, ihdr.height);
    std::size_t size = 0;
    if (int rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size))
        return {false, std::string("damaged picture: ") + spng_strerror(rc)};
    const std::size_t pixelBytes = std::size_t{ihdr.width} * ihdr.height * 4;
    if (size != pixelBytes) return {false, "damaged picture: its size does not add up"};
    std::vector<std::uint8_t> pixels(size);
    if (int rc = spng_decode_image(ctx.get(), pixels.data(), pixels.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
        return {false, std::string("damaged picture: ") + spng_strerror(rc)};
    // The chunks after the pixels up to the end: a second header there is a damaged file, not a picture.
    if (int rc = spng_decode_chunks(ctx.get()))
        return {false, std::string("damaged picture: ") + spng_strerror(rc)};
    m_width = static_cast<int>(ihdr.width);
    m_height = static_cast<int>(ihdr.height);
    m_pixels = std::move(pixels);
    return {true, {}};
}

ImageLoadResult Texture2D::loadJpeg(std::span<const std::uint8_t> bytes) {
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels))
        return {false, std::string("unreadable picture header: ") + stbi_failure_reason()};
    if (!withinLimits(w, h)) return overTheLimit(w, h);
    int dw = 0, dh = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> decoded(stbi_load_from_memory(bytes.data(), length, &dw, &dh, &channels, 4),
                                                      stbi_image_free);
    if (!decoded) return {false, std::string("damaged picture: ") + stbi_failure_reason()};
    // The header was read once already; a decoder that disagrees with it is not trusted.
    if (dw != w || dh != h) return {false, "damaged picture: size changed while decoding"};
    m_width = w;
    m_height = h;
    m_pixels.assign(decoded.get(), decoded.get() + std::size_t(w) * h * 4);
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
