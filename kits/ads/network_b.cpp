/*
 * Plays ad network B as two named placements whose state is a pair of clock times. Initialize
 * starts the waiting time, IsReady compares the stored times with the current one, and Show sets
 * them ahead and puts the video on the screen. No handler is called back: a placement becomes
 * ready again simply because the clock passes its times.
 */
#include "kits/ads/network_b.h"

#include "engine/core/statics.h"
#include "kits/ads/ad_screen.h"
#include "kits/ads/simulation.h"

namespace kits::ads {

namespace {
struct Placement {
    double readyAt = 0;
    double shownUntil = -1;
};
struct State {
    std::string gameId;
    int calls = 0;
    Placement video, rewardedVideo;
};
engine::Static<State> s_b{};

Placement* placementOf(std::string_view name) {
    if (name == "video") return &s_b->video;
    if (name == "rewardedVideo") return &s_b->rewardedVideo;
    return nullptr;
}
// Takes any name but "video" for the rewarded one, so unknown names must be ruled out first, as
// IsReady and Show do.
const PlacementSimulation& settingsOf(std::string_view name) {
    return name == "video" ? Simulation::settings().video : Simulation::settings().rewardedVideo;
}
}  // namespace

void AdNetworkB::Initialize(std::string_view gameId) {
    s_b->gameId = std::string(gameId);
    s_b->calls += 1;
    const double now = unscaledNow();
    s_b->video.readyAt = now + Simulation::settings().video.readyAfter;
    s_b->rewardedVideo.readyAt = now + Simulation::settings().rewardedVideo.readyAfter;
    Journal::add({0, "B", "network", s_b->gameId, "initialize", ""});
}

bool AdNetworkB::isInitialized() { return s_b->calls > 0; }
const std::string& AdNetworkB::gameId() { return s_b->gameId; }
int AdNetworkB::initializeCalls() { return s_b->calls; }

bool AdNetworkB::IsReady(std::string_view name) {
    Placement* p = placementOf(name);
    if (!p || !isInitialized()) return false;
    const double now = unscaledNow();
    if (now < p->shownUntil) return false;
    // A forced answer overrides both the setting and the waiting time, yet comes after the
    // on-screen check, so a forced placement still cannot show twice at once.
    if (std::optional<bool> forced = Simulation::forcedPlacement(name)) return *forced;
    return settingsOf(name).ready && now >= p->readyAt;
}

void AdNetworkB::Show(std::string_view name) {
    Placement* p = placementOf(name);
    const std::string placement(name);
    if (!IsReady(name)) {
        Journal::add({0, "B", p ? placement : "unknown", placement, "show", "refused: not ready"});
        return;
    }
    const double now = unscaledNow();
    const double closeAfter = Simulation::settings().closeAfter;
    p->shownUntil = now + closeAfter;
    // Shown at 10 with closeAfter 5 and readyAfter 1, it is up until 15 and ready at 16; closed at
    // 12, the callback below moves these to 12 and 13.
    p->readyAt = p->shownUntil + settingsOf(name).readyAfter;
    detail::FullScreenEntry entry;
    entry.drawing = {"B", placement, placement, detail::fullScreenArea(), detail::closeControlRect(), p->shownUntil};
    entry.close = [placement] {
        // Closed early: the next video gets ready counting from now.
        if (Placement* q = placementOf(placement)) {
            const double t = unscaledNow();
            q->shownUntil = t;
            q->readyAt = t + settingsOf(placement).readyAfter;
        }
    };
    entry.destroyActivity = entry.close;
    detail::pushFullScreen(std::move(entry));
    Journal::add({0, "B", placement, placement, "show", ""});
}

}  // namespace kits::ads
