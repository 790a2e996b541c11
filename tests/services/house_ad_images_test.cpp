// House-ad pictures: base64 both ways, the images built from the remote
// values (once each, image 2 half a second after image 1), every kind of bad
// value, and the round trip of getImage.

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "engine/core/game_object.h"
#include "kits/backend/backend.h"
#include "services/ad_controller.h"
#include "services/house_ad_images.h"
#include "tests/support/house_ad_pictures.h"
#include "tests/support/engine_test.h"

namespace {

using C = AdController;

// House-ad pictures are checked here at two levels: the base64 functions directly, then the
// controller's image building on top of them. For the second level a test puts the encoded
// pictures into the backend's defaults, installs a controller as the instance, calls
// createSprites() and lets time run for image two. The finished sprites are static and an existing
// one is kept, so a test that goes through several values must clear them itself. getImage() is
// tested apart from the remote values, with a texture made on the spot.
std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
// Taking a view keeps the length, so a zero byte inside the text is copied like any other.
std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(HouseAdBase64, DecodesTheStandardVectorsAndEncodesThemBack) {
    // RFC 4648, section 10.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\x00", "//4A"},
    };
    for (auto [plain, encoded] : cases) {
        // The "//4A" row ends in a zero byte, where strlen would stop at 2. Its length is given as
        // 3, so the bytes ff fe 00 are compared in full.
        std::string raw(plain, std::string_view(encoded) == "//4A" ? 3 : std::strlen(plain));
        std::vector<std::uint8_t> out;
        std::string reason;
        ASSERT_TRUE(house_ad::decodeBase64(encoded, out, reason)) << encoded << ": " << reason;
        EXPECT_EQ(text(out), raw) << encoded;
        EXPECT_EQ(house_ad::encodeBase64(bytes(raw)), encoded);
    }
}

TEST(HouseAdBase64, RefusesTextThatIsNotPaddedBase64) {
    const std::pair<std::string, const char*> cases[] = {
        {"Zg", "multiple of 4"},      {"Zm9vY", "multiple of 4"},     {"Zm9v!A==", "invalid character at position 4"},
        {"Zg==Zg==", "position 2"},   {"Z===", "position 1"},         {"Zm 9", "position 2"},
        {"=Zm9", "position 0"},       {"Zm9\n", "position 3"},
    };
    // Positions in the reasons count from 0: in "Zm9v!A==" the '!' is at 4. Length is a separate
    // reason, as for "Zg" with 2 characters, while "Zm9\n" has a length of 4 and is refused for
    // the line break at 3. In "Zg==Zg==" the padding at 2 is refused because more text follows it.
    for (const auto& [encoded, why] : cases) {
        std::vector<std::uint8_t> out;
        std::string reason;
        EXPECT_FALSE(house_ad::decodeBase64(encoded, out, reason)) << encoded;
        EXPECT_NE(reason.find(why), std::string::npos) << encoded << ": " << reason;
    }
}

TEST(HouseAdBase64, TextOverTheCapIsRefusedBeforeDecoding) {
    // Every character is a valid base64 digit, so only the length can be the ground for refusal.
    std::string huge(house_ad::kMaxTextChars + 4, 'A');
    std::vector<std::uint8_t> out;
    std::string reason;
    EXPECT_FALSE(house_ad::decodeBase64(huge, out, reason));
    EXPECT_NE(reason.find("over the limit"), std::string::npos) << reason;
    EXPECT_TRUE(out.empty());
}

class HouseAdImages : public testing_support::EngineTest {
protected:
    // Configures the backend anew with these values as defaults. Call it before createSprites(),
    // which reads them; a later call swaps the values in mid-test.
    void values(std::map<std::string, std::string> v) {
        kits::backend::BackendSetup setup;
        setup.defaults = std::move(v);
        kits::backend::Backend::configure(std::move(setup));
    }
    /// The service controller as the instance, on an object that never wakes.
    AdController& controller() {
        engine::GameObject& object = engine::GameObject::create("AdManager");
        // Inactive before the component is added, so the controller's own start-up does not run.
        // That is why the instance is set by hand below; createSprites() needs it to schedule
        // image two.
        object.setActive(false);
        auto& c = object.addComponent<AdController>();
        C::instance = &c;
        return c;
    }
};

TEST_F(HouseAdImages, BuildsImageOneNowAndImageTwoHalfASecondLater) {
    // The pictures differ in size, 3 by 2 and 5 by 4, so the width alone tells which one a sprite
    // was built from.
    values({{"StrImg1", test_pictures::png3x2()}, {"StrImg2", test_pictures::jpeg5x4()}});
    AdController& c = controller();
    C::createSprites();
    ASSERT_TRUE(C::StrImgSprite1.get());
    EXPECT_FALSE(C::StrImgSprite2.get());
    EXPECT_TRUE(c.isInvoking("delaySecondSprite"));
    const auto& one = *C::StrImgSprite1.get();
    EXPECT_EQ(one.texture()->width(), 3);
    EXPECT_EQ(one.texture()->height(), 2);
    EXPECT_EQ(one.texture()->getPixel(2, 1), test_pictures::png3x2Pixel(2, 1));
    EXPECT_FLOAT_EQ(one.width(), 3);
    EXPECT_FLOAT_EQ(one.pivot().x, 0.5f);
    EXPECT_FLOAT_EQ(one.pixelsPerUnit(), 100);
    EXPECT_EQ(log.count("Image REady..!"), 1);

    // At 60 frames a second 29 steps stay just short of the half second; the 2 steps after them
    // reach 31/60, about 0.517 s, and image two is built.
    step(29);  // 0.483 s
    EXPECT_FALSE(C::StrImgSprite2.get());
    step(2);
    ASSERT_TRUE(C::StrImgSprite2.get());
    EXPECT_EQ(C::StrImgSprite2.get()->texture()->width(), 5);
    EXPECT_EQ(C::StrImgSprite2.get()->texture()->height(), 4);
    EXPECT_EQ(log.count("Image REady..!"), 2);

    // A second run keeps both images and only schedules another (empty) build of image 2.
    auto first = C::StrImgSprite1.get(), second = C::StrImgSprite2.get();
    // The two values are swapped, so a rebuild would show as a changed sprite. Both pointers must
    // stay the same, and the count of ready lines stays at 2.
    values({{"StrImg1", test_pictures::jpeg5x4()}, {"StrImg2", test_pictures::png3x2()}});
    C::createSprites();
    EXPECT_TRUE(c.isInvoking("delaySecondSprite"));
    advance(1);
    EXPECT_EQ(C::StrImgSprite1.get(), first);
    EXPECT_EQ(C::StrImgSprite2.get(), second);
    EXPECT_EQ(log.count("Image REady..!"), 2);
}

TEST_F(HouseAdImages, BadValuesLeaveTheImageNoneOrBlank) {
    enum class Made { None, Blank };
    struct Case {
        const char* name;
        std::string value;
        Made made;
        // False for the rows whose text cannot be decoded as base64: createSprites() ends there
        // without scheduling image two. Values too short to try, and decoded bytes that give no
        // usable picture, still get as far as scheduling it.
        bool schedulesImageTwo;
        const char* errorText;  // nullptr: no error line
    };
    // The two-byte row is a single character in UTF-8 and is treated like "Q", so the shortness
    // test counts characters and not bytes.
    const Case cases[] = {
        {"missing", "", Made::None, true, nullptr},
        {"one character", "Q", Made::None, true, nullptr},
        {"one character of two bytes", "\xc3\xa9", Made::None, true, nullptr},
        {"not base64", "not base64!", Made::None, false, "not a multiple of 4"},
        {"bad character", "ab$d", Made::None, false, "invalid character"},
        {"over the text cap", std::string(house_ad::kMaxTextChars + 4, 'A'), Made::None, false, "over the limit"},
        {"picture over the texture cap", test_pictures::oversizedPng(), Made::None, true, "over the limit of 4096"},
        // The decoder's verdict is not looked at: the blank texture it started from is the image.
        {"not a picture", "aGVsbG8gd29ybGQ=", Made::Blank, true, "StrImg1 is no picture we can read"},
        {"a PNG cut short", test_pictures::png3x2().substr(0, 48), Made::Blank, true, "damaged picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An image that exists is kept, so without this a blank from one row would stand in for
        // the result of the next.
        C::StrImgSprite1 = nullptr;
        C::StrImgSprite2 = nullptr;
        log.clear();
        // Both images get the same bad value, so one expectation per row covers the two.
        values({{"StrImg1", c.value}, {"StrImg2", c.value}});
        AdController& controller = this->controller();
        C::createSprites();
        EXPECT_EQ(controller.isInvoking("delaySecondSprite"), c.schedulesImageTwo);
        if (c.errorText) EXPECT_TRUE(log.contains(engine::LogLevel::Error, c.errorText));
        else EXPECT_EQ(log.count("StrImg1"), 0);
        // Called directly instead of waiting half a second, which also tries image two in the rows
        // that never schedule it.
        controller.delaySecondSprite();
        for (const auto* image : {&C::StrImgSprite1, &C::StrImgSprite2}) {
            const auto& sprite = image->get();
            if (c.made == Made::None) {
                EXPECT_FALSE(sprite);
                continue;
            }
            ASSERT_TRUE(sprite);
            EXPECT_EQ(sprite->texture()->width(), 2);
            EXPECT_EQ(sprite->texture()->height(), 2);
            // The blank is the 2 by 2 opaque white texture that decoding started from.
            EXPECT_EQ(sprite->texture()->getPixel(1, 1), (engine::Color32{255, 255, 255, 255}));
        }
        EXPECT_EQ(log.count("Image REady..!"), c.made == Made::Blank ? 2 : 0);
    }
}

TEST_F(HouseAdImages, WithoutTheInstanceImageTwoIsNeverScheduled) {
    values({{"StrImg1", test_pictures::png3x2()}, {"StrImg2", test_pictures::png3x2()}});
    C::createSprites();
    EXPECT_TRUE(C::StrImgSprite1.get());
    // Twice the usual half second, so image two is not merely late. Image one needs no instance.
    advance(1);
    EXPECT_FALSE(C::StrImgSprite2.get());
}

TEST_F(HouseAdImages, GetImageSendsThePictureThroughJpegAndBase64) {
    auto texture = std::make_shared<engine::Texture2D>(6, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) texture->setPixel(x, y, {200, 40, 90, 255});
    // Rectangle, pivot and scale all differ from what the copy must have, so the copy cannot have
    // taken them over: it gets the whole 6 by 3 texture, a centred pivot and 100 pixels per unit.
    engine::Sprite original(texture, {1, 1, 2, 2}, {0, 0}, 50, "source");
    auto copy = C::getImage(original);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->texture(), texture);
    EXPECT_EQ(copy->texture()->width(), 6) << "the whole texture, not the sprite's rectangle";
    EXPECT_EQ(copy->texture()->height(), 3);
    EXPECT_FLOAT_EQ(copy->pivot().x, 0.5f);
    EXPECT_FLOAT_EQ(copy->pixelsPerUnit(), 100);
    engine::Color32 pixel = copy->texture()->getPixel(3, 1);
    // JPEG is lossy, so the colour comes back close and not exact.
    EXPECT_NEAR(pixel.r, 200, 12);
    EXPECT_NEAR(pixel.g, 40, 12);
    // The logged length must equal that of the same texture encoded here at quality 75, which ties
    // getImage() to that quality.
    std::size_t chars = house_ad::encodeBase64(texture->encodeToJPG(75)).size();
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "base64String=" + std::to_string(chars)));
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "txtt W=6,3"));

    EXPECT_FALSE(C::getImage(engine::Sprite()));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "getImage: the sprite has no texture"));
}

}  // namespace
