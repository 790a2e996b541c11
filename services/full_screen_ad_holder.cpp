/*
 * Runs the load and show cycle of one full-screen ad. Start calls the derived class's loadFresh,
 * which passes its new ad to load, and the loaded handler then sets isLoaded. showHeld uses up
 * that flag and schedules loadNextAd, which starts the cycle again.
 */
#include "services/full_screen_ad_holder.h"

#include "engine/core/log.h"

void FullScreenAdHolder::Start() { loadFresh(); }

void FullScreenAdHolder::load(kits::ads::FullScreenAd& ad) {
    ad.attach(gameObject());
    engine::Ref<FullScreenAdHolder> self = this;
    // The handlers capture this reference and not the holder, so they can still log after the
    // holder is gone; the Lines object must therefore outlive it.
    const Lines& lines = m_lines;
    ad.setLoadedHandler([self, &lines] {
        engine::Log::info(lines.loaded);
        if (FullScreenAdHolder* h = self.get()) h->isLoaded = true, h->didClose = false;
    });
    ad.setFailedHandler([&lines](const std::string& error) {
        engine::Log::info(lines.failed + engine::printable(error));
    });
    ad.setImpressionHandler([&lines] { engine::Log::info(lines.impression); });
    ad.setClickedHandler([&lines] { engine::Log::info(lines.clicked); });
    ad.setClosedHandler([self, &lines] {
        engine::Log::info(lines.closed);
        FullScreenAdHolder* h = self.get();
        if (!h) return;
        h->didClose = true;
        // The one held now: a close that comes after the next load disposes that one.
        if (kits::ads::FullScreenAd* now = h->held()) now->dispose();
    });
    ad.setActivityDestroyedHandler([self, &lines] {
        FullScreenAdHolder* h = self.get();
        // didClose tells an activity that ended after a normal close from one that ended with the
        // ad still open.
        if (h && !h->didClose) {
            engine::Log::info(lines.destroyedBeforeClose[0]);
            engine::Log::info(lines.destroyedBeforeClose[1]);
        }
    });
    ad.load();
}

bool FullScreenAdHolder::showHeld() {
    if (!isLoaded) return false;
    held()->show();
    // Cleared at once, so a second request is refused until the next ad has loaded.
    isLoaded = false;
    invoke("loadNextAd", 10);
    return true;
}

void FullScreenAdHolder::OnDestroy() {
    if (kits::ads::FullScreenAd* ad = held()) ad->dispose();
    engine::Log::info(m_lines.destroyed);
}
