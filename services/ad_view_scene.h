#pragma once
// The banner manager's requests. Pages call these at any time; with no banner
// manager alive (or banners switched off) they do nothing.

#include "engine/core/statics.h"

class AdViewScene {
public:
    /// Game-clock time at which the banner manager started its first load; 0 until then.
    static inline engine::Static<float> bannerBiginningTime{0.0f};

    /// Shows the allowed banner slots at the bottom edge; `forceSmall` asks for slot 2 alone.
    static void show_Bottom(bool forceSmall);
    /// Takes every shown banner off the screen and prepares fresh ones.
    static void hideAll();
};
