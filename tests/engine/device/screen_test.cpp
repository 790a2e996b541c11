// The screen's size and orientation, and who hears that the rectangles changed.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/device/screen.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_test.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::RectTransform;
using engine::Screen;
using engine::ScreenOrientation;
using engine::Vector2;

// Checks the screen's size and orientation, the rectangles laid out from it, and which behaviours
// hear that theirs changed. Each Listener appends its object's name to g_heard, so a comparison
// covers both who was told and in what order. Listeners are called before the Screen setter
// returns, as the tests compare at once without stepping a frame. The list and the screen size are
// shared by all tests here, so the fixture resets both to an empty list and 1280 × 720.
std::vector<std::string> g_heard;

class Listener : public engine::Behaviour {
public:
    void OnRectTransformDimensionsChange() override { g_heard.push_back(name()); }
};

class ScreenTest : public testing_support::EngineTest {
protected:
    ScreenTest() {
        g_heard.clear();
        Screen::setSize(1280, 720);
    }

    RectTransform& ui(const char* name, engine::Transform* parent = nullptr) {
        GameObject& o = engine::createUIObject(name, parent);
        o.addComponent<Listener>();
        // The cast relies on createUIObject giving its object a RectTransform.
        return static_cast<RectTransform&>(o.transform());
    }
};

TEST_F(ScreenTest, OrientationFollowsTheShapeUnlessSetExplicitly) {
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    // Only taller than wide counts as portrait; other shapes read as LandscapeLeft until a way is
    // set.
    Screen::setSize(720, 1280);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    Screen::setSize(800, 800);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft) << "square is not taller than wide";

    Screen::setOrientation(ScreenOrientation::LandscapeRight);
    EXPECT_EQ(Screen::width(), 800);
    Screen::setSize(1920, 1080);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeRight) << "the same shape keeps its way";

    // The screen was 1920 × 1080 and becomes 1080 × 1920.
    Screen::setOrientation(ScreenOrientation::PortraitUpsideDown);
    EXPECT_EQ(Screen::width(), 1080) << "turning to portrait swaps the sides";
    EXPECT_EQ(Screen::height(), 1920);
    EXPECT_STREQ(engine::toString(Screen::orientation()), "PortraitUpsideDown");
}

TEST_F(ScreenTest, BadSizesAreRefusedAndChangeNothing) {
    // Zero, negative and oversized sides are each tried once; the size set by the fixture must
    // survive all three.
    for (auto [w, h] : {std::pair{0, 100}, {100, -1}, {Screen::kMaxSide + 1, 10}})
        EXPECT_THROW(Screen::setSize(w, h), std::invalid_argument) << w << "x" << h;
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
}

TEST_F(ScreenTest, ARotationTellsOnlyTheBehavioursWhoseRectangleChanged) {
    ui("fixed");  // both anchors at the centre: 100 × 100 whatever the screen
    RectTransform& panel = ui("panel");
    panel.stretchToParent();
    RectTransform& half = ui("left half", &panel);
    half.setAnchorMin({0, 0});
    half.setAnchorMax({0.5f, 1});
    // The size is the span between the anchors plus this delta, so zero gives exactly half the
    // panel: 640 of 1280.
    half.setSizeDelta({0, 0});
    ui("button in panel", &panel);  // moves with the panel, keeps its size
    RectTransform& bar = ui("bar");  // as wide as the screen, 24 high
    bar.setAnchorMin({0, 0.5f});
    bar.setAnchorMax({1, 0.5f});
    bar.setSizeDelta({0, 24});
    RectTransform& hidden = ui("hidden");
    hidden.stretchToParent();
    // Its rectangle follows the screen too, but an inactive object is not told.
    hidden.gameObject().setActive(false);
    GameObject::create("manager").addComponent<Listener>();  // no rectangle of its own: the screen's

    // 1280 × 720 turns into 720 × 1280. The list was not cleared after the setup, so the edits
    // above must not have told anyone either.
    Screen::setOrientation(ScreenOrientation::Portrait);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"panel", "left half", "bar", "manager"}));

    g_heard.clear();
    Screen::setSize(720, 1000);  // only the height changes
    EXPECT_EQ(g_heard, (std::vector<std::string>{"panel", "left half", "manager"})) << "the bar keeps its width";

    g_heard.clear();
    Screen::setSize(720, 1000);
    Screen::setOrientation(ScreenOrientation::PortraitUpsideDown);
    EXPECT_TRUE(g_heard.empty()) << "no size change, no rectangle changed";
}

TEST_F(ScreenTest, RectanglesAreLaidOutInTheParentsRectangle) {
    RectTransform& panel = ui("panel");
    panel.stretchToParent();
    panel.setSizeDelta({-40, -20});  // a 20 × 10 margin on each side
    // rect is measured from the pivot, here the centre: 1280 - 40 = 1240 wide, starting at -620.
    EXPECT_EQ(panel.rect(), (Rect{-620, -350, 1240, 700}));
    EXPECT_EQ(panel.screenRect(), (Rect{20, 10, 1240, 700}));

    RectTransform& corner = ui("corner", &panel);
    corner.setAnchorMin({1, 1});
    corner.setAnchorMax({1, 1});
    corner.setPivot({1, 1});
    corner.setSizeDelta({200, 50});
    corner.setAnchoredPosition({-5, -5});
    // The panel's far edges lie at 20 + 1240 = 1260 and 10 + 700 = 710. The pivot sits 5 inside
    // them, and the size extends back from it to (1055, 655).
    EXPECT_EQ(corner.screenRect(), (Rect{1260 - 5 - 200, 710 - 5 - 50, 200, 50}));
    EXPECT_EQ(corner.rect(), (Rect{-200, -50, 200, 50}));

    Screen::setSize(640, 960);
    EXPECT_EQ(panel.rect().width, 600);
    // At 640 × 960 the panel is 600 × 940, so its far edges move to 620 and 950 and the corner
    // follows.
    EXPECT_EQ(corner.screenRect(), (Rect{620 - 5 - 200, 950 - 5 - 50, 200, 50}));
}

}  // namespace
