#pragma once
// The platform's fingers, gathered between frames for the touch router. The
// page reads the browser's touch events (every touch point with its own id);
// the desktop's window system gives none through GLFW, so there the list
// stays empty and the mouse stands in (present/touch_router.h).

#include <vector>

#include "present/touch_router.h"

namespace present {

/// Starts listening on the game's surface (once; later calls do nothing).
void startTouches();
/// The touch events since the last call, in the order they happened.
std::vector<TouchEvent> takeTouches();

}  // namespace present
