#include "engine/device/screen.h"

#include "engine/core/statics.h"
#include "engine/core/world.h"

namespace engine {

namespace {
Static<int> s_screenWidth{1280};
Static<int> s_screenHeight{720};
}  // namespace

int Screen::width() { return s_screenWidth; }
int Screen::height() { return s_screenHeight; }
void Screen::setSize(int width, int height) {
    if (width == s_screenWidth.get() && height == s_screenHeight.get()) return;
    s_screenWidth = width;
    s_screenHeight = height;
    if (World* w = World::currentOrNull()) w->notifyScreenResized();
}

}  // namespace engine
