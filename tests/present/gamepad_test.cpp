// A gamepad in the player's hands: sticks move and look (past a dead zone),
// triggers fire, face buttons jump and reload, the pad and a bumper are the
// powers' keys, Start is the back key; a pad that goes away lets everything go.

#include <gtest/gtest.h>

#include "engine/device/input.h"
#include "kits/input/axes.h"
#include "present/gamepad.h"
#include "tests/support/engine_test.h"

namespace {

using engine::KeyCode;
using kits::input::Axes;
using kits::input::Buttons;

class GamepadTest : public testing_support::EngineTest {
protected:
    /// Feeds the pad, then runs a frame so the input snapshot sees it.
    void frame(const present::PadState& pad) {
        gamepad.feed(pad, world(), kFrame);
        step();
    }
    present::PadState pad() {
        present::PadState p;
        p.present = true;
        p.axes[present::kLeftTrigger] = p.axes[present::kRightTrigger] = -1;
        return p;
    }
    present::Gamepad gamepad;
};

TEST_F(GamepadTest, SticksMoveAndLookPastTheDeadZoneAndTriggersFire) {
    present::PadState p = pad();
    p.axes[present::kLeftX] = 0.1f;  // resting thumbs drift a little
    p.axes[present::kLeftY] = 0.1f;
    frame(p);
    EXPECT_EQ(Axes::get("Horizontal"), 0);
    EXPECT_EQ(Axes::get("Vertical"), 0);
    EXPECT_FALSE(Buttons::get("Fire"));

    p.axes[present::kLeftX] = 1;
    p.axes[present::kLeftY] = -1;  // pushed away from the player: forward
    p.axes[present::kRightX] = 1;
    p.axes[present::kRightTrigger] = 1;
    p.buttons[present::kA] = true;
    p.buttons[present::kX] = true;
    frame(p);
    EXPECT_FLOAT_EQ(Axes::get("Horizontal"), 1);
    EXPECT_FLOAT_EQ(Axes::get("Vertical"), 1);
    EXPECT_NEAR(Axes::get("MouseX"), present::Gamepad::kLookSpeed * kFrame, 1e-3) << "degrees this frame";
    EXPECT_TRUE(Buttons::get("Fire"));
    EXPECT_TRUE(Buttons::get("Jump"));
    EXPECT_TRUE(Buttons::get("Reload"));

    kits::input::Pointer::setSensitivity(kits::input::Pointer::kDefaultSensitivity * 2);
    frame(p);
    EXPECT_NEAR(Axes::get("MouseX"), 2 * present::Gamepad::kLookSpeed * kFrame, 1e-3) << "the player's sensitivity";

    frame(present::PadState{});  // unplugged
    EXPECT_EQ(Axes::get("Horizontal"), 0);
    EXPECT_EQ(Axes::get("MouseX"), 0);
    EXPECT_FALSE(Buttons::get("Fire"));
    EXPECT_FALSE(Buttons::get("Jump"));
}

TEST_F(GamepadTest, ThePadAndTheRightBumperAreThePowersAndStartIsTheBackKey) {
    struct Case {
        int button;
        KeyCode key;
    };
    const Case cases[] = {
        {present::kDpadUp, KeyCode::Alpha1},    {present::kDpadRight, KeyCode::Alpha2},
        {present::kDpadDown, KeyCode::Alpha3},  {present::kDpadLeft, KeyCode::Alpha4},
        {present::kRightBumper, KeyCode::Alpha5}, {present::kStart, KeyCode::Escape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::keyName(c.key));
        present::PadState p = pad();
        p.buttons[static_cast<std::size_t>(c.button)] = true;
        frame(p);
        EXPECT_TRUE(world().input().getKeyDown(c.key)) << "pressed once";
        frame(p);
        EXPECT_FALSE(world().input().getKeyDown(c.key)) << "held: no second press";
        EXPECT_TRUE(world().input().getKey(c.key));
        frame(pad());
        EXPECT_TRUE(world().input().getKeyUp(c.key));
    }
}

}  // namespace
