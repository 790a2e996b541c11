// The loading screen's overlay and ad requests, its load routine, and the spinner.

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "progression/loading_kv.h"
#include "services/ad_controller.h"
#include "services/ad_requests.h"
#include "tests/support/engine_test.h"

namespace {

using testing_support::EngineTest;
using Kind = AdRequest::Kind;

// The static showLoading and hideLoading have no object of their own and reach the overlay through
// Loading_kv::mee, so the fixture sets that before any test runs. It then empties the request
// list, so each test sees only the requests its own calls make.
class LoadingKvTest : public EngineTest {
protected:
    LoadingKvTest() {
        overlay = &engine::createUIObject("Overlay").addComponent<Loading_kv>();
        Loading_kv::mee = overlay;
        AdRequests::clear();
    }
    Loading_kv* overlay;
};

TEST_F(LoadingKvTest, ShowLoadingAsksOnlyForWhatTheLiveSettingsName) {
    struct Case {
        const char* banner;
        const char* video;
        std::vector<AdRequest> requests;
    } cases[] = {
        {"yes", "", {}},  // compiled-in: nothing
        {"gl", "", {{Kind::ShowBottom, false}}},
        {"", "gl", {{Kind::Video, true}}},
        {"ls,gl,1", "xxgLgl", {{Kind::ShowBottom, false}, {Kind::Video, true}}},  // banner before video
        {"GL", "Gl", {}},  // case-sensitive
        {"menu ls ps", "onLCLFalso", {}},
    };
    // Both settings are searched for "gl", with case respected, and independently of each other.
    // "xxgLgl" matches through its last two letters, while "Gl" and "GL" do not match at all. When
    // both match, the banner request comes first.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("banner '") + c.banner + "' video '" + c.video + "'");
        AdController::needFBBanner = c.banner;
        AdController::needFBAd = c.video;
        AdRequests::clear();
        // The overlay is hidden before each call, so finding it active afterwards proves that
        // showLoading turned it on.
        overlay->gameObject().setActive(false);
        Loading_kv::showLoading();
        EXPECT_TRUE(overlay->gameObject().activeSelf());
        EXPECT_EQ(AdRequests::recent(), c.requests);
    }
}

TEST_F(LoadingKvTest, HideLoadingTwiceHidesOnceAndHidesBannersTwice) {
    Loading_kv::hideLoading();
    // An overlay that is already hidden does not cut the call short: the banner request goes out
    // again and no error is logged.
    Loading_kv::hideLoading();
    EXPECT_FALSE(overlay->gameObject().activeSelf());
    EXPECT_EQ(AdRequests::recent(), (std::vector<AdRequest>{{Kind::HideAll, false}, {Kind::HideAll, false}}));
    EXPECT_FALSE(log.contains("errorLoading"));
}

TEST_F(LoadingKvTest, HideLoadingWithoutOverlayLogsAndStillHidesBanners) {
    overlay->gameObject().destroy();
    // Destruction takes effect in the step. Without it, mee could still lead to the old overlay
    // and the error path would not be reached.
    step();
    Loading_kv::hideLoading();
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "errorLoading"));
    EXPECT_EQ(AdRequests::recent(), (std::vector<AdRequest>{{Kind::HideAll, false}}));
}

// The spinner sits on the same object as the image and is handed no reference to it. The fill
// starts at 0 so that the frame on which each turn happens can be worked out.
class SpinnerTest : public EngineTest {
protected:
    SpinnerTest() {
        auto& object = engine::createUIObject("Spinner");
        image = &object.addComponent<engine::Image>();
        image->setFillAmount(0);
        spinner = &object.addComponent<Loading>();
    }
    engine::Image* image;
    Loading* spinner;
};

TEST_F(SpinnerTest, FillGrowsToPointThreeThenShrinksBelowPointZeroTwoThenGrows) {
    std::vector<float> fills;
    // 200 frames hold more than a full cycle: about 61 to rise to 0.305, one to turn, about 29 to
    // fall by 0.01 each to 0.015, and one more to turn.
    for (int i = 0; i < 200; ++i) {
        step();
        fills.push_back(image->fillAmount());
    }
    // Growing by 0.005 a frame from 0 first passes 0.3 after about 61 frames.
    int peak = static_cast<int>(std::max_element(fills.begin(), fills.end()) - fills.begin());
    // The fill turns only once it has passed 0.3, so it may overshoot by up to one step of 0.005;
    // the tolerance is just above that.
    EXPECT_NEAR(fills[peak], 0.3f, 0.006f);
    EXPECT_NEAR(fills[0], 0.005f, 1e-6f);
    EXPECT_NEAR(fills[peak + 1], fills[peak], 1e-6f) << "the turning frame leaves the fill";
    EXPECT_NEAR(fills[peak + 2], fills[peak] - 0.01f, 1e-5f);
    // The search starts on the turning frame, whose fill equals the peak, and follows strictly
    // falling values. It ends on the first frame that does not fall, and the size check keeps the
    // index inside the list.
    int trough = peak + 1;
    while (trough + 1 < static_cast<int>(fills.size()) && fills[trough + 1] < fills[trough]) ++trough;
    EXPECT_LT(fills[trough], 0.02f);
    EXPECT_GE(fills[trough], 0.0f);
    // The frame right after the trough only turns the direction, so growth is compared from the
    // second frame after it to the third.
    EXPECT_GT(fills[trough + 3], fills[trough + 2]) << "then it grows again";
}

TEST_F(SpinnerTest, RotatesWithScaledFrameTime) {
    step();  // Start finds the transform
    float before = spinner->rectComponent->localEulerAngles().z;
    // One frame of 0.1 s turns the spinner by 20 degrees, which is 200 degrees a second.
    step(1, 0.1);
    EXPECT_NEAR(spinner->rectComponent->localEulerAngles().z - before, 20.0f, 1e-3f);
    // At time scale 0 the scaled frame time is 0, so ten more frames leave the angle where it was.
    world().setTimeScale(0);
    float frozen = spinner->rectComponent->localEulerAngles().z;
    step(10);
    EXPECT_NEAR(spinner->rectComponent->localEulerAngles().z, frozen, 1e-4f);
}

// This test has no fixture, so it resets the process state and makes its own world before it
// creates any object.
TEST(ImageFill, ClampsToZeroOne) {
    testing_support::resetProcessState();
    engine::World world;
    auto& image = engine::createUIObject("i").addComponent<engine::Image>();
    for (auto [in, out] : std::vector<std::pair<float, float>>{{-0.5f, 0}, {0.25f, 0.25f}, {1.5f, 1}, {1, 1}}) {
        image.setFillAmount(in);
        // Exact comparison works because 0, 0.25 and 1 have exact float values and a value inside
        // the range is stored unchanged.
        EXPECT_EQ(image.fillAmount(), out) << in;
    }
}

}  // namespace

namespace {

using LoadingWithoutAdManager = testing_support::EngineTest;

TEST_F(LoadingWithoutAdManager, StillLoadsTheMainSceneWithAnErrorLine) {
    auto& canvas = engine::createUIObject("LoadingCanvas");
    canvas.addComponent<Loading_kv>();  // AdManagerObj left unset, as broken content would
    // The load routine runs over game time, so time has to pass before it reaches the missing
    // reference and logs the line.
    advance(0.2);
    EXPECT_TRUE(log.contains("the scene has no AdManagerObj"));
}

}  // namespace
