// The developer overlay: hidden until toggled, drawn over the game when shown,
// holding the pointer over its windows, the log lines from before it opened,
// and the selected object's fields.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/present/picture.h"

namespace {

using engine::Color32;
using picture_support::Picture;

bool lit(Color32 p) { return p.r + p.g + p.b > 200; }

class DevOverlayTest : public picture_support::PictureTest {};

TEST_F(DevOverlayTest, ShownOnlyWhileToggledOnAndOverTheGame) {
    EXPECT_FALSE(presenter().devOverlay().visible()) << "hidden at start";
    EXPECT_EQ(render().count(lit), 0);
    presenter().devOverlay().toggle();
    render();  // the first frame lays the windows out
    Picture shown = render();
    // The frame-time window in the top-left corner and the log in the lower right carry text.
    EXPECT_GT(shown.count(8, 8, 290, 110, lit), 300);
    EXPECT_GT(shown.count(kWidth / 2, kHeight * 2 / 3, kWidth, kHeight, lit), 100);
    // Window backgrounds darken whatever the scene drew (here black stays near black) and cover a good part.
    EXPECT_GT(shown.count([](Color32 c) { return c.r > 5 || c.g > 5 || c.b > 5; }), kWidth * kHeight / 3);
    presenter().devOverlay().toggle();
    EXPECT_EQ(render().count(lit), 0) << "toggled off again";
}

TEST_F(DevOverlayTest, ItsWindowsKeepThePointerFromTheInterfaceBelow) {
    auto& object = engine::createUIObject("Under");
    static_cast<engine::RectTransform&>(object.transform()).stretchToParent();
    object.addComponent<engine::Image>().color = {0, 0, 0, 0};
    int clicks = 0;
    object.addComponent<engine::Button>().listeners.push_back([&] { ++clicks; });
    presenter().devOverlay().setVisible(true);
    render();
    render({40, 40, false});
    render({40, 40, true});  // over the frame-time window
    render({40, 40, false});
    EXPECT_TRUE(presenter().overlayHasPointer());
    EXPECT_EQ(clicks, 0);
    render({306, 60, false});  // between the windows
    render({306, 60, true});
    render({306, 60, false});
    EXPECT_FALSE(presenter().overlayHasPointer());
    EXPECT_EQ(clicks, 1);
}

TEST_F(DevOverlayTest, TheLogPaneShowsLinesFromBeforeItOpenedAndTheInspectorTheSelection) {
    engine::Log::error("a line written while the overlay was hidden");
    presenter().devOverlay().setVisible(true);
    render();
    Picture before = render();
    auto& object = engine::GameObject::create("Inspected");
    presenter().devOverlay().select(&object);
    EXPECT_EQ(presenter().devOverlay().selected(), &object);
    render();
    Picture after = render();
    // The inspector's pane (upper right) fills with the object's path and its Transform's fields.
    int inspectorBefore = before.count(322, 30, 630, 220, lit), inspectorAfter = after.count(322, 30, 630, 220, lit);
    EXPECT_GT(inspectorAfter, inspectorBefore + 300);
    // Error lines are drawn in their own colour in the log pane.
    EXPECT_GT(after.count(322, 232, 630, 352, [](Color32 c) { return c.r > 200 && c.g < 150 && c.b < 150; }), 20);
    object.destroy();
    step();
    EXPECT_EQ(presenter().devOverlay().selected(), nullptr) << "a removed object is no longer selected";
    render();  // and drawing does not touch it
}

}  // namespace
