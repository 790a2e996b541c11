// Emscripten 3.1.6's GLFW emulation follows GLFW 3.2, before raw mouse
// motion. A page's pointer lock already gives unaccelerated movement, so the
// browser build reports raw motion as not supported. Only the browser build
// sees this folder.
#pragma once
#include_next <GLFW/glfw3.h>

#ifndef GLFW_RAW_MOUSE_MOTION
#define GLFW_RAW_MOUSE_MOTION 0x00033005
inline int glfwRawMouseMotionSupported(void) { return GLFW_FALSE; }
#endif
