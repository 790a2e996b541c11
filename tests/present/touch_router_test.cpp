// Every touch id is its own finger, with the role it took when it began: the
// stick, the fire button, a look drag, or the interface (which hears its
// touches one at a time, each pressed and released in at least one picture).
// The mouse (the two-argument feed) takes only sticks and the fire button.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/rect_transform.h"
#include "engine/device/screen.h"
#include "kits/input/axes.h"
#include "kits/shooter/fire_button.h"
#include "kits/shooter/virtual_joystick.h"
#include "present/touch_router.h"
#include "tests/support/engine_test.h"

namespace {

using Phase = present::TouchEvent::Phase;

// Places one stick on a 1280 x 720 screen beside a fresh router. Tests feed touches to the router
// and read the result from the stick, or from the input axes after a step().
class TouchRouterTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Anchors resolve against the screen size, so the positions the tests use hold only at
        // this size.
        engine::Screen::setSize(1280, 720);
        auto& object = engine::createUIObject("Joystick");
        auto& rect = static_cast<engine::RectTransform&>(object.transform());
        rect.setAnchorMin({0, 0});
        rect.setAnchorMax({0, 0});
        rect.setAnchoredPosition({160, 160});  // centre 160 px from the bottom-left corner
        rect.setSizeDelta({200, 200});
        stick = &object.addComponent<kits::shooter::VirtualJoystick>();
        // Full travel is 100 px, so a 50 px push reads 0.5 and anything past 100 px reads 1.
        stick->radius = 100;
    }
    // Set in SetUp and not owned here: the component belongs to its game object.
    kits::shooter::VirtualJoystick* stick = nullptr;
    present::TouchRouter router;
};

// The mission's controls at 1280 x 720, in touch coordinates (origin top-left): the stick's
// centre at (160, 560), the fire button around (1010, 590), an interface button (a power)
// around (1200, 300).
constexpr float kStickX = 160, kStickY = 560, kFireX = 1010, kFireY = 590, kButtonX = 1200, kButtonY = 300;

// Adds a fire button and a TouchScene, which the three-argument feed() consults to choose a new
// touch's role. Tests change the scene's mission and pageUp flags between touches.
class TouchRolesTest : public TouchRouterTest {
protected:
    void SetUp() override {
        TouchRouterTest::SetUp();
        auto& object = engine::createUIObject("Fire");
        auto& rect = static_cast<engine::RectTransform&>(object.transform());
        // Anchored to the bottom-right corner: 1280 - 270 = 1010 across and 720 - 130 = 590 down,
        // which is (kFireX, kFireY).
        rect.setAnchorMin({1, 0});
        rect.setAnchorMax({1, 0});
        rect.setAnchoredPosition({-270, 130});
        rect.setSizeDelta({150, 150});
        fire = &object.addComponent<kits::shooter::FireButton>();
        scene.mission = true;
        // No button object exists at this spot; the predicate alone reports one. The box is 150 x
        // 64 around (1200, 300), so a tap 10 px lower, at y 310, still hits it.
        scene.interfaceAt = [](engine::Vector2 at) {
            return at.x >= 1125 && at.x < 1275 && at.y >= 268 && at.y < 332;
        };
    }
    /// One frame and its picture: what the interface, the trigger and the stick showed,
    /// as three letters: D pressed / U released at the touch / u released off everything /
    /// - no pointer; F firing / . not; S stick held / . not.
    std::string frame() {
        // The order matters: the pointer is read first, step() then lets the trigger and stick
        // reach the input, and endFrame() comes last because it moves the router on to the next
        // queued press or release.
        present::PointerState p = router.interfacePointer();
        // A pointer that is up has x >= 0 when released at a place. A negative x means either a
        // release off everything or no pointer at all, and only the previous frame's state tells
        // those apart.
        std::string shown = p.down ? "D" : p.x >= 0 ? "U" : pressedBefore ? "u" : "-";
        pressedBefore = p.down;
        step();
        shown += kits::input::Buttons::get("Fire") ? "F" : ".";
        shown += stick->held() ? "S" : ".";
        router.endFrame();
        return shown;
    }
    kits::shooter::FireButton* fire = nullptr;
    present::TouchScene scene;
    bool pressedBefore = false;
};

// One row of a sequence. When id is negative the other fields are ignored, so the mouse's id of -1
// cannot be used in these tables.
struct TouchStep {
    int id = 0;  // -1: a frame
    Phase phase = Phase::Began;
    float x = 0, y = 0;
};
constexpr TouchStep kPicture{-1};

// frames needs exactly one entry for each kPicture in steps, since the two lists are compared
// whole, length included.
struct TouchCase {
    const char* name;
    bool mission, pageUp;
    std::vector<TouchStep> steps;
    std::vector<std::string> frames;  // what each kPicture showed (TouchRolesTest::frame)
};

// Each case replays its steps through feed() and compares what every frame showed. With two quick
// taps, the second waits until the first has shown both press and release, giving D, U, D, U and
// then nothing. Fire follows a similar rule: a press that no frame has seen lasts for one frame,
// while one already seen stops as soon as its last finger lifts. Under a page, the finger on fire
// is held back while the first finger has the interface, so its D comes only after the first one's
// U.
TEST_F(TouchRolesTest, SequencesOfTouchesDriveTheirOwnControls) {
    const std::vector<TouchCase> cases = {
        {"a tap on a button is one press and one release: a click",
         true, false,
         {{1, Phase::Began, kButtonX, kButtonY}, kPicture, {1, Phase::Ended, kButtonX, kButtonY}, kPicture, kPicture},
         {"D..", "U..", "-.."}},
        {"a tap shorter than a frame still presses and releases",
         true, false,
         {{1, Phase::Began, kButtonX, kButtonY}, {1, Phase::Ended, kButtonX, kButtonY}, kPicture, kPicture, kPicture},
         {"D..", "U..", "-.."}},
        {"two taps between the same two frames take turns",
         true, false,
         {{1, Phase::Began, kButtonX, kButtonY}, {1, Phase::Ended, kButtonX, kButtonY},
          {2, Phase::Began, kButtonX, kButtonY + 10}, {2, Phase::Ended, kButtonX, kButtonY + 10},
          kPicture, kPicture, kPicture, kPicture, kPicture},
         {"D..", "U..", "D..", "U..", "-.."}},
        {"a thumb on the stick, another on fire and a tap on a power, all at once",
         true, false,
         {{1, Phase::Began, kStickX, kStickY}, {2, Phase::Began, kFireX, kFireY}, kPicture,
          {3, Phase::Began, kButtonX, kButtonY}, {1, Phase::Moved, kStickX + 50, kStickY}, kPicture,
          {3, Phase::Ended, kButtonX, kButtonY}, kPicture, {2, Phase::Ended, kFireX, kFireY}, kPicture,
          {1, Phase::Ended, kStickX + 50, kStickY}, kPicture},
         {"-FS", "DFS", "UFS", "-.S", "-.."}},
        {"a tap on fire shorter than a frame fires for one frame",
         true, false,
         {{1, Phase::Began, kFireX, kFireY}, {1, Phase::Ended, kFireX, kFireY}, kPicture, kPicture},
         {"-F.", "-.."}},
        {"two fingers on fire: lifting one keeps firing",
         true, false,
         {{1, Phase::Began, kFireX, kFireY}, {2, Phase::Began, kFireX + 20, kFireY}, kPicture,
          {1, Phase::Ended, kFireX, kFireY}, kPicture, {2, Phase::Ended, kFireX + 20, kFireY}, kPicture},
         {"-F.", "-F.", "-.."}},
        {"a drag that starts on the stick stays with it, over a button and the right half",
         true, false,
         {{1, Phase::Began, kStickX, kStickY}, {1, Phase::Moved, kButtonX, kButtonY}, kPicture,
          {1, Phase::Ended, kButtonX, kButtonY}, kPicture},
         {"-.S", "-.."}},
        {"a touch that begins on a button and slides onto the stick stays with the interface",
         true, false,
         {{1, Phase::Began, kButtonX, kButtonY}, {1, Phase::Moved, kStickX, kStickY}, kPicture,
          {1, Phase::Ended, kStickX, kStickY}, kPicture, kPicture},
         {"D..", "U..", "-.."}},
        {"a touch taken away by the system lets go off every button",
         true, false,
         {{1, Phase::Began, kButtonX, kButtonY}, kPicture, {1, Phase::Cancelled, kButtonX, kButtonY}, kPicture, kPicture},
         {"D..", "u..", "-.."}},
        {"a touch taken away before any picture saw it shows nothing",
         true, false,
         {{1, Phase::Began, kButtonX, kButtonY}, {1, Phase::Cancelled, kButtonX, kButtonY}, kPicture},
         {"-.."}},
        {"a page over the mission (paused) hears every touch, also on the stick and fire",
         true, true,
         {{1, Phase::Began, kStickX, kStickY}, {2, Phase::Began, kFireX, kFireY}, kPicture,
          {1, Phase::Ended, kStickX, kStickY}, kPicture, kPicture, {2, Phase::Ended, kFireX, kFireY}, kPicture, kPicture},
         {"D..", "U..", "D..", "U..", "-.."}},
        {"a begin for a touch still down ends the old one first",
         true, false,
         {{1, Phase::Began, kStickX, kStickY}, kPicture, {1, Phase::Began, kFireX, kFireY}, kPicture,
          {1, Phase::Ended, kFireX, kFireY}, kPicture},
         {"-.S", "-F.", "-.."}},
        {"events of a touch never begun change nothing",
         true, false,
         {{7, Phase::Moved, kStickX, kStickY}, {7, Phase::Ended, kButtonX, kButtonY}, kPicture},
         {"-.."}},
    };
    // The cases share one router, stick and trigger, so everything a case could leave behind is
    // cleared before the next.
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        router.releaseAll();
        // A press and its release take a frame each to pass, hence two calls.
        router.endFrame();
        router.endFrame();
        // If this stayed true, an idle first frame would read as "u" instead of "-".
        pressedBefore = false;
        scene.mission = c.mission;
        scene.pageUp = c.pageUp;
        std::vector<std::string> shown;
        for (const TouchStep& s : c.steps) {
            // Steps between two pictures are all fed before the next frame runs, which is how a
            // tap shorter than a frame is made.
            if (s.id < 0) shown.push_back(frame());
            else router.feed(world(), {s.id, s.phase, s.x, s.y}, scene);
        }
        EXPECT_EQ(shown, c.frames);
        // Every touch begun in a case is also ended or cancelled there, so a control still held
        // here would be stuck.
        EXPECT_FALSE(stick->held());
        EXPECT_FALSE(fire->held());
    }
}

// Roles are fixed by where a touch begins and by the scene at that moment. The point (900, 300) is
// in the right half, clear of the fire button and of the interface box.
TEST_F(TouchRolesTest, ADragOnTheRightHalfTurnsTheCameraOnlyInAMission) {
    EXPECT_EQ(router.feed(world(), {4, Phase::Began, 900, 300}, scene), present::TouchRole::Look);
    router.feed(world(), {4, Phase::Moved, 950, 280}, scene);
    router.feed(world(), {4, Phase::Moved, 960, 290}, scene);
    // The moves add up between calls: 50 + 10 = 60 across and -20 + 10 = -10 down, in touch
    // coordinates, so a negative y is a drag up the screen. Taking the sum resets it.
    engine::Vector2 look = router.takeLook();
    EXPECT_FLOAT_EQ(look.x, 60);
    EXPECT_FLOAT_EQ(look.y, -10);
    EXPECT_FLOAT_EQ(router.takeLook().x, 0) << "taken once";
    EXPECT_FALSE(router.hasInterfaceTouch()) << "a look drag clicks nothing";
    router.feed(world(), {4, Phase::Ended, 960, 290}, scene);
    // The left half, off the stick, is not a look; out of a mission neither is the right half.
    EXPECT_EQ(router.feed(world(), {5, Phase::Began, 500, 300}, scene), present::TouchRole::Interface);
    scene.mission = false;
    EXPECT_EQ(router.feed(world(), {6, Phase::Began, 900, 300}, scene), present::TouchRole::Interface);
    // While the stick is held, a second finger on it does not take it over.
    scene.mission = true;
    // Touches 5 and 6 are still down at this point, and they do not keep a new finger from the
    // stick.
    EXPECT_EQ(router.feed(world(), {7, Phase::Began, kStickX, kStickY}, scene), present::TouchRole::Stick);
    EXPECT_EQ(router.feed(world(), {8, Phase::Began, kStickX + 5, kStickY}, scene), present::TouchRole::Interface);
    // 100 px up is a smaller y in touch coordinates but a full positive push on the stick.
    router.feed(world(), {7, Phase::Moved, kStickX, kStickY - 100}, scene);
    EXPECT_NEAR(stick->value().y, 1.0f, 1e-4) << "the first finger drives it";
}

// The two-argument feed() gets no TouchScene and returns whether the router took the event. A
// false leaves the event to the caller.
TEST_F(TouchRolesTest, TheMouseTakesTheStickAndTheTriggerOnly) {
    EXPECT_TRUE(router.feed(world(), {-1, Phase::Began, kFireX, kFireY}));
    step();
    EXPECT_TRUE(kits::input::Buttons::get("Fire"));
    EXPECT_TRUE(router.feed(world(), {-1, Phase::Ended, kFireX, kFireY}));
    // Ends the frame that saw the press, so the next step() reads the trigger as let go.
    router.endFrame();
    step();
    EXPECT_FALSE(kits::input::Buttons::get("Fire"));
    EXPECT_FALSE(router.feed(world(), {-1, Phase::Began, kButtonX, kButtonY})) << "the window's own";
    EXPECT_FALSE(router.hasInterfaceTouch());
    // Disabling the trigger while held stops the shooting.
    EXPECT_TRUE(router.feed(world(), {-1, Phase::Began, kFireX, kFireY}));
    // The button goes away while the router still counts the mouse as holding it.
    fire->gameObject().setActive(false);
    step();
    EXPECT_FALSE(kits::input::Buttons::get("Fire"));
    // The release is still taken: the router keeps the pointer as its own until it ends, even
    // though its control is inactive.
    EXPECT_TRUE(router.feed(world(), {-1, Phase::Ended, kFireX, kFireY}));
}

// Follows one finger from begin to end. The stick's value changes as soon as feed() returns, while
// the axis is read only after a step().
TEST_F(TouchRouterTest, ATouchThatBeginsOnTheStickDrivesItUntilItEnds) {
    // Touches come from the top-left: the stick's centre is at (160, 720 - 160).
    EXPECT_TRUE(router.feed(world(), {0, Phase::Began, 160, 560}));
    EXPECT_TRUE(router.holds(0));
    EXPECT_TRUE(stick->held());
    // 210 - 160 = 50 px right of the centre, half of the 100 px radius.
    EXPECT_TRUE(router.feed(world(), {0, Phase::Moved, 210, 560}));
    EXPECT_NEAR(stick->value().x, 0.5f, 1e-4);
    // 560 - 400 = 160 px above the centre, which would be 1.6 without the clamp.
    EXPECT_TRUE(router.feed(world(), {0, Phase::Moved, 160, 400}));  // up on the screen, far past the rim
    EXPECT_NEAR(stick->value().y, 1.0f, 1e-4) << "screen up is stick up, clamped to 1";
    step();
    EXPECT_NEAR(kits::input::Axes::get("Vertical"), 1.0f, 1e-4);
    EXPECT_TRUE(router.feed(world(), {0, Phase::Ended, 160, 400}));
    EXPECT_FALSE(stick->held());
    EXPECT_FALSE(router.holds(0));
    step();
    // Exact zero rather than a tolerance: a released stick must leave no drift on the axis.
    EXPECT_EQ(kits::input::Axes::get("Vertical"), 0.0f);
}

// Only a begin can claim the stick, and later events are matched by touch id, not by position.
TEST_F(TouchRouterTest, OtherTouchesAndInactiveSticksAreLeftAlone) {
    EXPECT_FALSE(router.feed(world(), {1, Phase::Began, 900, 300})) << "off the stick";
    EXPECT_FALSE(router.feed(world(), {1, Phase::Moved, 160, 560})) << "moving onto it later grabs nothing";
    EXPECT_FALSE(stick->held());
    // A second finger on the stick while the first looks elsewhere.
    EXPECT_TRUE(router.feed(world(), {2, Phase::Began, 160, 560}));
    // This end lies right on the stick's centre, yet touch 1 never held it, so it is not taken.
    EXPECT_FALSE(router.feed(world(), {1, Phase::Ended, 160, 560}));
    EXPECT_TRUE(stick->held()) << "the other finger's end does not release it";
    stick->gameObject().setActive(false);
    EXPECT_FALSE(stick->held()) << "disabling releases it";
    // As with the trigger, the end of a claimed touch is still taken after its stick has been
    // disabled; only new touches are refused.
    EXPECT_TRUE(router.feed(world(), {2, Phase::Ended, 160, 560}));
    EXPECT_FALSE(router.feed(world(), {3, Phase::Began, 160, 560})) << "an inactive stick takes no touch";
}

}  // namespace
