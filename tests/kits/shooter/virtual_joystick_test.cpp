/*
 * Moves an on-screen stick in two ways, by named operations with text arguments and by pointer
 * positions, and reads the result back through the static Axes values. The drag operation takes an
 * offset from the stick's centre, while the pointer calls take positions from which the stick
 * works out that offset.
 */
#include "kits/shooter/virtual_joystick.h"

#include "engine/ui/rect_transform.h"
#include "kits/input/axes.h"
#include "tests/support/engine_test.h"

namespace {

using kits::input::Axes;
using kits::shooter::VirtualJoystick;

class VirtualJoystickTest : public testing_support::EngineTest {
protected:
    VirtualJoystickTest() {
        auto& o = engine::createUIObject("Joystick");
        auto& rect = static_cast<engine::RectTransform&>(o.transform());
        // Centred on (150, 150) and 200 wide, the stick covers 50 to 250 both ways, and an offset
        // of 100 is full travel.
        rect.setAnchorMin({0, 0});
        rect.setAnchorMax({0, 0});
        rect.setAnchoredPosition({150, 150});
        rect.setSizeDelta({200, 200});
        stick = &o.addComponent<VirtualJoystick>();
    }
    bool call(std::string_view op, std::vector<std::string_view> args) {
        std::string error;
        return stick->findOperation(op)->invoke(*stick, args, error);
    }
    VirtualJoystick* stick = nullptr;
};

TEST_F(VirtualJoystickTest, TheDragOffsetFeedsTheAxes) {
    // Offsets are divided by 100 and capped at length 1, keeping their direction: (300, 400) is
    // 500 long and gives (0.6, 0.8). (5, 5) is only about 0.07 of full travel and reads as zero.
    struct {
        float x, y, horizontal, vertical;
    } const cases[] = {{50, 0, 0.5f, 0}, {0, -100, 0, -1}, {300, 400, 0.6f, 0.8f}, {5, 5, 0, 0}, {-30, 40, -0.3f, 0.4f}};
    for (const auto& c : cases) {
        ASSERT_TRUE(call("drag", {std::to_string(c.x), std::to_string(c.y)}));
        EXPECT_NEAR(Axes::get("Horizontal"), c.horizontal, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(Axes::get("Vertical"), c.vertical, 1e-5f) << c.x << "," << c.y;
    }
    ASSERT_TRUE(call("release", {}));
    EXPECT_EQ(Axes::get("Horizontal"), 0);
    EXPECT_FALSE(stick->held());
}

TEST_F(VirtualJoystickTest, ThePointerGrabsItOnlyInsideItsRectangle) {
    EXPECT_FALSE(stick->pointerDown({400, 400}));
    EXPECT_EQ(Axes::get("Vertical"), 0);
    // Ten units above the centre gives 0.1, already enough to register.
    ASSERT_TRUE(stick->pointerDown({150, 160}));
    EXPECT_NEAR(Axes::get("Vertical"), 0.1f, 1e-5f);
    stick->pointerDrag({100, 150});
    EXPECT_NEAR(Axes::get("Horizontal"), -0.5f, 1e-5f);
    stick->gameObject().setActive(false);
    EXPECT_EQ(Axes::get("Horizontal"), 0) << "a hidden stick lets go";
}

TEST_F(VirtualJoystickTest, BadArgumentsAreRefusedWithoutMovingTheStick) {
    std::string error;
    std::vector<std::string_view> one{"12"};
    EXPECT_FALSE(stick->findOperation("drag")->invoke(*stick, one, error));
    EXPECT_EQ(error, "needs 2 arguments, got 1");
    EXPECT_FALSE(call("drag", {"x", "3"}));
    EXPECT_FALSE(stick->held());
}

}  // namespace
