#pragma once
// The one place GL's headers come in. Everything in present/ speaks OpenGL ES
// 3.0 through glvnd's libGLESv2, which dispatches to whatever context is
// current: an EGL one for offscreen frames or GLFW's for the window.

#include <GLES3/gl3.h>
