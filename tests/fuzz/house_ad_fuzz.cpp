// House-ad pictures as the remote configuration carries them: base64 text
// into the image decoder and a sprite.

#include <string>

#include "services/house_ad_images.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

int fuzzHouseAd(const std::uint8_t* data, std::size_t size) {
    std::string reason;
    bool badText = false;
    auto sprite = house_ad::spriteFromBase64(fuzz::text(data, size), "fuzz", reason, badText);
    if (sprite && (sprite->width() < 1 || sprite->height() < 1)) __builtin_trap();
    if (!sprite && reason.empty()) __builtin_trap();  // a refusal always says why
    return 0;
}

}  // namespace

VANTORO_FUZZ_TARGET(house_ad, fuzzHouseAd)
