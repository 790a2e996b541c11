// House ads through the binary: a remote configuration carrying two pictures
// fills the menu's left and right placements, a tap opens a web address and
// refuses a file one; a value that is not base64 leaves both see-through.

#include <gtest/gtest.h>

#include <string>

#include "tests/app/binary_run.h"
#include "tests/support/house_ad_pictures.h"

namespace {

class HouseAdsRun : public ::testing::Test {
protected:
    binary_run::ScratchDir scratch{"vantoro-house-ads"};
};

TEST_F(HouseAdsRun, TheMenuShowsTheRemotePicturesAsTheirValuesAllow) {
    struct Case {
        const char* name;
        std::string image1;
        std::string script;
    };
    const Case cases[] = {
        {"two pictures", test_pictures::png3x2(),
         "expect log Image REady..!\n"
         "wait 1.5\n"  // image 2 follows half a second later; the menu's beat picks it up
         "expect field Canvas/MenuPage/HouseAdLeft/Ad Image.sprite StrImg1\n"
         "expect field Canvas/MenuPage/HouseAdLeft/Ad Image.color 1 1 1 1\n"
         "expect field Canvas/MenuPage/HouseAdLeft/Frame Image.color 1 1 1 1\n"
         "expect field Canvas/MenuPage/HouseAdRight/Ad Image.sprite StrImg2\n"
         "expect field Canvas/MenuPage/HouseAdRight/Ad Image.preserveAspect true\n"
         "expect field AdController StrImgSprite1 StrImg1\n"  // the live setting names its picture too
         "tap Canvas/MenuPage/HouseAdLeft/Ad\n"
         "expect log Opened URL https://example.com/left\n"
         "tap Canvas/MenuPage/HouseAdRight/Ad\n"
         "expect log not opening 'file:///etc/passwd': only http, https and market addresses open\n"
         "expect nolog Opened URL file\n"},
        // Image 1 stops at decoding, so image 2 is never scheduled.
        {"image 1 not base64", "not base64!",
         "expect log House-ad image StrImg1 not made: base64 text of 11 characters is not a multiple of 4\n"
         "wait 1.5\n"
         "expect nolog Image REady..!\n"
         "expect field Canvas/MenuPage/HouseAdLeft/Ad Image.color 1 1 1 0\n"
         "expect field Canvas/MenuPage/HouseAdRight/Ad Image.color 1 1 1 0\n"
         "expect field Canvas/MenuPage/HouseAdRight/Frame Image.color 1 1 1 0\n"
         "tap Canvas/MenuPage/HouseAdLeft/Ad\n"
         "expect nolog Opened URL\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = scratch.path() / "remote.json";
        binary_run::writeFile(config, R"({"StrImg1": ")" + c.image1 + R"(", "StrImg2": ")" +
                                          test_pictures::jpeg5x4() +
                                          R"(", "PLCL": "https://example.com/left", "PRICL": "file:///etc/passwd"})");
        auto script = scratch.path() / "script.txt";
        binary_run::writeFile(script, "wait 0.3\n" + c.script);
        auto data = scratch.path() / c.name;
        auto r = binary_run::run(scratch.path(), {"--headless", "--remote-config", config.string(), "--script",
                                                  script.string(), "--data-dir", data.string()});
        EXPECT_EQ(r.exitCode, 0) << binary_run::describe(r);
    }
}

}  // namespace
