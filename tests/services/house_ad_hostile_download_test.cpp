// House-ad texture downloads from servers that misbehave: each ends in time
// with nothing kept, the frame is never blocked, and the pictures the game
// already holds stay as they were.

#include <gtest/gtest.h>

#include "kits/backend/backend.h"
#include "services/ad_controller.h"
#include "services/house_ad_download.h"
#include "services/house_ad_images.h"
#include "services/portraite_ad_placement_tzr.h"
#include "tests/support/engine_test.h"
#include "tests/support/hostile_server.h"
#include "tests/support/house_ad_pictures.h"

namespace {

class HostileServerDownloads : public testing_support::EngineTest {
protected:
    HostileServerDownloads() {
        kits::backend::BackendSetup setup;
        setup.fetchTimeoutSeconds = 0.3;  // the downloads' time-out
        kits::backend::Backend::configure(std::move(setup));
    }
    testing_support::HostileServer server;
};

struct Case {
    const char* path;
    const char* error;
};
constexpr Case kCases[] = {
    {"/slow", "did not answer"},
    {"/never", "did not answer"},
    {"/huge", "is larger than 16384 bytes"},
    {"/endless", "is larger than 16384 bytes"},
    {"/redirect", "did not answer"},
    {"/error", "answered HTTP 500"},
};

TEST_F(HostileServerDownloads, EachFetchEndsInTimeWithNothingKept) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        house_ad::Fetched fetched = house_ad::fetch(server.url(c.path), 0.3, 16 * 1024);
        EXPECT_FALSE(fetched.ok);
        EXPECT_NE(fetched.error.find(c.error), std::string::npos) << fetched.error;
        EXPECT_TRUE(fetched.body.empty());
    }
}

TEST_F(HostileServerDownloads, TexturesComeBackAsNoneAndTheHeldPicturesStay) {
    std::string reason;
    bool badText = false;
    AdController::StrImgSprite1 = house_ad::spriteFromBase64(test_pictures::png3x2(), "held", reason, badText);
    ASSERT_TRUE(AdController::StrImgSprite1.get()) << reason;
    const auto held = AdController::StrImgSprite1.get();
    for (const char* path : {"/slow", "/never", "/garbage", "/html", "/redirect", "/error"}) {
        SCOPED_TRACE(path);
        auto result = PortraiteAdPlacement_Tzr::GetRemoteTexture(server.url(path));
        EXPECT_FALSE(result.IsCompleted()) << "the frame is never blocked";
        // Frames go on while the worker waits; a time-out of 0.3 s ends it.
        for (int i = 0; i < 100 && !result.IsCompleted(); ++i) step();
        ASSERT_TRUE(result.IsCompleted());
        EXPECT_FALSE(result.IsFaulted());
        EXPECT_FALSE(result.Result());
        EXPECT_EQ(AdController::StrImgSprite1.get(), held);
    }
}

}  // namespace
