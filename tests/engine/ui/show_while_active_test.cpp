// An object shown exactly while another is active, whichever way that one was switched.

#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "engine/ui/show_while_active.h"
#include "tests/support/engine_test.h"

namespace {

using ShowWhileActiveTest = testing_support::EngineTest;

// Checks two components that tie one object's visibility to another's. The first copies its
// owner's active state in the hierarchy to a target, and that test takes a step after each switch
// before looking. The second hides its targets at the moment its owner is shown, and is checked
// straight after the switch with no step between.
TEST_F(ShowWhileActiveTest, TheTargetFollowsTheObjectsActiveStateInTheHierarchy) {
    auto& page = engine::createUIObject("Page");
    auto& marker = engine::createUIObject("Marker", &page.transform());
    auto& display = engine::createUIObject("Display");
    display.setActive(false);
    marker.setActive(false);
    marker.addComponent<engine::ShowWhileActive>().target = &display;
    step();
    EXPECT_FALSE(display.activeSelf()) << "an inactive marker leaves the target as authored";

    struct Case {
        const char* what;
        engine::GameObject* switched;
        bool active;
        bool shown;
    };
    // Each case continues from the one before. Hiding the page leaves the marker's own flag on, so
    // the second and third cases pass only if the parents are taken into account.
    const Case cases[] = {
        {"the marker shown", &marker, true, true},
        {"its parent hidden", &page, false, false},
        {"its parent back", &page, true, true},
        {"the marker hidden", &marker, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.switched->setActive(c.active);
        step();
        EXPECT_EQ(display.activeSelf(), c.shown);
    }
}

}  // namespace

namespace {

using HideWhenShownTest = testing_support::EngineTest;

// The mission's fade image puts the menu's dialogs away each time it is shown, and only then.
TEST_F(HideWhenShownTest, ShowingTheObjectHidesItsTargetsAndHidingItLeavesThem) {
    auto& fade = engine::createUIObject("Fade");
    fade.setActive(false);
    auto& popup = engine::createUIObject("Popup");
    auto& dialog = engine::createUIObject("Dialog");
    // The fade is already inactive when the component is added, so naming the targets must not
    // hide them.
    fade.addComponent<engine::HideWhenShown>().targets = {&popup, &dialog};
    step();
    EXPECT_TRUE(popup.activeSelf() && dialog.activeSelf()) << "an inactive object hides nothing";
    fade.setActive(true);
    EXPECT_FALSE(popup.activeSelf());
    EXPECT_FALSE(dialog.activeSelf());
    // The popup is turned on while the fade is still showing, so a component that hid its targets
    // continuously, or again on hiding, would fail the next check.
    popup.setActive(true);
    fade.setActive(false);
    EXPECT_TRUE(popup.activeSelf()) << "hiding the object brings nothing back and hides nothing";
    fade.setActive(true);
    EXPECT_FALSE(popup.activeSelf()) << "each showing hides them again";
}

}  // namespace
