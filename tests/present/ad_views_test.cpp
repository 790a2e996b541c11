// The simulated ad networks' views over the interface: banners at their edge
// in their size, the full-screen ad over everything with a close control that
// clicks, and the pointer kept from what lies under them.

#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "kits/ads/ad_screen.h"
#include "tests/present/picture.h"

namespace {

using engine::Color32;
using kits::ads::Edge;
using picture_support::near;
using picture_support::Picture;

constexpr Color32 kBannerCard{236, 236, 240, 255};
constexpr Color32 kFullScreen{18, 22, 34, 255};

class AdViewsTest : public picture_support::PictureTest {
protected:
    std::shared_ptr<kits::ads::detail::BannerSlot> banner(int number, Edge edge, int height) {
        auto slot = std::make_shared<kits::ads::detail::BannerSlot>();
        slot->number = number;
        slot->loaded = true;
        slot->placement = "test-placement";
        slot->tapped = [this, number] { taps.push_back(number); };
        kits::ads::detail::addBanner(slot);
        kits::ads::detail::place(*slot, edge, height);
        return slot;
    }
    void fullScreen(const char* network, const char* kind, double closesAt = 0) {
        kits::ads::detail::FullScreenEntry entry;
        entry.drawing = {network, kind, "test-placement", kits::ads::detail::fullScreenArea(),
                         kits::ads::detail::closeControlRect(), closesAt};
        entry.close = [this] { ++closes; };
        kits::ads::detail::pushFullScreen(std::move(entry));
    }
    /// A button over the whole screen, to see what the ads let through.
    int& screenButton() {
        auto& object = engine::createUIObject("Under");
        static_cast<engine::RectTransform&>(object.transform()).stretchToParent();
        object.addComponent<engine::Image>().color = {0, 0, 0, 0};
        object.addComponent<engine::Button>().listeners.push_back([this] { ++underClicks; });
        return underClicks;
    }
    void click(float x, float y) {
        render({x, y, true});
        render({x, y, false});
    }
    std::vector<int> taps;
    int closes = 0, underClicks = 0;
};

TEST_F(AdViewsTest, BannersAreDrawnAtTheirEdgeInTheirSize) {
    struct Case {
        int number;
        Edge edge;
        int height;
    };
    for (Case c : {Case{2, Edge::Bottom, 90}, Case{2, Edge::Top, 90}, Case{1, Edge::Bottom, 250}, Case{1, Edge::Top, 250}}) {
        auto slot = banner(c.number, c.edge, c.height);
        Picture p = render();
        int top = c.edge == Edge::Top ? 0 : kHeight - c.height;
        std::string label = "banner " + std::to_string(c.number) + " " + kits::ads::edgeName(c.edge);
        // The card's colour fills most of its rectangle (the label and the border take the rest) …
        int inside = p.count(0, top, kWidth, top + c.height, near(kBannerCard, 4));
        EXPECT_GT(inside, kWidth * c.height * 8 / 10) << label;
        // … and nothing outside it.
        EXPECT_EQ(p.count(0, 0, kWidth, top, near(kBannerCard, 4)), 0) << label;
        EXPECT_EQ(p.count(0, top + c.height + 3, kWidth, kHeight, near(kBannerCard, 4)), 0) << label;
        slot.reset();  // the view is gone: the screen forgets it
        EXPECT_EQ(render().count(near(kBannerCard, 4)), 0) << label;
    }
}

TEST_F(AdViewsTest, ABannerTakesTheTapsThatLandOnIt) {
    int& under = screenButton();
    auto slot = banner(2, Edge::Bottom, 90);
    click(320, 330);
    EXPECT_EQ(taps, std::vector<int>{2});
    EXPECT_EQ(under, 0) << "the button under the banner heard nothing";
    click(320, 100);
    EXPECT_EQ(under, 1) << "above the banner the interface has the pointer";
    EXPECT_EQ(taps.size(), 1u);
}

TEST_F(AdViewsTest, AFullScreenAdCoversEverythingAndItsCloseControlClicks) {
    int& under = screenButton();
    auto slot = banner(2, Edge::Bottom, 90);
    fullScreen("A", "interstitial");
    Picture p = render();
    EXPECT_GT(p.count(near(kFullScreen, 3)), kWidth * kHeight * 8 / 10) << "over the whole screen, banner included";
    engine::Rect close = kits::ads::detail::closeControlRect();
    int x0 = static_cast<int>(close.x), y0 = static_cast<int>(close.y);
    int x1 = x0 + static_cast<int>(close.width), y1 = y0 + static_cast<int>(close.height);
    int light = p.count(x0, y0, x1, y1, [](Color32 c) { return c.r > 220 && c.g > 220 && c.b > 220; });
    EXPECT_GT(light, close.width * close.height / 2) << "the close control's disc in its corner";

    click(100, 200);  // off the control: nothing closes, nothing under hears it
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(under, 0);
    EXPECT_TRUE(kits::ads::AdScreen::fullScreen());
    render({close.x + 10, close.y + 10, true});
    render({100, 200, false});  // pressed on it, released off it: no close
    EXPECT_EQ(closes, 0);
    click(close.x + close.width / 2, close.y + close.height / 2);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(kits::ads::AdScreen::fullScreen());
    EXPECT_EQ(under, 0);
    EXPECT_EQ(render().count(near(kFullScreen, 3)), 0) << "gone from the picture";
    EXPECT_GT(render().count(near(kBannerCard, 4)), 0) << "the banner shows again";
}

}  // namespace
