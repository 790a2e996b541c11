/*
 * No fingers are gathered here, so the list stays empty.
 */
#include "present/touch_source.h"

namespace present {

void startTouches() {}
std::vector<TouchEvent> takeTouches() { return {}; }

}  // namespace present
