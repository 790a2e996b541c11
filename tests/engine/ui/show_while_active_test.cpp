// An object shown exactly while another is active, whichever way that one was switched.

#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "engine/ui/show_while_active.h"
#include "tests/support/engine_test.h"

namespace {

using ShowWhileActiveTest = testing_support::EngineTest;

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
