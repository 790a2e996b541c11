/*
 * Plays ad network A for banner views and full-screen ads. A public object forwards to a shared
 * State; a load fixes its outcome at once and delivers it through the host after the latency, and
 * show puts the ad into the screen data. Handlers run from events posted to the host, and those
 * events hold the State weakly, so dropping or disposing an ad silences what is still pending. An
 * ad therefore needs a host attached before it loads, and a full-screen ad needs a finished load
 * before each show.
 */
#include "kits/ads/network_a.h"

#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace kits::ads {

namespace {
engine::Static<bool> s_initialized{false};

const char* kindOf(BannerSize size) { return size == BannerSize::Rectangle250 ? "rectangle" : "banner"; }

void note(const std::string& kind, const std::string& placement, const char* action, std::string detail = {}) {
    Journal::add({0, "A", kind, placement, action, std::move(detail)});
}

// Handlers are copied before the call: a handler may replace itself or drop its ad.
template <class F, class... Args>
void fire(const F& handler, Args&&... args) {
    if (F copy = handler) copy(std::forward<Args>(args)...);
}

// What banner views and full-screen ads share: the placement, the host their
// events arrive through, the handlers every ad has, and the load request.
template <class Self>
struct AdState : std::enable_shared_from_this<Self> {
    std::string placement;
    engine::Ref<AdHost> host;
    bool disposed = false;
    // Counts the accepted requests. With two loads in quick succession the first carries 1 and the
    // second 2; when the first answer arrives generation is already 2, so it is dropped and only
    // the second reaches the handlers.
    long long generation = 0;  // answers to an older request are dropped
    Handler onLoaded, onImpression, onClicked;
    ErrorHandler onFailed;

    // Runs `event` through the host after `delay` unless the ad is gone or disposed by then.
    void post(double delay, std::function<void(Self&)> event) {
        AdHost* h = host.get();
        if (!h) return;
        // The weak pointer keeps a pending event from prolonging the ad's life. weak_from_this
        // yields a usable pointer only because both State types are created with make_shared.
        h->post(delay, [weak = this->weak_from_this(), event = std::move(event)] {
            // The locked pointer s lives until the event returns, so a handler may destroy its own
            // ad without the State vanishing under the running code.
            if (auto s = weak.lock(); s && !s->disposed) event(*s);
        });
    }

    // "request", then after the simulated latency "failed" with its handler, or
    // "loaded": `filled` and then the loaded handler. `what` names the ad when it has no host.
    void request(Format format, const std::string& what, std::function<void(Self&)> filled) {
        if (disposed) return;
        Self& self = static_cast<Self&>(*this);
        note(self.kind(), placement, "request");
        // The request is already in the journal here, but no answer follows: no outcome is drawn
        // and the failed handler is not called.
        if (!host.get()) {
            engine::Log::error("Ad network A: a " + what + " for " + placement +
                               " was asked to load without a host object");
            return;
        }
        // The outcome is fixed when the request is made. Forcing another one while this load is
        // waiting affects only later loads.
        LoadOutcome outcome = Simulation::nextLoad(format);
        const long long asked = ++generation;
        post(outcome.latency, [asked, outcome, filled = std::move(filled)](Self& st) {
            if (st.generation != asked) return;
            if (!outcome.filled) {
                note(st.kind(), st.placement, "failed", outcome.error);
                fire(st.onFailed, outcome.error);
                return;
            }
            note(st.kind(), st.placement, "loaded");
            // filled goes first so that the loaded handler already sees isLoaded() true and may
            // call show() right away.
            filled(st);
            fire(st.onLoaded);
        });
    }
};
}  // namespace

void AdNetworkA::Initialize() {
    s_initialized = true;
    Journal::add({0, "A", "network", "", "initialize", ""});
}
bool AdNetworkA::isInitialized() { return s_initialized; }

int heightOf(BannerSize size) { return size == BannerSize::Rectangle250 ? 250 : 90; }

// ---- Banner views ----------------------------------------------------------

struct BannerView::State : AdState<BannerView::State> {
    BannerSize size;
    std::shared_ptr<detail::BannerSlot> slot = std::make_shared<detail::BannerSlot>();
    // One impression is counted per loaded ad; loadAd clears this when a new ad has arrived.
    bool impressed = false;

    const char* kind() const { return kindOf(size); }
    // Called after both a load and a show, because either may come last. The impression goes out
    // at whichever call finds the slot loaded and placed at an edge; showing the banner again with
    // the same ad adds none.
    void impressIfVisible() {
        if (impressed || !slot->loaded || !slot->edge) return;
        impressed = true;
        post(0, [](State& s) {
            note(s.kind(), s.placement, "impression");
            fire(s.onImpression);
        });
    }
};

BannerView::BannerView(std::string placementId, BannerSize size) : m_state(std::make_shared<State>()) {
    m_state->placement = std::move(placementId);
    m_state->size = size;
    m_state->slot->number = size == BannerSize::Rectangle250 ? 1 : 2;
    m_state->slot->placement = m_state->placement;
    // The slot is owned by the State, so a strong pointer inside its tapped callback would form a
    // cycle and neither would be freed.
    std::weak_ptr<State> weak = m_state;
    m_state->slot->tapped = [weak] {
        auto s = weak.lock();
        if (!s || s->disposed) return;
        note(s->kind(), s->placement, "click");
        s->post(0, [](State& st) { fire(st.onClicked); });
    };
    detail::addBanner(m_state->slot);
}

BannerView::~BannerView() { dispose(); }

void BannerView::attach(engine::GameObject& host) { m_state->host = &AdHost::on(host); }
void BannerView::setLoadedHandler(Handler h) { m_state->onLoaded = std::move(h); }
void BannerView::setFailedHandler(ErrorHandler h) { m_state->onFailed = std::move(h); }
void BannerView::setImpressionHandler(Handler h) { m_state->onImpression = std::move(h); }
void BannerView::setClickedHandler(Handler h) { m_state->onClicked = std::move(h); }

void BannerView::loadAd() {
    m_state->request(Format::Banner, "banner", [](State& st) {
        // Runs only for a filled answer, so a failed reload leaves the previous ad loaded and its
        // impression counted.
        st.slot->loaded = true;
        st.impressed = false;
        st.impressIfVisible();
    });
}

void BannerView::show(Edge edge) {
    State& s = *m_state;
    if (s.disposed) return;
    note(s.kind(), s.placement, "show", edgeName(edge));
    detail::place(*s.slot, edge, heightOf(s.size));
    s.impressIfVisible();
}

void BannerView::dispose() {
    State& s = *m_state;
    if (s.disposed) return;
    s.disposed = true;
    s.slot->edge.reset();
    s.slot->loaded = false;
    note(s.kind(), s.placement, "dispose");
}

const std::string& BannerView::placementId() const { return m_state->placement; }
BannerSize BannerView::size() const { return m_state->size; }
bool BannerView::isLoaded() const { return m_state->slot->loaded && !m_state->disposed; }
bool BannerView::isDisposed() const { return m_state->disposed; }

// ---- Full-screen ads -------------------------------------------------------

struct FullScreenAd::State : AdState<FullScreenAd::State> {
    Format format;
    // loaded means an ad is waiting to be shown, shown that one is on the screen. A load may
    // finish while another ad is up, so both can be true; show then refuses until the current one
    // is gone.
    bool loaded = false, shown = false;
    long long screenId = 0;
    Handler onClosed, onActivityDestroyed, onValidated, onNotValidated;

    const char* kind() const { return formatName(format); }
    // The close runs its handlers in one event: a closed handler that disposes
    // the ad does not swallow the activity's end that follows it.
    void closeNow(bool watchedToEnd) {
        if (!shown) return;
        // Cleared before the event is posted, so a second close or a take-down finds nothing left
        // to end.
        shown = false;
        detail::removeFullScreen(screenId);
        post(0, [watchedToEnd](State& s) {
            if (s.format == Format::Rewarded) {
                note(s.kind(), s.placement, watchedToEnd ? "validated" : "not validated");
                fire(watchedToEnd ? s.onValidated : s.onNotValidated);
            }
            // Checked again because the validation handler just above may have disposed the ad;
            // then neither of the last two handlers runs.
            if (s.disposed) return;
            fire(s.onClosed);
            fire(s.onActivityDestroyed);
        });
    }
};

FullScreenAd::FullScreenAd(std::string placementId, Format format) : m_state(std::make_shared<State>()) {
    m_state->placement = std::move(placementId);
    m_state->format = format;
}
FullScreenAd::~FullScreenAd() { dispose(); }

InterstitialAd::InterstitialAd(std::string placementId) : FullScreenAd(std::move(placementId), Format::Interstitial) {}
RewardedVideoAd::RewardedVideoAd(std::string placementId) : FullScreenAd(std::move(placementId), Format::Rewarded) {}
void RewardedVideoAd::setServerValidatedHandler(Handler h) { m_state->onValidated = std::move(h); }
void RewardedVideoAd::setServerNotValidatedHandler(Handler h) { m_state->onNotValidated = std::move(h); }

void FullScreenAd::attach(engine::GameObject& host) { m_state->host = &AdHost::on(host); }
void FullScreenAd::setLoadedHandler(Handler h) { m_state->onLoaded = std::move(h); }
void FullScreenAd::setFailedHandler(ErrorHandler h) { m_state->onFailed = std::move(h); }
void FullScreenAd::setImpressionHandler(Handler h) { m_state->onImpression = std::move(h); }
void FullScreenAd::setClickedHandler(Handler h) { m_state->onClicked = std::move(h); }
void FullScreenAd::setClosedHandler(Handler h) { m_state->onClosed = std::move(h); }
void FullScreenAd::setActivityDestroyedHandler(Handler h) { m_state->onActivityDestroyed = std::move(h); }

void FullScreenAd::load() {
    State& s = *m_state;
    s.request(s.format, std::string(s.kind()) + " ad", [](State& st) { st.loaded = true; });
}

bool FullScreenAd::show() {
    State& s = *m_state;
    if (s.disposed || !s.loaded || s.shown) {
        note(s.kind(), s.placement, "show", "refused: no loaded ad");
        return false;
    }
    s.loaded = false;
    s.shown = true;
    const double closeAfter = Simulation::settings().closeAfter;
    detail::FullScreenEntry entry;
    entry.drawing = {"A", s.kind(), s.placement, detail::fullScreenArea(), detail::closeControlRect(),
                     unscaledNow() + closeAfter};
    std::weak_ptr<State> weak = m_state;
    entry.close = [weak] {
        // Pressing the control counts as leaving early, so a rewarded ad ends up not validated;
        // the timer below passes true instead.
        if (auto st = weak.lock()) st->closeNow(false);
    };
    entry.destroyActivity = [weak] {
        auto st = weak.lock();
        // A take-down skips closeNow, so neither a closed handler nor a validation answer follows,
        // only the activity's end.
        if (!st || !st->shown) return;
        st->shown = false;
        st->post(0, [](State& x) { fire(x.onActivityDestroyed); });
    };
    s.screenId = detail::pushFullScreen(std::move(entry));
    note(s.kind(), s.placement, "show");
    s.post(0, [](State& st) {
        note(st.kind(), st.placement, "impression");
        fire(st.onImpression);
    });
    s.post(closeAfter, [](State& st) {
        if (!st.shown) return;
        note(st.kind(), st.placement, "close", "after its time");
        st.closeNow(true);
    });
    return true;
}

void FullScreenAd::dispose() {
    State& s = *m_state;
    if (s.disposed) return;
    s.disposed = true;
    s.loaded = false;
    // screenId refers to an entry on the screen only while shown is set. No closed or activity
    // event follows, as pending events see disposed and none is posted here.
    if (s.shown) detail::removeFullScreen(s.screenId);
    s.shown = false;
    note(s.kind(), s.placement, "dispose");
}

const std::string& FullScreenAd::placementId() const { return m_state->placement; }
bool FullScreenAd::isLoaded() const { return m_state->loaded && !m_state->disposed; }
bool FullScreenAd::isDisposed() const { return m_state->disposed; }

}  // namespace kits::ads
