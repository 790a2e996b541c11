#pragma once
// Ad network A, simulated: banner views in two sizes, full-screen ads and
// rewarded videos, each made for a placement identifier and attached to a
// host object through which its events arrive (kits/ads/ad_host.h). Loads are
// answered after the simulated latency with an ad or an error text
// (kits/ads/simulation.h). A view or ad that is disposed says nothing more;
// one destroyed without dispose is disposed then. One handler per event:
// setting one replaces the last. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "kits/ads/ad_host.h"
#include "kits/ads/ad_screen.h"
#include "kits/ads/simulation.h"

namespace kits::ads {

class AdNetworkA {
public:
    static void Initialize();
    static bool isInitialized();
};

enum class BannerSize { Rectangle250, Banner90 };
int heightOf(BannerSize size);

using Handler = std::function<void()>;
using ErrorHandler = std::function<void(const std::string&)>;

class BannerView {
public:
    BannerView(std::string placementId, BannerSize size);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    /// Events arrive through `host`; a view with no host loads nothing.
    void attach(engine::GameObject& host);
    void setLoadedHandler(Handler h);
    void setFailedHandler(ErrorHandler h);
    void setImpressionHandler(Handler h);
    void setClickedHandler(Handler h);
    /// Asks for an ad; the answer arrives after the simulated latency.
    void loadAd();
    /// Places the view at an edge; it appears (with an impression) once its ad has loaded.
    void show(Edge edge);
    /// Takes the view off the screen for good.
    void dispose();

    const std::string& placementId() const;
    BannerSize size() const;
    bool isLoaded() const;
    bool isDisposed() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

/// Full-screen ads and rewarded videos: load, show once, closed after the
/// simulated time or by the close control, then "closed" and "activity destroyed".
class FullScreenAd {
public:
    ~FullScreenAd();
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    void attach(engine::GameObject& host);
    void setLoadedHandler(Handler h);
    void setFailedHandler(ErrorHandler h);
    void setImpressionHandler(Handler h);
    void setClickedHandler(Handler h);
    void setClosedHandler(Handler h);
    void setActivityDestroyedHandler(Handler h);
    void load();
    /// Shows the loaded ad; false (and nothing shown) when none is loaded, it was shown, or it is disposed.
    bool show();
    void dispose();

    const std::string& placementId() const;
    bool isLoaded() const;
    bool isDisposed() const;

    struct State;

protected:
    FullScreenAd(std::string placementId, Format format);
    std::shared_ptr<State> m_state;
};

class InterstitialAd : public FullScreenAd {
public:
    explicit InterstitialAd(std::string placementId);
};

/// A rewarded video: watched to its end it is validated by the network's
/// server; closed early it is not. The answer comes before "closed".
class RewardedVideoAd : public FullScreenAd {
public:
    explicit RewardedVideoAd(std::string placementId);
    void setServerValidatedHandler(Handler h);
    void setServerNotValidatedHandler(Handler h);
};

}  // namespace kits::ads
