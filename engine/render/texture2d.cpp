#include "engine/render/texture2d.h"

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

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// stb trusts a PNG's chunk lengths and grows its buffers to fit them, and it
// inflates the pixel data into a buffer that grows without bound. So the
// chunks are walked first, and the data inflated into a buffer of exactly the
// size the header implies: a file that asks for more never reaches stb.
bool pngDataFitsItsHeader(std::span<const std::uint8_t> b, int infoWidth, int infoHeight) {
    std::size_t at = 8;
    std::vector<std::uint8_t> data;
    bool header = false, apple = false;
    std::uint32_t w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    while (at + 8 <= b.size()) {
        const std::uint32_t length = bigEndian32(b.data() + at);
        const std::uint8_t* type = b.data() + at + 4;
        at += 8;
        const std::uint8_t* chunk = b.data() + at;
        // A chunk running past the end: stb would first grow its buffer to
        // the length it announces (a 100-byte file asked for 2 GB).
        if (length > b.size() - at) return false;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            if (header) return false;  // stb refuses a second one, but only after it has read on
            header = true;
            w = bigEndian32(chunk);
            h = bigEndian32(chunk + 4);
            depth = chunk[8];
            colour = chunk[9];
            interlace = chunk[12];
        } else if (std::memcmp(type, "CgBI", 4) == 0) {
            apple = true;  // raw deflate without the zlib header
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            data.insert(data.end(), chunk, chunk + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += length;
        if (b.size() - at < 4) break;
        at += 4;  // the check sum
    }
    if (!header || data.empty()) return true;  // nothing stb would inflate
    const int perPixel[] = {1, 0, 3, 1, 2, 0, 4};
    const int channels = colour >= 0 && colour <= 6 ? perPixel[colour] : 0;
    if (channels == 0 || depth < 1 || depth > 16) return true;  // stb refuses the header itself
    // The size checked against the caps is the one inflated for, so the buffer stays within them.
    if (w != std::uint32_t(infoWidth) || h != std::uint32_t(infoHeight)) return false;
    const std::uint64_t bits = std::uint64_t(depth) * channels;
    auto rowsBytes = [&](std::uint64_t pw, std::uint64_t ph) { return ph * (1 + (pw * bits + 7) / 8); };
    std::uint64_t expected = 0;
    if (interlace) {
        static constexpr int pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& p : pass) {
            const std::uint64_t pw = (w + p[2] - 1 - p[0]) / p[2], ph = (h + p[3] - 1 - p[1]) / p[3];
            if (w > std::uint32_t(p[0]) && h > std::uint32_t(p[1])) expected += rowsBytes(pw, ph);
        }
    } else {
        expected = rowsBytes(w, h);
    }
    if (expected >= INT_MAX || data.size() > INT_MAX) return false;
    std::vector<char> out(expected + 1);
    const int n = apple ? stbi_zlib_decode_noheader_buffer(out.data(), int(out.size()),
                                                           reinterpret_cast<const char*>(data.data()), int(data.size()))
                        : stbi_zlib_decode_buffer(out.data(), int(out.size()),
                                                  reinterpret_cast<const char*>(data.data()), int(data.size()));
    return n >= 0 && std::uint64_t(n) <= expected;
}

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

    if (isPng(bytes) && !pngDataFitsItsHeader(bytes, w, h))
        return {false, "damaged picture: its chunks or pixel data do not fit its " + sizeText(w, h) + " header"};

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
