#pragma once
// The game's window: GLFW with an OpenGL ES 3.0 context (desktop GL 3.3 core
// where the driver offers no ES), vsync on. It hands the player the pointer,
// the keys that changed since the last poll (in the engine's key codes) and
// its size; nothing about GLFW leaves this file pair.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/device/input.h"
#include "present/overlay_input.h"
#include "present/ui_renderer.h"

struct GLFWwindow;

namespace present {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::string title = "Vantoro";
};

class Window {
public:
    /// Whether this process can reach a display server at all (DISPLAY or WAYLAND_DISPLAY set).
    static bool displayAvailable();
    /// An open window with its context current, or nullptr with `error`.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Handles the window system's events; keys and resizes are gathered.
    void poll();
    bool closeRequested() const;
    /// The window has the keyboard focus and is not minimised (sound plays only then).
    bool focused() const;
    /// The window is minimised: the desktop's "in the background".
    bool minimised() const;
    void swap();
    /// Seconds since the window opened, from the window system's clock.
    double seconds() const;

    /// The size in screen units (the engine's Screen) and in framebuffer pixels.
    int width() const { return m_width; }
    int height() const { return m_height; }
    int framebufferWidth() const;
    int framebufferHeight() const;
    PointerState pointer() const;
    /// The pointer for the next frame: as pointer(), but a left press since the last
    /// call reads as down once even when it was released again before this poll (a
    /// click shorter than a frame is not lost).
    PointerState takePointer();
    /// Presses (true) and releases (false) since the last call, in order.
    std::vector<std::pair<engine::KeyCode, bool>> takeKeys();
    /// Typed characters, editing keys and the wheel since the last call, for the developer overlay
    /// (the wheel also goes to the interface's scroll views).
    OverlayInput takeOverlayInput();
    /// Presses of the overlay's key (F1 or backquote) since the last call.
    int takeOverlayToggles();
    /// Presses of the mouse-look key (F2: capture or free the cursor) since the last call.
    int takeCaptureToggles();

    /// A captured cursor is hidden and unbounded: its movement is pure look.
    void setCursorCaptured(bool captured);
    bool cursorCaptured() const { return m_captured; }

private:
    Window() = default;
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void onSize(GLFWwindow* window, int width, int height);
    static void onChar(GLFWwindow* window, unsigned codepoint);
    static void onScroll(GLFWwindow* window, double x, double y);
    static void onButton(GLFWwindow* window, int button, int action, int mods);

    GLFWwindow* m_window = nullptr;
    int m_width = 0, m_height = 0;
    std::vector<std::pair<engine::KeyCode, bool>> m_keys;
    OverlayInput m_overlayInput;
    int m_overlayToggles = 0, m_captureToggles = 0;
    bool m_captured = false;
    bool m_leftPressed = false;  // a left press since the last takePointer
    float m_pixelRatio = 1;      // framebuffer pixels per screen unit where GLFW does not scale (the page)
};

/// The engine's key for a GLFW key, KeyCode::None for keys the game does not read.
engine::KeyCode keyFromGlfw(int key);

}  // namespace present
