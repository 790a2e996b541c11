#pragma once
// The screen: size in pixels and orientation, set by the host (the headless
// runner, the window). Portrait while the height is above the width, else
// LandscapeLeft, unless setOrientation said which landscape or portrait way.
//
// A change of size (setSize, or setOrientation turning between portrait and
// landscape, which swaps width and height) calls OnRectTransformDimensionsChange,
// in creation order, on the live behaviours whose rectangle changed with it:
// objects with a RectTransform whose rect() differs at the new size
// (engine/ui/rect_transform.h), and objects without one, whose rectangle is
// the whole screen. A turn that keeps the size (LandscapeLeft to
// LandscapeRight) changes no rectangle and calls nobody.

namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

/// "Portrait", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight".
const char* toString(ScreenOrientation orientation);

class Screen {
public:
    static constexpr int kMaxSide = 65536;

    static int width();
    static int height();
    /// Sides outside 1..kMaxSide throw std::invalid_argument. The orientation
    /// follows the new shape (and keeps its way when the shape is unchanged).
    static void setSize(int width, int height);
    static ScreenOrientation orientation();
    /// Turning between portrait and landscape swaps width and height.
    static void setOrientation(ScreenOrientation orientation);

    /// The size before the last change, for the rectangle comparison.
    static int previousWidth();
    static int previousHeight();
};

}  // namespace engine
