#pragma once
// House-ad pictures as the remote configuration carries them: an encoded
// PNG or JPEG file as base64 text (RFC 4648, padded). Both directions are
// here, with the caps that keep outside text from making us allocate.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"

namespace house_ad {

/// Largest encoded picture file accepted. A picture inside the texture caps
/// compresses far below this, so anything larger is not a picture we show.
inline constexpr std::size_t kMaxFileBytes = std::size_t{16} * 1024 * 1024;
/// Longest base64 text accepted: kMaxFileBytes encoded. Longer text is refused unread.
inline constexpr std::size_t kMaxTextChars = (kMaxFileBytes + 2) / 3 * 4;

/// Strict decoding: length a multiple of four, the standard alphabet, '='
/// only as the last one or two characters. False with the reason otherwise
/// (`out` is then unspecified).
bool decodeBase64(std::string_view text, std::vector<std::uint8_t>& out, std::string& reason);
std::string encodeBase64(const std::vector<std::uint8_t>& bytes);

/// The picture in `text` as a sprite over the whole texture, pivot at the
/// centre, 100 pixels per unit. nullptr with the reason when the text is too
/// long or not base64 (`badText` set) or the picture is over the texture caps.
/// Bytes the decoder cannot read still give a sprite, over the blank 2 × 2
/// texture the decode started from, with the decoder's complaint in `reason`.
std::shared_ptr<const engine::Sprite> spriteFromBase64(std::string_view text, const std::string& name,
                                                       std::string& reason, bool& badText);

}  // namespace house_ad
