// Toasts as a phone shows them: a short message for 2 s near the bottom, moved
// up past any button it would cover, and past the top page's words where there
// is room.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/present/picture.h"

namespace {

using ToastsTest = picture_support::PictureTest;

bool meets(engine::Rect a, engine::Rect b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(ToastsTest, AToastNeverCoversAButtonAndLastsAPhonesShortTime) {
    // Buttons along the bottom middle, where a toast would go, and a label above them.
    auto button = [](const char* name, float y) -> engine::GameObject& {
        auto& o = engine::createUIObject(name);
        auto& r = static_cast<engine::RectTransform&>(o.transform());
        r.setAnchorMin({0, 0});
        r.setAnchorMax({0, 0});
        r.setAnchoredPosition({320, y});
        r.setSizeDelta({300, 40});
        o.addComponent<engine::Image>();
        o.addComponent<engine::Button>();
        return o;
    };
    engine::GameObject& low = button("Low", 30);
    engine::GameObject& high = button("High", 80);
    engine::Log::error("Toast=Not connected to the store, try again later");
    step();
    render();
    const engine::Rect toast = presenter().ui().toastRect();
    ASSERT_GT(toast.width, 0) << "the toast shows";
    for (engine::GameObject* b : {&low, &high}) {
        engine::Rect r = static_cast<engine::RectTransform&>(b->transform()).screenRect();
        const engine::Rect drawn{r.x, static_cast<float>(kHeight) - (r.y + r.height), r.width, r.height};
        EXPECT_FALSE(meets(toast, drawn)) << b->name() << " is covered";
    }
    EXPECT_LT(toast.y + toast.height, kHeight - 100) << "moved up past the buttons";
    advance(1.9);
    render();
    EXPECT_GT(presenter().ui().toastRect().width, 0) << "still up at 1.9 s";
    advance(0.2);
    render();
    EXPECT_EQ(presenter().ui().toastRect().width, 0) << "gone after 2 s";
}

}  // namespace
