#pragma once
// The screen: size in pixels. The host sets it; a change tells the behaviours.

namespace engine {

class Screen {
public:
    static int width();
    static int height();
    /// Changing the size calls OnRectTransformDimensionsChange on every active behaviour.
    static void setSize(int width, int height);
};

}  // namespace engine
