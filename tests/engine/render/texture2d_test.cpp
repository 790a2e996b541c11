// Textures: PNG and JPEG decoding with the size caps checked from the header,
// and JPEG encoding. Pictures are made here with stb_image_write.

#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/texture2d.h"

namespace {

using engine::Color32;
using engine::Texture2D;
using Bytes = std::vector<std::uint8_t>;

// Produces picture files in memory, feeds them to the texture's loader and checks either the
// decoded pixels or a refusal that leaves the texture unchanged. This callback collects the
// encoder's output, which may arrive in several pieces, into the vector passed as context. Whole
// pictures come from stb, while awkward ones are patched, cut or assembled byte by byte with the
// check sum helpers below. The loader reports failure through a result that converts to bool and
// carries a message, so the tests match fragments of that message.
void append(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

// Four bytes a pixel with no padding, so a row is w * 4 bytes long.
Bytes png(int w, int h, const Bytes& rgba) {
    Bytes out;
    stbi_write_png_to_func(append, &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

// Takes RGBA input like png(), but JPEG has no alpha channel, so the fourth byte is dropped.
Bytes jpeg(int w, int h, const Bytes& rgba, int quality = 90) {
    Bytes out;
    stbi_write_jpg_to_func(append, &out, w, h, 4, rgba.data(), quality);
    return out;
}

Bytes solid(int w, int h, Color32 c) {
    Bytes px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    return px;
}

// The CRC-32 that PNG uses, computed bit by bit without a table. It starts from all ones and is
// inverted at the end, as the format requires.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0 - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
        // applied just for set bits, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// PNG stores numbers with the highest byte first: 13 becomes 00 00 00 0D.
void put32(Bytes& b, std::uint32_t v) { b.insert(b.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)}); }

/// A PNG signature and a valid header chunk claiming w × h, and nothing after it.
Bytes pngHeaderOnly(std::uint32_t w, std::uint32_t h) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length counts the data alone: 4 for the width, 4 for the height and 5 single bytes. The
    // chunk type and check sum are not included.
    put32(b, 13);
    Bytes chunk{'I', 'H', 'D', 'R'};
    put32(chunk, w);
    put32(chunk, h);
    chunk.insert(chunk.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    b.insert(b.end(), chunk.begin(), chunk.end());
    // The check sum covers type and data but not the length. It has to be right, so that the
    // claimed size is what gets the picture refused.
    put32(b, crc32(chunk.data(), chunk.size()));
    return b;
}

/// A real small JPEG whose frame header is changed to claim w × h.
Bytes jpegClaiming(int w, int h) {
    Bytes b = jpeg(8, 8, solid(8, 8, {10, 20, 30, 255}));
    // Stopping at i + 8 keeps the last patched byte inside the file.
    for (std::size_t i = 0; i + 8 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {  // baseline frame: length(2) precision(1) height(2) width(2)
            // Height comes before width, high byte first: 5000 is 0x1388, stored as 13 88. JPEG
            // has no check sum over the header, so nothing else needs updating.
            b[i + 5] = std::uint8_t(h >> 8);
            b[i + 6] = std::uint8_t(h);
            b[i + 7] = std::uint8_t(w >> 8);
            b[i + 8] = std::uint8_t(w);
            return b;
        }
    ADD_FAILURE() << "no frame header in the encoded JPEG";
    return b;
}

TEST(Texture2DTest, DecodesAPngExactlyTopRowFirst) {
    const Bytes pixels = {
        255, 0,   0,   255, 0,   255, 0,   128, 0,   0,  255, 0,    // top row: red, half-clear green, clear blue
        10,  20,  30,  255, 40,  50,  60,  255, 70,  80, 90,  255,  // bottom row
    };
    // Starts at another size to show that loading replaces the dimensions along with the pixels.
    Texture2D t(2, 2);
    ASSERT_TRUE(t.loadImage(png(3, 2, pixels)));
    EXPECT_EQ(t.width(), 3);
    EXPECT_EQ(t.height(), 2);
    // The clear blue pixel must keep its 255 although its alpha is 0, so colours may not be
    // multiplied by alpha on the way.
    EXPECT_EQ(Bytes(t.pixels().begin(), t.pixels().end()), pixels);
    EXPECT_EQ(t.getPixel(1, 0), (Color32{0, 255, 0, 128}));
    EXPECT_EQ(t.getPixel(2, 1), (Color32{70, 80, 90, 255}));
}

TEST(Texture2DTest, DecodesAJpegCloseToItsColours) {
    Bytes pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            // The colours meet at x = 16, a multiple of JPEG's 8-pixel block, so no block holds
            // both.
            Color32 c = x < 16 ? Color32{200, 30, 30, 255} : Color32{30, 30, 200, 255};
            pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
        }
    Texture2D t(2, 2);
    ASSERT_TRUE(t.loadImage(jpeg(32, 16, pixels, 95)));
    EXPECT_EQ(t.width(), 32);
    EXPECT_EQ(t.height(), 16);
    // Samples lie well inside each half; the tolerance of 12 allows for the lossy coding.
    Color32 left = t.getPixel(4, 8), right = t.getPixel(27, 8);
    EXPECT_NEAR(left.r, 200, 12);
    EXPECT_NEAR(left.b, 30, 12);
    EXPECT_NEAR(right.r, 30, 12);
    EXPECT_NEAR(right.b, 200, 12);
    EXPECT_EQ(left.a, 255);
}

TEST(Texture2DTest, RefusedPicturesLeaveTheTextureAsItWas) {
    const Bytes realPng = png(4, 4, solid(4, 4, {1, 2, 3, 255}));
    const Bytes realJpeg = jpeg(8, 8, solid(8, 8, {1, 2, 3, 255}));
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;
    };
    // The cut points choose the error. Eight bytes are the PNG signature alone, so no header can
    // be read. Forty bytes hold the signature and the full header chunk (8 + 4 + 4 + 13 + 4 = 33)
    // plus 7 bytes of the next, so the size is known and the failure comes later, as damage. The
    // header-only files have no pixel data at all, so reporting them as over the limit means the
    // size was judged from the header first.
    const Case cases[] = {
        {"nothing", {}, "no image data"},
        {"garbage", {0x13, 0x37, 0xAB, 0xCD, 0xEF, 0x00, 0x42, 0x99, 0x10}, "not a PNG or JPEG"},
        {"a GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, "not a PNG or JPEG"},
        {"a bare PNG signature", Bytes(realPng.begin(), realPng.begin() + 8), "unreadable picture header"},
        {"a PNG cut after its header", Bytes(realPng.begin(), realPng.begin() + 40), "damaged picture"},
        {"a JPEG cut short", Bytes(realJpeg.begin(), realJpeg.begin() + 3), "unreadable picture header"},
        {"a PNG header claiming 5000x5000", pngHeaderOnly(5000, 5000), "5000x5000 is over the limit"},
        {"a PNG header one pixel too wide", pngHeaderOnly(4097, 1), "4097x1 is over the limit"},
        {"a PNG header too tall", pngHeaderOnly(1, 100000), "1x100000 is over the limit"},
        {"a JPEG header claiming 5000x5000", jpegClaiming(5000, 5000), "5000x5000 is over the limit"},
    };
    for (const Case& c : cases) {
        Texture2D t(2, 2);
        // A new texture is white, so one odd pixel reveals a texture that was reset instead of
        // left alone.
        t.setPixel(1, 1, {9, 8, 7, 6});
        const Bytes before(t.pixels().begin(), t.pixels().end());
        engine::ImageLoadResult r = t.loadImage(c.bytes);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
        // The flag must be set for the size cases and clear for the others; the expected value is
        // derived from the message to avoid another column.
        EXPECT_EQ(r.overLimit, std::string_view(c.error).find("over the limit") != std::string_view::npos) << c.what;
        EXPECT_EQ(t.width(), 2) << c.what;
        EXPECT_EQ(t.height(), 2) << c.what;
        EXPECT_EQ(Bytes(t.pixels().begin(), t.pixels().end()), before) << c.what;
    }
}

TEST(Texture2DTest, JpegEncodingRoundTrips) {
    Texture2D t(24, 12);
    // The lower half gets alpha 90 so that its loss can be seen after the round trip.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 24; ++x) t.setPixel(x, y, y < 6 ? Color32{250, 250, 250, 255} : Color32{20, 120, 20, 90});
    const Bytes encoded = t.encodeToJPG(75);
    ASSERT_GE(encoded.size(), 4u);
    // FF D8 is the marker that starts a JPEG file.
    EXPECT_EQ(encoded[0], 0xFF);
    EXPECT_EQ(encoded[1], 0xD8);

    Texture2D back(2, 2);
    ASSERT_TRUE(back.loadImage(encoded));
    EXPECT_EQ(back.width(), 24);
    EXPECT_EQ(back.height(), 12);
    // Rows 2 and 9 keep clear of the edge at row 6, where lossy coding smears the colours most.
    Color32 top = back.getPixel(10, 2), bottom = back.getPixel(10, 9);
    EXPECT_NEAR(top.r, 250, 12);
    EXPECT_NEAR(bottom.g, 120, 12);
    EXPECT_NEAR(bottom.r, 20, 12);
    EXPECT_EQ(bottom.a, 255) << "JPEG keeps no alpha";
}

TEST(Texture2DTest, QualityChangesTheSizeAndIsClamped) {
    Texture2D t(64, 64);
    // Noise from a fixed seed: it compresses badly, so the quality setting has a clear effect on
    // the size.
    std::uint32_t seed = 12345;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Uses the upper bytes because the low bits of such a generator repeat after short
            // cycles.
            t.setPixel(x, y, {std::uint8_t(seed >> 24), std::uint8_t(seed >> 16), std::uint8_t(seed >> 8), 255});
        }
    EXPECT_LT(t.encodeToJPG(10).size(), t.encodeToJPG(95).size());
    // Quality is held to the range 1 to 100, so values outside it give the same bytes as the
    // nearest end.
    EXPECT_EQ(t.encodeToJPG(-5), t.encodeToJPG(1));
    EXPECT_EQ(t.encodeToJPG(1000), t.encodeToJPG(100));
}

TEST(Texture2DTest, PngEncodingKeepsEveryByte) {
    Texture2D t(3, 3);
    t.setPixel(0, 0, {1, 2, 3, 4});
    // Fully clear but coloured: PNG must bring back 200, 100, 50 as well as the alpha of 0.
    t.setPixel(2, 2, {200, 100, 50, 0});
    Texture2D back(1, 1);
    ASSERT_TRUE(back.loadImage(t.encodeToPNG()));
    EXPECT_EQ(Bytes(back.pixels().begin(), back.pixels().end()), Bytes(t.pixels().begin(), t.pixels().end()));
}

TEST(Texture2DTest, BadSizesAndCoordinatesAreErrors) {
    for (auto [w, h] : {std::pair{0, 1}, {1, 0}, {-3, 4}, {4097, 1}, {1, 4097}})
        EXPECT_THROW(Texture2D(w, h), std::invalid_argument) << w << "x" << h;
    Texture2D t(2, 2);
    EXPECT_THROW(t.getPixel(2, 0), std::out_of_range);
    EXPECT_THROW(t.setPixel(0, -1, {}), std::out_of_range);
    // A 2×2 texture takes 2 * 2 * 4 = 16 bytes, so 15 is one short.
    EXPECT_THROW(t.setPixels(Bytes(15)), std::invalid_argument);
    EXPECT_EQ(t.getPixel(1, 1), (Color32{255, 255, 255, 255})) << "a new texture is opaque white";
}

}  // namespace

namespace {

// Pictures damaged at random places (a fixed sequence) are refused or decoded
// within the caps; never a crash. Most useful in the sanitizer build.
TEST(Texture2DTest, DamagedPicturesNeverCrash) {
    Bytes rgba;
    // Three different patterns that wrap within a byte, so that the files hold varied data to
    // damage.
    for (int i = 0; i < 16 * 16; ++i) rgba.insert(rgba.end(), {std::uint8_t(i), std::uint8_t(i * 7), std::uint8_t(255 - i), 255});
    const Bytes originals[] = {png(16, 16, rgba), jpeg(16, 16, rgba)};
    std::uint32_t seed = 7;
    // Advances the captured seed, so the sequence of damage is the same on each run and a failure
    // can be repeated.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (const Bytes& original : originals)
        for (int round = 0; round < 300; ++round) {
            Bytes damaged = original;
            const int flips = 1 + static_cast<int>(next() % 4);
            // The mask is 1 to 255, never 0, so a single flip does change its byte. Under C++17
            // the right side is evaluated first, so the mask is drawn before the position.
            for (int f = 0; f < flips; ++f) damaged[next() % damaged.size()] ^= std::uint8_t(1 + next() % 255);
            // Every third round is also cut to between 1 byte and its full length; the + 1 keeps
            // it from becoming empty.
            if (round % 3 == 0) damaged.resize(next() % damaged.size() + 1);
            Texture2D t(2, 2);
            // Either outcome is fine, since some damage leaves a readable picture. What does load
            // must respect the caps and have a buffer that matches its size.
            if (t.loadImage(damaged)) {
                EXPECT_LE(t.width(), Texture2D::kMaxSide);
                EXPECT_LE(t.height(), Texture2D::kMaxSide);
                EXPECT_EQ(t.pixels().size(), std::size_t(t.width()) * t.height() * 4);
            }
        }
}

}  // namespace

namespace {

// Files the fuzzer found or that guard its fix: a PNG may not make the decoder
// allocate more than its header implies, and pictures within their header decode.
TEST(Texture2DTest, APngAskingForMoreThanItsHeaderIsRefusedUnallocated) {
    // A 1×1 picture with a second IDAT chunk announcing 1.2 GB: stb grew its
    // buffer to 2 GB before finding the file short.
    const Bytes announcesTooMuch = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3a, 0x7e, 0x9b, 0x55, 0x00,
        0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x5e, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x0a, 0x00,
        0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x5e, 0x63, 0xde, 0x9e,
        0x00, 0x8f, 0xbf, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x25};
    Texture2D t(2, 2);
    engine::ImageLoadResult r = t.loadImage(announcesTooMuch);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("damaged picture"), std::string::npos) << r.error;
    EXPECT_EQ(t.width(), 2);

    // A second header announcing 63105×32769: the check itself once made a 2 GB buffer for it.
    Bytes twoHeaders = png(1, 1, Bytes(4, 200));
    // A complete 25-byte chunk: 4 for the length, 4 for the type, 13 of data and 4 for the check
    // sum. The width bytes f6 81 are 246 * 256 + 129 = 63105.
    const std::uint8_t secondHeader[] = {0x00, 0x00, 0x00, 0x0d, 'I',  'H',  'D',  'R',  0x00, 0x00, 0xf6, 0x81, 0x00,
                                         0x00, 0x80, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The closing IEND chunk has no data and takes 4 + 4 + 4 = 12 bytes, so this puts the header
    // just in front of it.
    twoHeaders.insert(twoHeaders.end() - 12, std::begin(secondHeader), std::end(secondHeader));  // before IEND
    r = t.loadImage(twoHeaders);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("damaged picture"), std::string::npos) << r.error;
    EXPECT_EQ(t.width(), 2);

    // Well-formed pictures decode.
    Bytes rgba(4, 200);
    Bytes valid = png(1, 1, rgba);
    ASSERT_TRUE(Texture2D(2, 2).loadImage(valid));

    // An interlaced 5×3 picture (seven passes, some empty) still decodes exactly.
    const Bytes interlaced = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x05, 0x00, 0x00, 0x00, 0x03, 0x08, 0x06, 0x00, 0x00, 0x01, 0x2c, 0x31, 0xf5, 0x6e, 0x00, 0x00, 0x00,
        0x31, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x15, 0xc8, 0x41, 0x11, 0x00, 0x00, 0x08, 0x02, 0x41, 0xe2, 0x18,
        0xc7, 0x10, 0x86, 0x30, 0x0e, 0x4d, 0xf5, 0x78, 0x2c, 0x33, 0x9c, 0xa4, 0x39, 0x39, 0xd3, 0x19, 0x79, 0xae,
        0x61, 0xa8, 0x28, 0x9b, 0x5a, 0xbc, 0x4d, 0x51, 0xcf, 0x15, 0x1a, 0x0b, 0xe3, 0x01, 0xa6, 0xdf, 0x1e, 0x2e,
        0xb5, 0xd0, 0x0c, 0xbf, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    Texture2D i(2, 2);
    // The second load runs just when the assertion fails, to fetch the message.
    ASSERT_TRUE(i.loadImage(interlaced)) << i.loadImage(interlaced).error;
    EXPECT_EQ(i.width(), 5);
    EXPECT_EQ(i.height(), 3);
    // In PNG's interlacing the third pass starts at row 4, so it is empty in a picture 3 rows
    // high. Column 4 of row 2 belongs to the fifth pass, so this pixel comes out right only if the
    // empty one is skipped correctly.
    EXPECT_EQ(i.getPixel(4, 2), (Color32{160, 160, 100, 255}));
}

// A PNG made by hand: the pixel rows (each led by filter byte 0) in one stored
// deflate block, and any chunks given before the data.
struct Chunk {
    // Exactly four letters; putChunk copies that many.
    const char* type;
    Bytes data;
    // Writes a check sum that doesn't match, to test what the loader does with it.
    bool badCheckSum = false;
};

// Appends length, type, data and check sum, in the order PNG lays them out.
void putChunk(Bytes& b, const Chunk& c) {
    put32(b, static_cast<std::uint32_t>(c.data.size()));
    // Marks the place after the length, because the check sum starts at the type.
    const std::size_t start = b.size();
    b.insert(b.end(), c.type, c.type + 4);
    b.insert(b.end(), c.data.begin(), c.data.end());
    // Flipping one bit is enough to make the check sum wrong.
    put32(b, crc32(b.data() + start, b.size() - start) ^ (c.badCheckSum ? 1u : 0u));
}

Bytes handMadePng(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t colour, const Bytes& rows,
                  const std::vector<Chunk>& before = {}, bool badDataCheckSum = false) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32(header, w);
    put32(header, h);
    // After depth and colour type come compression, filter and interlace methods, each 0; 0 for
    // the last means no interlacing.
    header.insert(header.end(), {depth, colour, 0, 0, 0});
    putChunk(b, {"IHDR", header});
    // Extra chunks go between header and data, which is where a palette and its transparency have
    // to be.
    for (const Chunk& c : before) putChunk(b, c);
    // Two zlib header bytes, then 01 for a final stored block, then its length and the length's
    // complement, low byte first. Three bytes of rows give 03 00 FC FF. The length field has 16
    // bits, so rows must stay under 65536 bytes.
    Bytes z{0x78, 0x01, 0x01, std::uint8_t(rows.size()), std::uint8_t(rows.size() >> 8),
            std::uint8_t(~rows.size()), std::uint8_t(~rows.size() >> 8)};
    z.insert(z.end(), rows.begin(), rows.end());
    // Adler-32, the check sum zlib puts after its data. For rows {0, 0x10}, a goes 1, 1, 17 and s2
    // goes 0, 1, 18, which gives 0x00120011.
    std::uint32_t a = 1, s2 = 0;
    for (std::uint8_t v : rows) {
        a = (a + v) % 65521;
        s2 = (s2 + a) % 65521;
    }
    put32(z, (s2 << 16) | a);
    // A bad check sum here spoils the chunk's CRC; the Adler-32 inside stays correct.
    putChunk(b, {"IDAT", z, badDataCheckSum});
    putChunk(b, {"IEND", {}});
    return b;
}

TEST(Texture2DTest, EveryPngFormatComesOutAsRgbaWithItsTransparency) {
    struct Case {
        const char* what;
        Bytes file;
        std::vector<Color32> expected;
    };
    // The colour types used are 0 grey, 2 RGB, 3 palette and 4 grey with alpha. The tRNS chunk has
    // a single entry, so palette index 0 gets alpha 0x7F = 127 and index 1 stays opaque. With 16
    // bits a channel the high byte remains: 0x1234 becomes 0x12. The text chunk isn't needed to
    // decode the picture, so its bad check sum doesn't refuse the file.
    const Case cases[] = {
        {"grey", handMadePng(2, 1, 8, 0, {0, 0x40, 0xC0}), {{64, 64, 64, 255}, {192, 192, 192, 255}}},
        {"grey and alpha", handMadePng(1, 1, 8, 4, {0, 0x80, 0x20}), {{128, 128, 128, 32}}},
        {"a palette with transparency",
         handMadePng(2, 1, 8, 3, {0, 0, 1}, {{"PLTE", {255, 0, 0, 0, 0, 255}}, {"tRNS", {0x7F}}}),
         {{255, 0, 0, 127}, {0, 0, 255, 255}}},
        {"16 bits a channel", handMadePng(1, 1, 16, 2, {0, 0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF}), {{0x12, 0xAB, 0xFF, 255}}},
        {"a damaged text chunk, passed over",
         handMadePng(1, 1, 8, 0, {0, 0x10}, {{"tEXt", {'a', 0, 'b'}, true}}), {{16, 16, 16, 255}}},
    };
    for (const Case& c : cases) {
        Texture2D t(2, 2);
        engine::ImageLoadResult r = t.loadImage(c.file);
        ASSERT_TRUE(r) << c.what << ": " << r.error;
        // The pictures are one row high, so the number of expected pixels is the width. ASSERT
        // stops here because the loop below indexes `expected` by column.
        ASSERT_EQ(t.width(), static_cast<int>(c.expected.size())) << c.what;
        for (int x = 0; x < t.width(); ++x) {
            const Color32 got = t.getPixel(x, 0), want = c.expected[std::size_t(x)];
            // Colours may be off by one, which leaves room for rounding from 16 bits to 8; alpha
            // has to match exactly.
            EXPECT_NEAR(got.r, want.r, 1) << c.what;
            EXPECT_NEAR(got.g, want.g, 1) << c.what;
            EXPECT_NEAR(got.b, want.b, 1) << c.what;
            EXPECT_EQ(got.a, want.a) << c.what;
        }
    }
    // The pixel data's own check sum is not passed over.
    Texture2D t(2, 2);
    // The same 1×1 grey picture as above, but with the bad check sum on IDAT instead of on a text
    // chunk, so it is refused.
    engine::ImageLoadResult r = t.loadImage(handMadePng(1, 1, 8, 0, {0, 0x10}, {}, true));
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("damaged picture"), std::string::npos) << r.error;
    EXPECT_EQ(t.width(), 2);
}

}  // namespace
