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
}  // namespace

void AdNetworkA::Initialize() {
    s_initialized = true;
    Journal::add({0, "A", "network", "", "initialize", ""});
}
bool AdNetworkA::isInitialized() { return s_initialized; }

int heightOf(BannerSize size) { return size == BannerSize::Rectangle250 ? 250 : 90; }

// ---- Banner views ----------------------------------------------------------

struct BannerView::State {
    std::string placement;
    BannerSize size;
    engine::Ref<AdHost> host;
    std::shared_ptr<detail::BannerSlot> slot = std::make_shared<detail::BannerSlot>();
    bool disposed = false;
    bool impressed = false;
    long long generation = 0;  // answers to an older request are dropped
    Handler loaded, impression, clicked;
    ErrorHandler failed;

    void post(double delay, std::function<void(State&)> event, const std::shared_ptr<State>& self) {
        AdHost* h = host.get();
        if (!h) return;
        std::weak_ptr<State> weak = self;
        h->post(delay, [weak, event = std::move(event)] {
            if (auto s = weak.lock(); s && !s->disposed) event(*s);
        });
    }
    void impressIfVisible(const std::shared_ptr<State>& self) {
        if (impressed || !slot->loaded || !slot->edge) return;
        impressed = true;
        post(0, [](State& s) {
            note(kindOf(s.size), s.placement, "impression");
            fire(s.impression);
        }, self);
    }
};

BannerView::BannerView(std::string placementId, BannerSize size) : m_state(std::make_shared<State>()) {
    m_state->placement = std::move(placementId);
    m_state->size = size;
    m_state->slot->number = size == BannerSize::Rectangle250 ? 1 : 2;
    m_state->slot->placement = m_state->placement;
    std::weak_ptr<State> weak = m_state;
    m_state->slot->tapped = [weak] {
        auto s = weak.lock();
        if (!s || s->disposed) return;
        note(kindOf(s->size), s->placement, "click");
        s->post(0, [](State& st) { fire(st.clicked); }, s);
    };
    detail::addBanner(m_state->slot);
}

BannerView::~BannerView() { dispose(); }

void BannerView::attach(engine::GameObject& host) { m_state->host = &AdHost::on(host); }
void BannerView::setLoadedHandler(Handler h) { m_state->loaded = std::move(h); }
void BannerView::setFailedHandler(ErrorHandler h) { m_state->failed = std::move(h); }
void BannerView::setImpressionHandler(Handler h) { m_state->impression = std::move(h); }
void BannerView::setClickedHandler(Handler h) { m_state->clicked = std::move(h); }

void BannerView::loadAd() {
    State& s = *m_state;
    if (s.disposed) return;
    note(kindOf(s.size), s.placement, "request");
    if (!s.host.get()) {
        engine::Log::error("Ad network A: a banner for " + s.placement + " was asked to load without a host object");
        return;
    }
    LoadOutcome outcome = Simulation::nextLoad(Format::Banner);
    const long long generation = ++s.generation;
    s.post(outcome.latency, [generation, outcome, self = std::weak_ptr<State>(m_state)](State& st) {
        if (st.generation != generation) return;
        if (!outcome.filled) {
            note(kindOf(st.size), st.placement, "failed", outcome.error);
            fire(st.failed, outcome.error);
            return;
        }
        note(kindOf(st.size), st.placement, "loaded");
        st.slot->loaded = true;
        st.impressed = false;
        if (auto shared = self.lock()) st.impressIfVisible(shared);
        fire(st.loaded);
    }, m_state);
}

void BannerView::show(Edge edge) {
    State& s = *m_state;
    if (s.disposed) return;
    note(kindOf(s.size), s.placement, "show", edgeName(edge));
    detail::place(*s.slot, edge, heightOf(s.size));
    s.impressIfVisible(m_state);
}

void BannerView::dispose() {
    State& s = *m_state;
    if (s.disposed) return;
    s.disposed = true;
    s.slot->edge.reset();
    s.slot->loaded = false;
    note(kindOf(s.size), s.placement, "dispose");
}

const std::string& BannerView::placementId() const { return m_state->placement; }
BannerSize BannerView::size() const { return m_state->size; }
bool BannerView::isLoaded() const { return m_state->slot->loaded && !m_state->disposed; }
bool BannerView::isDisposed() const { return m_state->disposed; }

// ---- Full-screen ads -------------------------------------------------------

struct FullScreenAd::State {
    std::string placement;
    Format format;
    engine::Ref<AdHost> host;
    bool loaded = false, shown = false, disposed = false;
    long long generation = 0, screenId = 0;
    Handler loadedH, impression, clicked, closed, activityDestroyed, validated, notValidated;
    ErrorHandler failed;

    const char* kind() const { return formatName(format); }
    void post(double delay, std::function<void(State&)> event, const std::shared_ptr<State>& self) {
        AdHost* h = host.get();
        if (!h) return;
        std::weak_ptr<State> weak = self;
        h->post(delay, [weak, event = std::move(event)] {
            if (auto s = weak.lock(); s && !s->disposed) event(*s);
        });
    }
    // The close runs its handlers in one event: a closed handler that disposes
    // the ad does not swallow the activity's end that follows it.
    void closeNow(bool watchedToEnd, const std::shared_ptr<State>& self) {
        if (!shown) return;
        shown = false;
        detail::removeFullScreen(screenId);
        AdHost* h = host.get();
        if (!h) return;
        std::weak_ptr<State> weak = self;
        h->post(0, [weak, watchedToEnd] {
            auto s = weak.lock();
            if (!s || s->disposed) return;
            if (s->format == Format::Rewarded) {
                note(s->kind(), s->placement, watchedToEnd ? "validated" : "not validated");
                fire(watchedToEnd ? s->validated : s->notValidated);
            }
            if (s->disposed) return;
            fire(s->closed);
            fire(s->activityDestroyed);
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
void RewardedVideoAd::setServerValidatedHandler(Handler h) { m_state->validated = std::move(h); }
void RewardedVideoAd::setServerNotValidatedHandler(Handler h) { m_state->notValidated = std::move(h); }

void FullScreenAd::attach(engine::GameObject& host) { m_state->host = &AdHost::on(host); }
void FullScreenAd::setLoadedHandler(Handler h) { m_state->loadedH = std::move(h); }
void FullScreenAd::setFailedHandler(ErrorHandler h) { m_state->failed = std::move(h); }
void FullScreenAd::setImpressionHandler(Handler h) { m_state->impression = std::move(h); }
void FullScreenAd::setClickedHandler(Handler h) { m_state->clicked = std::move(h); }
void FullScreenAd::setClosedHandler(Handler h) { m_state->closed = std::move(h); }
void FullScreenAd::setActivityDestroyedHandler(Handler h) { m_state->activityDestroyed = std::move(h); }

void FullScreenAd::load() {
    State& s = *m_state;
    if (s.disposed) return;
    note(s.kind(), s.placement, "request");
    if (!s.host.get()) {
        engine::Log::error(std::string("Ad network A: a ") + s.kind() + " ad for " + s.placement +
                           " was asked to load without a host object");
        return;
    }
    LoadOutcome outcome = Simulation::nextLoad(s.format);
    const long long generation = ++s.generation;
    s.post(outcome.latency, [generation, outcome](State& st) {
        if (st.generation != generation) return;
        if (!outcome.filled) {
            note(st.kind(), st.placement, "failed", outcome.error);
            fire(st.failed, outcome.error);
            return;
        }
        note(st.kind(), st.placement, "loaded");
        st.loaded = true;
        fire(st.loadedH);
    }, m_state);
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
        if (auto st = weak.lock()) st->closeNow(false, st);
    };
    entry.destroyActivity = [weak] {
        auto st = weak.lock();
        if (!st || !st->shown) return;
        st->shown = false;
        st->post(0, [](State& x) { fire(x.activityDestroyed); }, st);
    };
    s.screenId = detail::pushFullScreen(std::move(entry));
    note(s.kind(), s.placement, "show");
    s.post(0, [](State& st) {
        note(st.kind(), st.placement, "impression");
        fire(st.impression);
    }, m_state);
    s.post(closeAfter, [weak](State& st) {
        if (!st.shown) return;
        note(st.kind(), st.placement, "close", "after its time");
        if (auto shared = weak.lock()) st.closeNow(true, shared);
    }, m_state);
    return true;
}

void FullScreenAd::dispose() {
    State& s = *m_state;
    if (s.disposed) return;
    s.disposed = true;
    s.loaded = false;
    if (s.shown) detail::removeFullScreen(s.screenId);
    s.shown = false;
    note(s.kind(), s.placement, "dispose");
}

const std::string& FullScreenAd::placementId() const { return m_state->placement; }
bool FullScreenAd::isLoaded() const { return m_state->loaded && !m_state->disposed; }
bool FullScreenAd::isDisposed() const { return m_state->disposed; }

}  // namespace kits::ads
