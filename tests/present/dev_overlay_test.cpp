// The developer overlay: hidden until toggled, drawn over the game when shown,
// holding the pointer over its windows, the log lines from before it opened,
// and the selected object's fields.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/property_registry.h"
#include "engine/render/light.h"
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

TEST_F(DevOverlayTest, EditsGoThroughTheRegistryAndBadOnesChangeNothing) {
    auto& object = engine::GameObject::create("Sun");
    auto& light = object.addComponent<engine::Light>();
    const auto& registry = engine::PropertyRegistry::global();
    const engine::ClassInfo* cls = registry.classOf(light);
    ASSERT_NE(cls, nullptr);
    auto field = [&](const char* name) { return registry.findField(*cls, name); };
    struct Case {
        const char* field;
        engine::Value edit;
        bool accepted;
        const char* reads;  // the field's text form afterwards
    };
    const Case cases[] = {
        {"intensity", engine::Value(2.5f), true, "2.5"},          // a widget's typed value
        {"type", engine::Value("Point"), true, "Point"},          // an enum typed as text
        {"type", engine::Value("Sideways"), false, "Point"},      // no such value: refused, kept
        {"color", engine::Value("(1, 0, 0, 1)"), true, "(1, 0, 0, 1)"},
        {"color", engine::Value("red"), false, "(1, 0, 0, 1)"},
        {"intensity", engine::Value("lots"), false, "2.5"},
    };
    for (const Case& c : cases) {
        const engine::FieldInfo* f = field(c.field);
        ASSERT_NE(f, nullptr) << c.field;
        std::string error;
        EXPECT_EQ(present::DevOverlay::applyField(light, *f, c.edit, error), c.accepted)
            << c.field << " " << engine::formatValue(c.edit) << ": " << error;
        EXPECT_EQ(c.accepted, error.empty()) << "a refusal says why: " << c.field;
        EXPECT_EQ(engine::formatValue(f->get(light)), c.reads) << c.field;
    }

    // The live settings: a text static takes the text as it is.
    const engine::ClassInfo* live = registry.findClass(present::DevOverlay::kLiveSettingsClass);
    ASSERT_NE(live, nullptr);
    const engine::StaticFieldInfo* banner = registry.findStatic(*live, "needFBBanner");
    ASSERT_NE(banner, nullptr);
    std::string error;
    EXPECT_TRUE(present::DevOverlay::applyStatic(live->name, *banner, engine::Value("menu_ps"), error)) << error;
    EXPECT_EQ(engine::formatValue(banner->get()), "menu_ps");
}

}  // namespace
