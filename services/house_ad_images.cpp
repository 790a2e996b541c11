/*
 * Converts picture files to and from base64 text and builds sprites from that text. Decoding
 * checks the length before it reads a character, then turns each group of four characters into up
 * to three bytes through a table built at compile time. The sprite builder runs that decoder first
 * and the texture loader second, so a caller can tell bad text from a bad picture.
 */
#include "services/house_ad_images.h"

#include <array>

namespace house_ad {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps each byte to its 6-bit value, or -1 outside the alphabet. '=' is also -1, so the decoder
// meets padding in its invalid-character branch. The unsigned cast keeps bytes from 128 up from
// becoming negative indexes.
constexpr std::array<int, 256> decodeTable() {
    std::array<int, 256> table{};
    for (auto& v : table) v = -1;
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) table[static_cast<unsigned char>(kAlphabet[i])] = int(i);
    return table;
}
constexpr std::array<int, 256> kDecode = decodeTable();

}  // namespace

bool decodeBase64(std::string_view text, std::vector<std::uint8_t>& out, std::string& reason) {
    out.clear();
    if (text.size() > kMaxTextChars) {
        reason = "base64 text of " + std::to_string(text.size()) + " characters is over the limit of " +
                 std::to_string(kMaxTextChars);
        return false;
    }
    if (text.size() % 4 != 0) {
        reason = "base64 text of " + std::to_string(text.size()) + " characters is not a multiple of 4";
        return false;
    }
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t group = 0;
        bool last = i + 4 == text.size();
        for (std::size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            int v = kDecode[static_cast<unsigned char>(c)];
            if (v < 0) {
                // '=' passes only in the padded tail of the last group: "TQ==" is accepted, while
                // "T===" fails at position 1.
                if (!(c == '=' && last && j >= 4 - padding)) {
                    reason = "base64 text has an invalid character at position " + std::to_string(i + j);
                    return false;
                }
                v = 0;
            }
            group = group << 6 | std::uint32_t(v);
        }
        std::size_t bytes = last ? 3 - padding : 3;
        // Bytes leave from the top of the 24 bits: "TWFu" gives 19, 22, 5, 46, which pack to
        // 0x4D616E and yield 77, 97, 110.
        for (std::size_t k = 0; k < bytes; ++k) out.push_back(std::uint8_t(group >> (16 - 8 * k)));
    }
    return true;
}

std::string encodeBase64(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        if (n > 1) group |= std::uint32_t(bytes[i + 1]) << 8;
        if (n > 2) group |= bytes[i + 2];
        // n input bytes need n + 1 characters and '=' fills the rest, so the single byte 77
        // becomes "TQ==".
        for (std::size_t k = 0; k < 4; ++k)
            text.push_back(k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=');
    }
    return text;
}

std::shared_ptr<const engine::Sprite> spriteFromBase64(std::string_view text, const std::string& name,
                                                       std::string& reason, bool& badText) {
    badText = false;
    std::vector<std::uint8_t> bytes;
    if (!decodeBase64(text, bytes, reason)) {
        badText = true;
        return nullptr;
    }
    reason.clear();
    auto texture = std::make_shared<engine::Texture2D>(2, 2);
    if (auto loaded = texture->loadImage(bytes); !loaded) {
        reason = loaded.error;
        if (loaded.overLimit) return nullptr;
    }
    return engine::Sprite::whole(std::move(texture), name);
}

}  // namespace house_ad
