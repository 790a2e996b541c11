#pragma once
// What the full-screen and rewarded holders share: one network A ad kept
// loaded, shown when asked, and the next one loaded 10 s (game time) after a
// show. A failed load is only logged: that format stays unavailable for the
// run. Each holder makes its own kind of ad and says its own lines.

#include "engine/core/behaviour.h"
#include "kits/ads/network_a.h"

class FullScreenAdHolder : public engine::Behaviour {
public:
    /// The lines a holder logs, each at info level.
    struct Lines {
        const char* loaded;
        const char* failed;  // followed by the error text
        const char* impression;
        const char* clicked;
        const char* closed;
        const char* destroyedBeforeClose[2];
        const char* destroyed;
    };
    bool isLoaded = false;
    bool didClose = false;

    /// Makes a fresh ad and asks it to load; reached by the delayed invocation of its name.
    void loadNextAd() { loadFresh(); }

    void Start() override;
    void OnDestroy() override;

protected:
    explicit FullScreenAdHolder(const Lines& lines) : m_lines(lines) {}

    /// Makes a fresh ad for the placement of the moment, holds it, and passes it to `load`.
    virtual void loadFresh() = 0;
    /// The ad held now, or none.
    virtual kits::ads::FullScreenAd* held() const = 0;

    /// Attaches `ad` to this object, sets the handlers every full-screen ad has and asks it to load.
    void load(kits::ads::FullScreenAd& ad);
    /// True when a loaded ad was asked to show; the next load follows 10 s later.
    bool showHeld();

private:
    const Lines& m_lines;
};
