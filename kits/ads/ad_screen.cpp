/*
 * Keeps the record of which ads are on the screen and passes the player's actions back to their
 * owners. Banners are held weakly and vanish with their owner's slot; full-screen ads form a stack
 * whose last entry is the one shown. Queries and taps look only at slots that are loaded and have
 * an edge. Expired network B entries are dropped when the stack is read or its top taken, not by a
 * timer.
 */
#include "kits/ads/ad_screen.h"

#include <algorithm>

#include "engine/core/statics.h"
#include "engine/device/screen.h"
#include "engine/ui/modal_page.h"
#include "kits/ads/simulation.h"

namespace kits::ads {

namespace {
// `order` is one rising counter for both kinds: it stamps banners as they are placed and supplies
// the ids of full-screen entries.
struct State {
    std::vector<std::weak_ptr<detail::BannerSlot>> banners;
    std::vector<detail::FullScreenEntry> fullScreen;
    long long order = 0;
};
engine::Static<State> s_screen{};

// A full-screen ad is above every page of the interface while it is up.
const bool kTakesTheScreen = [] {
    engine::ModalPage::setScreenTaker([] { return AdScreen::fullScreen().has_value(); });
    return true;
}();

void dropClosedB() {
    // Network B closes its ads itself when their time is up; nothing is told.
    auto& list = s_screen->fullScreen;
    const double now = unscaledNow();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [now](const detail::FullScreenEntry& e) {
                                  // Only network B entries expire by time; others stay until they
                                  // are taken off or removed by id.
                                  return e.drawing.network == "B" && now >= e.drawing.closesAt;
                              }),
               list.end());
}

// Of several shown slots with the same number, the one placed last wins.
std::shared_ptr<detail::BannerSlot> visible(int number) {
    std::shared_ptr<detail::BannerSlot> best;
    for (auto& weak : s_screen->banners)
        if (auto slot = weak.lock())
            if (slot->number == number && slot->loaded && slot->edge && (!best || slot->shownOrder > best->shownOrder))
                best = slot;
    return best;
}

// Takes the top full-screen ad off the screen, journaling what took it, and
// tells its owner through `answer`; false when none is shown.
bool takeTopFullScreen(const char* action, const char* how, std::function<void()> detail::FullScreenEntry::*answer) {
    dropClosedB();
    if (s_screen->fullScreen.empty()) return false;
    // Copied and popped before the owner hears of it, so a callback that pushes or removes an ad
    // works on a list that is already up to date.
    detail::FullScreenEntry entry = s_screen->fullScreen.back();
    s_screen->fullScreen.pop_back();
    Journal::add({0, entry.drawing.network, entry.drawing.kind, entry.drawing.placement, action, how});
    // An owner without this callback is skipped, but the ad is gone all the same and the result is
    // still true.
    if (entry.*answer) (entry.*answer)();
    return true;
}

}  // namespace

const char* edgeName(Edge edge) { return edge == Edge::Top ? "top" : "bottom"; }

std::vector<BannerDrawing> AdScreen::banners() {
    std::vector<std::shared_ptr<detail::BannerSlot>> shown;
    auto& list = s_screen->banners;
    // Slots whose owners have gone are cleared out here; `visible` merely skips them.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
    for (auto& weak : list)
        if (auto slot = weak.lock(); slot && slot->loaded && slot->edge) shown.push_back(slot);
    // Ordered by placing, the latest last.
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a->shownOrder < b->shownOrder; });
    std::vector<BannerDrawing> out;
    for (const auto& slot : shown) out.push_back({slot->number, *slot->edge, slot->rect, slot->placement});
    return out;
}

std::optional<Edge> AdScreen::bannerEdge(int number) {
    if (auto slot = visible(number)) return slot->edge;
    return std::nullopt;
}

bool AdScreen::tapBanner(int number) {
    auto slot = visible(number);
    if (!slot) return false;
    // A tap on a shown banner counts as taken even when nobody listens for it.
    if (slot->tapped) slot->tapped();
    return true;
}

std::optional<FullScreenDrawing> AdScreen::fullScreen() {
    // Asking can change the stack: an expired top entry goes and the one beneath it is returned.
    dropClosedB();
    if (s_screen->fullScreen.empty()) return std::nullopt;
    return s_screen->fullScreen.back().drawing;
}

bool AdScreen::closeFullScreen() {
    return takeTopFullScreen("close", "by the player", &detail::FullScreenEntry::close);
}

bool AdScreen::destroyFullScreenActivity() {
    return takeTopFullScreen("activity destroyed", "", &detail::FullScreenEntry::destroyActivity);
}

namespace detail {

void addBanner(const std::shared_ptr<BannerSlot>& slot) { s_screen->banners.push_back(slot); }

void place(BannerSlot& slot, Edge edge, int height) {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    // A banner is never taller than the screen. At the bottom of a 1920-high screen, one of height
    // 100 starts at y = 1820.
    const float bannerHeight = std::min(static_cast<float>(height), h);
    slot.edge = edge;
    slot.rect = {0, edge == Edge::Top ? 0 : h - bannerHeight, w, bannerHeight};
    // Placing a banner again gives it a new stamp, so it counts as the latest.
    slot.shownOrder = ++s_screen->order;
}

long long pushFullScreen(FullScreenEntry entry) {
    // The counter is raised first, so ids start at 1 and 0 is never given out.
    entry.id = ++s_screen->order;
    s_screen->fullScreen.push_back(std::move(entry));
    return s_screen->fullScreen.back().id;
}

void removeFullScreen(long long id) {
    auto& list = s_screen->fullScreen;
    // An id that is no longer in the list changes nothing, so this can be called after the ad was
    // closed.
    list.erase(std::remove_if(list.begin(), list.end(), [id](const FullScreenEntry& e) { return e.id == id; }),
               list.end());
}

engine::Rect fullScreenArea() {
    return {0, 0, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
}

engine::Rect closeControlRect() {
    const float side = 64, margin = 16;
    // On a screen 1080 wide, the square's left edge is at 1080 - 64 - 16 = 1000 and its top at 16.
    return {static_cast<float>(engine::Screen::width()) - side - margin, margin, side, side};
}

}  // namespace detail

}  // namespace kits::ads
