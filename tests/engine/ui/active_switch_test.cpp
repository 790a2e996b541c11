// A button binding shows, hides or toggles an object through ActiveSwitch.

#include <gtest/gtest.h>

#include "engine/ui/active_switch.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_test.h"

namespace {

using ActiveSwitchTest = testing_support::EngineTest;

// Three nested objects carry the case: the button sits in the list and the list in the panel. The
// switch on the list has no target and hides the list itself; the one on an unrelated object acts
// on the panel through its target.
TEST_F(ActiveSwitchTest, AButtonHidesItsTargetAndTheSwitchOnItsOwnObjectHidesThat) {
    auto& panel = engine::createUIObject("Panel");
    auto& list = engine::createUIObject("List", &panel.transform());
    auto& other = engine::createUIObject("Other");
    auto& own = list.addComponent<engine::ActiveSwitch>();
    auto& remote = other.addComponent<engine::ActiveSwitch>();
    remote.target = &panel;
    auto& buttonObject = engine::createUIObject("Play", &list.transform());
    auto& button = buttonObject.addComponent<engine::Button>();
    button.bind(own, "Hide");
    step();

    EXPECT_TRUE(button.click());
    EXPECT_FALSE(list.activeSelf()) << "the list took the button with it";
    EXPECT_TRUE(panel.activeSelf());
    remote.Toggle();
    EXPECT_FALSE(panel.activeSelf());
    // The second toggle brings the panel back, so Show meets an active object and must leave it
    // active, not flip it.
    remote.Toggle();
    remote.Show();
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_TRUE(remote.callOperation("Hide"));
    EXPECT_FALSE(panel.activeSelf());
}

}  // namespace
