#pragma once
// The layout an interface object takes while the screen is taller than wide:
// on an object with a RectTransform, its anchors, size and pivot (and its
// position, unless `usePosition` is off: a scrolled list keeps its own) replace
// the transform's own while the screen is in portrait. Landscape uses the
// transform's values unchanged.

#include "engine/core/enableable.h"
#include "engine/core/math.h"

namespace engine {

class PortraitRect : public Enableable {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};
    bool usePosition = true;
};

}  // namespace engine
