// Interface trees laid out at a reference resolution and scaled to the
// screen: which ratio each mode picks, that the scale reaches every rectangle
// of the tree and only trees whose root carries an enabled scaler.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/property_registry.h"
#include "engine/device/screen.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/portrait_rect.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_test.h"

namespace {

using engine::CanvasScaler;
using Mode = engine::CanvasScaler::ScreenMatchMode;

// The helper casts without a check, so it may only be given objects from createUIObject, whose
// transform is a RectTransform. The cases set the screen size and read rectangles back through it.
class CanvasScalerTest : public testing_support::EngineTest {
protected:
    engine::RectTransform& rect(engine::GameObject& o) { return static_cast<engine::RectTransform&>(o.transform()); }
};

TEST_F(CanvasScalerTest, EachModePicksItsRatio) {
    struct Case {
        Mode mode;
        float match;
        float width, height;
        float factor;
    };
    // The expected factors follow from a 1280 x 720 reference. At 720 x 1280 the ratios are
    // 720/1280 = 0.5625 and 1280/720 = 1.7778: Expand takes the smaller, Shrink the larger. A
    // match of 0.5 at 640 x 720 blends 0.5 and 1 to their geometric mean, about 0.707, not to
    // 0.75. In portrait, ByOrientation divides the width by 450: 720/450 = 1.6.
    const Case cases[] = {
        {Mode::Expand, 0, 1280, 720, 1},       {Mode::Expand, 0, 2560, 1440, 2},
        {Mode::Expand, 0, 720, 1280, 0.5625f},  // portrait: the width limits
        {Mode::Expand, 0, 1920, 720, 1},        // wide: the height limits
        {Mode::Shrink, 0, 720, 1280, 1.7778f},  {Mode::Shrink, 0, 1920, 720, 1.5f},
        {Mode::MatchWidthOrHeight, 0, 640, 720, 0.5f}, {Mode::MatchWidthOrHeight, 1, 640, 720, 1},
        {Mode::MatchWidthOrHeight, 0.5f, 640, 720, std::sqrt(0.5f)},
        {Mode::MatchWidthOrHeight, 7, 640, 720, 1},  // clamped to the height's
        // By orientation: landscape as Expand, portrait 450 units across (a 720 window, a 412 phone page).
        {Mode::ByOrientation, 0, 1280, 720, 1},     {Mode::ByOrientation, 0, 1280, 1024, 1},
        {Mode::ByOrientation, 0, 915, 412, 0.5722f}, {Mode::ByOrientation, 0, 720, 1280, 1.6f},
        {Mode::ByOrientation, 0, 412, 915, 0.9156f},
    };
    for (const Case& c : cases) {
        CanvasScaler scaler;
        scaler.screenMatchMode = c.mode;
        scaler.matchWidthOrHeight = c.match;
        // The table holds factors rounded to four decimals, hence the tolerance.
        EXPECT_NEAR(scaler.scaleFactor({c.width, c.height}), c.factor, 1e-3)
            << static_cast<int>(c.mode) << " at " << c.width << "x" << c.height;
    }
    CanvasScaler broken;
    // A zero width would put a division by zero into the width ratio; the scaler must answer
    // exactly 1 instead.
    broken.referenceResolution = {0, 720};
    EXPECT_EQ(broken.scaleFactor({1280, 720}), 1) << "a useless reference scales nothing";
}

TEST_F(CanvasScalerTest, TheWholeTreeIsLaidOutAtTheReferenceAndScaled) {
    auto& canvas = engine::createUIObject("Canvas");
    rect(canvas).stretchToParent();
    auto& scaler = canvas.addComponent<CanvasScaler>();
    auto& pause = engine::createUIObject("Pause", &canvas.transform());
    // The offset counts from the screen's centre, so the 64-unit button ends at 560 + 32 = 592 of
    // the 640 units to the right edge.
    rect(pause).setAnchoredPosition({560, 300});  // the top-right corner of a 1280 x 720 layout
    rect(pause).setSizeDelta({64, 64});
    auto& loose = engine::createUIObject("Loose");
    rect(loose).setAnchoredPosition({560, 300});
    rect(loose).setSizeDelta({64, 64});

    // No step() follows the resize: the rectangles must come out right from the current screen
    // size as soon as they are asked for.
    engine::Screen::setSize(720, 1280);
    engine::Rect r = rect(pause).screenRect();
    EXPECT_NEAR(r.width, 36, 1e-3);
    // Position and size both scale: 360 + 592 * 0.5625 = 693, inside the 720 pixels. Scaling the
    // size alone would leave the button off the screen.
    EXPECT_NEAR(r.x + r.width, 720 / 2 + (560 + 32) * 0.5625f, 1e-2);
    EXPECT_LE(r.x + r.width, 720) << "a portrait screen still holds the corner button";
    EXPECT_NEAR(engine::canvasScaleOf(pause.transform(), {720, 1280}), 0.5625f, 1e-4);
    // Unscaled, the same offset puts the left edge at 360 + 560 - 32 = 888, well past the right
    // side.
    EXPECT_GT(rect(loose).screenRect().x + 64, 720) << "a tree without a scaler keeps its pixels";
    EXPECT_EQ(engine::canvasScaleOf(loose.transform(), {720, 1280}), 1);

    scaler.setEnabled(false);
    EXPECT_NEAR(rect(pause).screenRect().width, 64, 1e-3) << "a disabled scaler scales nothing";
}

TEST_F(CanvasScalerTest, ContentNamesItsFields) {
    auto& canvas = engine::createUIObject("Canvas");
    std::string error;
    // The component is made by its text name, and a null result comes with the reason in error;
    // the ASSERT stops the case before made is used.
    engine::Component* made = engine::PropertyRegistry::global().create(canvas, "CanvasScaler", error);
    ASSERT_NE(made, nullptr) << error;
    const auto& registry = engine::PropertyRegistry::global();
    EXPECT_TRUE(registry.setText(*made, "screenMatchMode", "Shrink", error)) << error;
    EXPECT_TRUE(registry.setText(*made, "referenceResolution", "(800, 600)", error)) << error;
    // A mode name that does not exist is refused, and the check below shows that the earlier
    // Shrink stays in place.
    EXPECT_FALSE(registry.setText(*made, "screenMatchMode", "Stretch", error));
    // The downcast holds because the component was created under this very name.
    auto* scaler = static_cast<CanvasScaler*>(made);
    EXPECT_EQ(scaler->screenMatchMode, Mode::Shrink);
    EXPECT_EQ(scaler->referenceResolution.x, 800);
}

// A portrait screen lays an object out by its PortraitRect; a scrolled list keeps its own position.
TEST_F(CanvasScalerTest, APortraitScreenUsesThePortraitLayout) {
    auto& root = engine::createUIObject("Root");
    rect(root).stretchToParent();
    auto& panel = engine::createUIObject("Panel", &root.transform());
    rect(panel).setSizeDelta({600, 400});
    auto& portrait = panel.addComponent<engine::PortraitRect>();
    portrait.sizeDelta = {400, 500};
    portrait.anchoredPosition = {0, 50};
    engine::Screen::setSize(1280, 720);
    // No scaler is in this tree, so units are pixels and the panel is centred: (1280 - 600) / 2 =
    // 340 and (720 - 400) / 2 = 160.
    EXPECT_EQ(rect(panel).screenRect(), (engine::Rect{340, 160, 600, 400})) << "landscape: its own layout";
    engine::Screen::setSize(720, 1280);
    // The portrait size gives x = (720 - 400) / 2 = 160 and a centred y of (1280 - 500) / 2 = 390;
    // the portrait position adds 50 to make 440.
    EXPECT_EQ(rect(panel).screenRect(), (engine::Rect{160, 440, 400, 500}));
    // Only the position goes back to the transform; the size still comes from the portrait layout,
    // so y is 390 - 30 = 360.
    portrait.usePosition = false;
    rect(panel).setAnchoredPosition({0, -30});
    EXPECT_EQ(rect(panel).screenRect(), (engine::Rect{160, 360, 400, 500})) << "the transform's own position";
    portrait.setEnabled(false);
    // Now the size is the transform's too: x = (720 - 600) / 2 = 60 and y = (1280 - 400) / 2 - 30
    // = 410.
    EXPECT_EQ(rect(panel).screenRect(), (engine::Rect{60, 410, 600, 400})) << "switched off: the own layout";
}

}  // namespace

