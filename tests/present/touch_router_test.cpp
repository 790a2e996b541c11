// Touches to the on-screen stick: a touch that begins on it drives it until it
// ends, others are left alone; every touch id is its own finger.

#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "engine/device/screen.h"
#include "kits/input/axes.h"
#include "kits/shooter/virtual_joystick.h"
#include "present/touch_router.h"
#include "tests/support/engine_test.h"

namespace {

using Phase = present::TouchEvent::Phase;

class TouchRouterTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::setSize(1280, 720);
        auto& object = engine::createUIObject("Joystick");
        auto& rect = static_cast<engine::RectTransform&>(object.transform());
        rect.setAnchorMin({0, 0});
        rect.setAnchorMax({0, 0});
        rect.setAnchoredPosition({160, 160});  // centre 160 px from the bottom-left corner
        rect.setSizeDelta({200, 200});
        stick = &object.addComponent<kits::shooter::VirtualJoystick>();
        stick->radius = 100;
    }
    kits::shooter::VirtualJoystick* stick = nullptr;
    present::TouchRouter router;
};

TEST_F(TouchRouterTest, ATouchThatBeginsOnTheStickDrivesItUntilItEnds) {
    // Touches come from the top-left: the stick's centre is at (160, 720 - 160).
    EXPECT_TRUE(router.feed(world(), {0, Phase::Began, 160, 560}));
    EXPECT_TRUE(router.holds(0));
    EXPECT_TRUE(stick->held());
    EXPECT_TRUE(router.feed(world(), {0, Phase::Moved, 210, 560}));
    EXPECT_NEAR(stick->value().x, 0.5f, 1e-4);
    EXPECT_TRUE(router.feed(world(), {0, Phase::Moved, 160, 400}));  // up on the screen, far past the rim
    EXPECT_NEAR(stick->value().y, 1.0f, 1e-4) << "screen up is stick up, clamped to 1";
    step();
    EXPECT_NEAR(kits::input::Axes::get("Vertical"), 1.0f, 1e-4);
    EXPECT_TRUE(router.feed(world(), {0, Phase::Ended, 160, 400}));
    EXPECT_FALSE(stick->held());
    EXPECT_FALSE(router.holds(0));
    step();
    EXPECT_EQ(kits::input::Axes::get("Vertical"), 0.0f);
}

TEST_F(TouchRouterTest, OtherTouchesAndInactiveSticksAreLeftAlone) {
    EXPECT_FALSE(router.feed(world(), {1, Phase::Began, 900, 300})) << "off the stick";
    EXPECT_FALSE(router.feed(world(), {1, Phase::Moved, 160, 560})) << "moving onto it later grabs nothing";
    EXPECT_FALSE(stick->held());
    // A second finger on the stick while the first looks elsewhere.
    EXPECT_TRUE(router.feed(world(), {2, Phase::Began, 160, 560}));
    EXPECT_FALSE(router.feed(world(), {1, Phase::Ended, 160, 560}));
    EXPECT_TRUE(stick->held()) << "the other finger's end does not release it";
    stick->gameObject().setActive(false);
    EXPECT_FALSE(stick->held()) << "disabling releases it";
    EXPECT_TRUE(router.feed(world(), {2, Phase::Ended, 160, 560}));
    EXPECT_FALSE(router.feed(world(), {3, Phase::Began, 160, 560})) << "an inactive stick takes no touch";
}

}  // namespace
