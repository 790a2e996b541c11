// The scroll view: wheel steps, drags past the threshold, the offset kept
// within the content's extent, drags measured in reference units on a scaled
// canvas, and what the viewport leaves visible (and pressable) of the content.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/device/screen.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "tests/support/engine_test.h"

namespace {

using engine::RectTransform;
using engine::ScrollRect;
using engine::Vector2;

// Runs the scroll view on a real object tree: the fixture lays out a viewport over ten rows, and
// the tests scroll it by wheel, pointer or direct offset, then read back the offset, the row
// positions or the visible rectangles. An offset counts canvas units down from the content's top,
// so row n starts at n × 100 and a larger offset lifts the content on screen. Screen y grows
// upward, which is why an upward drag increases the offset. Each test gets a freshly built tree,
// but the cases of a table share one view.
RectTransform& rect(engine::GameObject& o) { return static_cast<RectTransform&>(o.transform()); }

// A 400 × 300 viewport in the middle of a 1280 × 720 canvas (x 440…840, y 210…510 at scale 1)
// over ten 100-high rows hung from the content's top: 700 units of content below the viewport.
class ScrollRectTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine::Screen::setSize(1280, 720);
        auto& canvas = engine::createUIObject("Canvas");
        rect(canvas).stretchToParent();
        canvas.addComponent<engine::CanvasScaler>();
        auto& viewport = engine::createUIObject("View", &canvas.transform());
        rect(viewport).setSizeDelta({400, 300});
        view = &viewport.addComponent<ScrollRect>();
        auto& content = engine::createUIObject("Rows", &viewport.transform());
        // Anchors and pivot at the top centre pin the content's top edge to the viewport's, so its
        // height extends downward only and offset 0 shows the first row.
        rect(content).setAnchorMin({0.5f, 1});
        rect(content).setAnchorMax({0.5f, 1});
        rect(content).setPivot({0.5f, 1});
        rect(content).setSizeDelta({400, 1000});
        view->content = &content;
        for (int i = 0; i < 10; ++i) {
            auto& row = engine::createUIObject("Row " + std::to_string(i), &content.transform());
            rect(row).setAnchorMin({0.5f, 1});
            rect(row).setAnchorMax({0.5f, 1});
            rect(row).setPivot({0.5f, 1});
            // Row i starts 100 × i below the content's top. Row 9 therefore ends at 1000, exactly
            // the content's height, and the last row sits flush with the viewport's bottom at
            // offset 700.
            rect(row).setAnchoredPosition({0, -100.0f * i});
            rect(row).setSizeDelta({400, 100});
            rows.push_back(&rect(row));
        }
        fixedSteps(1);
    }
    // Both are plain pointers into the tree that SetUp builds, and the fixture never deletes them.
    // The index in rows is the row's number from the top.
    ScrollRect* view = nullptr;
    std::vector<RectTransform*> rows;
};

TEST_F(ScrollRectTest, WheelDragAndClampingMoveTheContentWithinItsExtent) {
    struct Case {
        const char* what;
        std::function<void(ScrollRect&)> act;
        float offset;
    };
    // One wheel step is 60 units, so two steps up from 700 give 580. To show row 5 (500…600) its
    // bottom must meet the window's, 600 - 300 = 300, while row 2 seen from 600 only needs its
    // top, 200. Centring puts a row's middle at the window's middle: row 4 gives 450 - 150 = 300,
    // and row 9 would give 950 - 150 = 800, which is clamped to 700.
    const Case cases[] = {
        {"a wheel step down shows later rows", [](ScrollRect& v) { v.wheel(-1); }, 60},
        {"a wheel step up at the top stays there", [](ScrollRect& v) { v.wheel(1); }, 0},
        {"a long spin stops at the last row", [](ScrollRect& v) { v.wheel(-100); }, 700},
        {"back up from the end", [](ScrollRect& v) { v.setVerticalOffset(700); v.wheel(2); }, 580},
        {"an offset past either end is clamped",
         [](ScrollRect& v) { v.setVerticalOffset(5000); EXPECT_FLOAT_EQ(v.verticalOffset(), 700); v.setVerticalOffset(-3); }, 0},
        {"a press that moves less than the threshold is no drag",
         [](ScrollRect& v) {
             // The press is taken because y 300 lies inside 210…510, but 6 units of travel stay
             // under the threshold. The false from pointerUp leaves the press free to count as a
             // click.
             EXPECT_TRUE(v.pointerDown({640, 300}));
             EXPECT_FALSE(v.pointerDrag({640, 306}));
             EXPECT_FALSE(v.pointerUp());
         }, 0},
        {"pushing up drags the content with the finger",
         [](ScrollRect& v) {
             // The whole 120 units of travel count, including the part spent crossing the
             // threshold.
             EXPECT_TRUE(v.pointerDown({640, 300}));
             EXPECT_TRUE(v.pointerDrag({640, 420}));
             EXPECT_TRUE(v.dragging());
             EXPECT_TRUE(v.pointerUp()) << "a drag is not a click";
         }, 120},
        {"once dragging, small moves count too",
         [](ScrollRect& v) {
             // The last move is only 3 units, less than the 6 that failed to start a drag above.
             // It still counts, as the threshold matters only until dragging begins: 100 + 3 =
             // 103.
             v.pointerDown({640, 300});
             v.pointerDrag({640, 400});
             v.pointerDrag({640, 403});
             v.pointerUp();
         }, 103},
        {"a drag down past the top stops at it",
         [](ScrollRect& v) {
             // The pointer travels 220 - 400 = -180, which would take the offset from 50 to -130,
             // so it is held at 0.
             v.setVerticalOffset(50);
             v.pointerDown({640, 400});
             v.pointerDrag({640, 220});
             v.pointerUp();
         }, 0},
        {"a press outside the viewport is not followed",
         [](ScrollRect& v) {
             // y 600 is above the viewport's top edge at 510. After a refused press the later drag
             // and release must be refused too, or the view would react to a gesture that belongs
             // elsewhere.
             EXPECT_FALSE(v.pointerDown({640, 600}));
             EXPECT_FALSE(v.pointerDrag({640, 700}));
             EXPECT_FALSE(v.pointerUp());
         }, 0},
        {"a row below the viewport scrolled into it comes in at the bottom",
         [this](ScrollRect& v) { v.scrollToShow(*rows[5]); }, 300},
        {"a row above it comes in at the top",
         [this](ScrollRect& v) { v.setVerticalOffset(600); v.scrollToShow(*rows[2]); }, 200},
        {"centring the last row stops at the end", [this](ScrollRect& v) { v.centreOn(*rows[9]); }, 700},
        {"centring a middle row", [this](ScrollRect& v) { v.centreOn(*rows[4]); }, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one view, so each starts from the top and does not depend on its place
        // in the table.
        view->setVerticalOffset(0);
        c.act(*view);
        fixedSteps(1);
        EXPECT_NEAR(view->verticalOffset(), c.offset, 0.01f);
        // The rectangle's y is its bottom edge, so adding the row's height of 100 gives its top.
        // That is 510 at rest and 630 at offset 120.
        EXPECT_NEAR(rows[0]->screenRect().y + 100, 510 + c.offset, 0.01f) << "the first row moved with the offset";
    }
}

TEST_F(ScrollRectTest, OnAScaledCanvasDragsAndExtentsAreInReferenceUnits) {
    engine::Screen::setSize(2560, 1440);
    EXPECT_FLOAT_EQ(view->maxOffset(), 700);
    // At scale 2 the viewport covers y 420…1020 on screen, so the press at 600 is inside it. The
    // pointer speaks in pixels and the offset in canvas units, hence 200 / 2 = 100.
    view->pointerDown({1280, 600});
    view->pointerDrag({1280, 800});
    view->pointerUp();
    EXPECT_NEAR(view->verticalOffset(), 100, 0.01f) << "200 pixels at scale 2";
    // A content shorter than its viewport does not scroll.
    rect(*view->content.get()).setSizeDelta({400, 200});
    // 200 - 300 is negative, so the extent stops at 0. It is read with no step in between, so it
    // must follow the new size at once.
    EXPECT_FLOAT_EQ(view->maxOffset(), 0);
    // The offset was still 100 from the drag when the content shrank. The next scroll has to bring
    // it into the new range, even though the wheel turns the other way.
    view->wheel(-3);
    EXPECT_FLOAT_EQ(view->verticalOffset(), 0);
}

TEST_F(ScrollRectTest, TheViewportClipsWhatIsVisibleOfTheContent) {
    struct Case {
        float offset;
        int row;
        float visibleHeight;
    };
    // The window covers the content from the offset to the offset + 300, and the visible height is
    // the overlap with the row. At offset 50 that is 50…350, so row 3 (300…400) shows 50. At
    // offset 0 the same row only touches the edge and shows nothing.
    const Case cases[] = {
        {0, 0, 100}, {0, 2, 100}, {0, 3, 0},   {0, 9, 0},
        {50, 0, 50}, {50, 3, 50}, {300, 5, 100}, {700, 0, 0}, {700, 9, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset) + ", row " + std::to_string(c.row));
        view->setVerticalOffset(c.offset);
        engine::Rect visible = engine::visibleScreenRect(*rows[static_cast<size_t>(c.row)]);
        EXPECT_NEAR(visible.height, c.visibleHeight, 0.01f);
        // A row clipped away entirely must lose its width too, not remain as a 400-wide strip of
        // no height.
        EXPECT_NEAR(visible.width, c.visibleHeight > 0 ? 400 : 0, 0.01f);
    }
    // Switched off, the view clips nothing.
    view->setEnabled(false);
    EXPECT_NEAR(engine::visibleScreenRect(*rows[9]).height, 100, 0.01f);
}

TEST_F(ScrollRectTest, ContentCanHoldItsOwnViewFromASiblingViewport) {
    // The content keeps its place in the tree; the view on it names the window it scrolls behind.
    auto* parent = view->gameObject().transform().parent();
    auto& window = engine::createUIObject("Window", parent);
    rect(window).setSizeDelta({400, 300});
    auto& list = engine::createUIObject("List", parent);
    rect(list).setPivot({0.5f, 1});
    // With its pivot at the top, y 150 puts the list's top edge on the top of the 300-high window,
    // so the list starts at offset 0.
    rect(list).setAnchoredPosition({0, 150});
    rect(list).setSizeDelta({400, 800});
    auto& own = list.addComponent<ScrollRect>();
    // No content is assigned here, so the view scrolls the object it sits on.
    own.viewport = &window;
    fixedSteps(1);
    EXPECT_FLOAT_EQ(own.maxOffset(), 500);
    own.wheel(-2);
    EXPECT_NEAR(own.verticalOffset(), 120, 0.01f);
    // The offset is added to the position the list was given, 150 + 120 = 270, and does not
    // replace it.
    EXPECT_NEAR(rect(list).anchoredPosition().y, 270, 0.01f);
    EXPECT_NEAR(engine::visibleScreenRect(rect(list)).height, 300, 0.01f) << "clipped to the window";
}

}  // namespace

namespace {

// A list of whole rows: the window is trimmed to whole rows and every scroll rests on one.
TEST_F(ScrollRectTest, WithAStepTheWindowShowsWholeRowsAndScrollsRestOnOne) {
    rect(view->gameObject()).setSizeDelta({400, 350});  // three and a half rows tall
    view->step = 100;
    const engine::Rect window = view->viewportScreenRect();
    EXPECT_FLOAT_EQ(window.height, 300) << "trimmed to three rows";
    // The centre is at y 360 and half of the untrimmed height is 175, so the top edge stays at 535
    // and the spare half row is cut from the bottom.
    EXPECT_FLOAT_EQ(window.y + window.height, 360 + 175) << "from its top";
    // The extent uses the trimmed height, 1000 - 300. The full 350 would give 650, which is the
    // middle of a row.
    EXPECT_FLOAT_EQ(view->maxOffset(), 700);
    struct Case {
        const char* what;
        std::function<void()> act;
        float offset;
    };
    // These cases run on from one another with no reset, so their order matters. The drag starts
    // at 100, reaches 230 and settles on 200. Row 6 centred gives 650 - 150 = 500, and row 9 needs
    // 1000 - 300 = 700.
    const Case cases[] = {
        {"a wheel step", [&] { view->wheel(-1); }, 100},
        {"a drag of 130 rests on the nearest row", [&] {
             view->pointerDown({640, 400});
             view->pointerDrag({640, 530});
             view->pointerUp();
         }, 200},
        {"centred on row 6", [&] { view->centreOn(*rows[6]); }, 500},
        {"brought into view: row 9", [&] { view->scrollToShow(*rows[9]); }, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_FLOAT_EQ(view->verticalOffset(), c.offset);
    }
}

}  // namespace
