#pragma once
// What the simulated networks put on the screen, as data for the window to
// draw: banner rectangles at their edge and the full-screen ad on top with its
// close control. Positions are screen pixels from the top-left corner, fixed
// when the ad is shown (a rotation moves nothing until the ad is shown again).
// Banner 1 is the 250-high rectangle, banner 2 the 90-high banner.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace kits::ads {

enum class Edge { Top, Bottom };
const char* edgeName(Edge edge);

struct BannerDrawing {
    int number = 0;  ///< 1: rectangle, 2: banner
    Edge edge = Edge::Bottom;
    engine::Rect rect;
    std::string placement;
};

struct FullScreenDrawing {
    std::string network;  ///< "A" or "B"
    std::string kind;     ///< "interstitial", "rewarded", "video", "rewardedVideo"
    std::string placement;
    engine::Rect area;          ///< the whole screen
    engine::Rect closeControl;  ///< top-right corner
    double closesAt = 0;        ///< unscaled seconds
};

class AdScreen {
public:
    /// Banners that are shown and loaded, oldest show first.
    static std::vector<BannerDrawing> banners();
    /// Where banner `number` is drawn; nullopt when it is not on the screen.
    static std::optional<Edge> bannerEdge(int number);
    /// The player taps banner `number`; false when it is not on the screen.
    static bool tapBanner(int number);
    /// The full-screen ad on top, if one is shown.
    static std::optional<FullScreenDrawing> fullScreen();
    /// The player presses the close control of the top full-screen ad; false when none is shown.
    static bool closeFullScreen();
    /// The system takes the top full-screen ad's activity down without a close; false when none is shown.
    static bool destroyFullScreenActivity();
};

namespace detail {

/// A banner view's side of the screen, shared with its view.
struct BannerSlot {
    int number = 0;
    std::string placement;
    bool loaded = false;
    std::optional<Edge> edge;
    engine::Rect rect;
    long long shownOrder = 0;
    std::function<void()> tapped;
};

/// A shown full-screen ad; the owner answers closes and take-downs.
struct FullScreenEntry {
    FullScreenDrawing drawing;
    long long id = 0;
    std::function<void()> close;           ///< by the close control; empty: just taken off
    std::function<void()> destroyActivity; ///< taken down without a close
};

void addBanner(const std::shared_ptr<BannerSlot>& slot);
/// Places the banner at its edge for the current screen size.
void place(BannerSlot& slot, Edge edge, int height);
long long pushFullScreen(FullScreenEntry entry);
void removeFullScreen(long long id);
engine::Rect fullScreenArea();
engine::Rect closeControlRect();

}  // namespace detail

}  // namespace kits::ads
