/*
 * Holds the screen's shape as static state: the current size, the size before the last change, and
 * an orientation kept in step with them. Both setters store the orientation first and then go
 * through one resize step, which tells the current World, if there is one, after everything is
 * stored.
 */
#include "engine/device/screen.h"

#include <stdexcept>
#include <string>

#include "engine/core/statics.h"
#include "engine/core/world.h"

namespace engine {

namespace {
Static<int> s_width{1280};
Static<int> s_height{720};
Static<int> s_previousWidth{1280};
Static<int> s_previousHeight{720};
Static<ScreenOrientation> s_orientation{ScreenOrientation::LandscapeLeft};

bool isPortrait(ScreenOrientation o) {
    return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
}

void resize(int width, int height) {
    // An unchanged size returns before the previous size is touched, so that pair keeps describing
    // the last real change. The notification comes last because listeners compare rectangles at
    // the old and new sizes.
    if (width == s_width.get() && height == s_height.get()) return;
    s_previousWidth = s_width.get();
    s_previousHeight = s_height.get();
    s_width = width;
    s_height = height;
    if (World* w = World::currentOrNull()) w->notifyScreenResized();
}
}  // namespace

const char* toString(ScreenOrientation o) {
    switch (o) {
        case ScreenOrientation::Portrait: return "Portrait";
        case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
        case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
        case ScreenOrientation::LandscapeRight: return "LandscapeRight";
    }
    return "Unknown";
}

int Screen::width() { return s_width; }
int Screen::height() { return s_height; }
int Screen::previousWidth() { return s_previousWidth; }
int Screen::previousHeight() { return s_previousHeight; }
ScreenOrientation Screen::orientation() { return s_orientation; }

void Screen::setSize(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        throw std::invalid_argument("screen size " + std::to_string(width) + "x" + std::to_string(height) +
                                    " is outside 1.." + std::to_string(kMaxSide));
    // A square counts as landscape here. Only a change of shape picks a default way:
    // PortraitUpsideDown survives a move to 1080x1920, while 1920x1080 turns it into
    // LandscapeLeft.
    const bool portrait = height > width;
    if (portrait != isPortrait(s_orientation))
        s_orientation = portrait ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
    resize(width, height);
}

void Screen::setOrientation(ScreenOrientation orientation) {
    const bool turned = isPortrait(orientation) != isPortrait(s_orientation);
    s_orientation = orientation;
    // A square screen has no shape to turn.
    if (turned && s_width.get() != s_height.get()) resize(s_height.get(), s_width.get());
}

}  // namespace engine
