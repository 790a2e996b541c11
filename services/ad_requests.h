#pragma once
// The last ad requests pages made, newest last (at most 64). The ad machinery
// does not exist yet; this lets tests and the scene dump see that a page asked.

#include <vector>

#include "engine/core/statics.h"

struct AdRequest {
    enum class Kind { ShowBottom, HideAll, Video };
    Kind kind;
    bool flag;  ///< forceSmall for ShowBottom, forLCLF for Video
    friend bool operator==(const AdRequest&, const AdRequest&) = default;
};

class AdRequests {
public:
    static void record(AdRequest request);
    static const std::vector<AdRequest>& recent() { return s_recent; }
    static void clear() { s_recent->clear(); }

private:
    static inline engine::Static<std::vector<AdRequest>> s_recent{};
};
