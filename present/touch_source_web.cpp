#include "present/touch_source.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace present {

namespace {

std::vector<TouchEvent> s_events;
bool s_started = false;

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void*) {
    using Phase = TouchEvent::Phase;
    Phase phase = Phase::Moved;
    switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART: phase = Phase::Began; break;
        case EMSCRIPTEN_EVENT_TOUCHEND: phase = Phase::Ended; break;
        case EMSCRIPTEN_EVENT_TOUCHCANCEL: phase = Phase::Cancelled; break;
        default: break;
    }
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& point = event->touches[i];
        if (!point.isChanged) continue;
        // CSS pixels from the canvas's top-left: the game's screen units.
        s_events.push_back({static_cast<int>(point.identifier), phase, static_cast<float>(point.targetX),
                            static_cast<float>(point.targetY)});
    }
    // Taken here: no scrolling or zooming of the page, and no mouse events made up from the touch.
    return EM_TRUE;
}

}  // namespace

void startTouches() {
    if (s_started) return;
    s_started = true;
    // GLFW's emulation turns the first finger into the mouse; every finger is ours instead.
    EM_ASM({
        var canvas = Module["canvas"];
        if (typeof GLFW === "undefined" || !canvas) return;
        canvas.removeEventListener("touchstart", GLFW.onMouseButtonDown, true);
        canvas.removeEventListener("touchmove", GLFW.onMousemove, true);
        canvas.removeEventListener("touchend", GLFW.onMouseButtonUp, true);
        canvas.removeEventListener("touchcancel", GLFW.onMouseButtonUp, true);
    });
    for (auto set : {emscripten_set_touchstart_callback_on_thread, emscripten_set_touchmove_callback_on_thread,
                     emscripten_set_touchend_callback_on_thread, emscripten_set_touchcancel_callback_on_thread})
        set("#canvas", nullptr, true, onTouch, EM_CALLBACK_THREAD_CONTEXT_CALLING_THREAD);
}

std::vector<TouchEvent> takeTouches() {
    std::vector<TouchEvent> events;
    events.swap(s_events);
    return events;
}

}  // namespace present
