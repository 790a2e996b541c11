/*
 * Opens a GLFW window with an OpenGL context and turns its events into queues and counters that
 * the caller collects. GLFW calls the static handlers while poll() runs; they find their Window
 * through the window's user pointer and add to its key queue, overlay input, toggle counts and
 * press flag. The take functions hand over what has gathered and reset it, so a frame polls first
 * and then takes each once. Pointer position, focus and framebuffer size are read from GLFW on
 * demand instead. In a browser, poll() also derives the layout size and pixel ratio from the
 * canvas.
 */
#include "present/window.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "present/gl.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace present {

namespace {

// Kept between calls because GLFW reports failures through the callback, not the return value;
// open() appends it to its messages. The text is copied, as GLFW's own pointer is only good during
// the callback.
std::string s_lastError;

void rememberError(int, const char* description) { s_lastError = description ? description : "unknown error"; }

// Keys without an editing meaning give nullopt, and onKey() then queues nothing for the overlay.
// Typed text does not come this way but as characters through onChar().
std::optional<EditKey> editKeyFromGlfw(int key) {
    switch (key) {
        case GLFW_KEY_TAB: return EditKey::Tab;
        case GLFW_KEY_LEFT: return EditKey::Left;
        case GLFW_KEY_RIGHT: return EditKey::Right;
        case GLFW_KEY_UP: return EditKey::Up;
        case GLFW_KEY_DOWN: return EditKey::Down;
        case GLFW_KEY_PAGE_UP: return EditKey::PageUp;
        case GLFW_KEY_PAGE_DOWN: return EditKey::PageDown;
        case GLFW_KEY_HOME: return EditKey::Home;
        case GLFW_KEY_END: return EditKey::End;
        case GLFW_KEY_DELETE: return EditKey::Delete;
        case GLFW_KEY_BACKSPACE: return EditKey::Backspace;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER: return EditKey::Enter;
        case GLFW_KEY_ESCAPE: return EditKey::Escape;
        case GLFW_KEY_A: return EditKey::A;
        case GLFW_KEY_C: return EditKey::C;
        case GLFW_KEY_V: return EditKey::V;
        case GLFW_KEY_X: return EditKey::X;
        case GLFW_KEY_Z: return EditKey::Z;
        default: return std::nullopt;
    }
}

}  // namespace

// True when either variable is set and not empty. It only reads the environment and doesn't try to
// connect, so open() can still fail afterwards.
bool Window::displayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

// Letters and digits are mapped by their distance from the first one, so KeyCode has to keep A to
// Z and Alpha0 to Alpha9 in unbroken runs: GLFW_KEY_C is 2 past A and becomes A + 2. Right shift
// and control are reported as the left ones and keypad Enter as Return; other unlisted keys give
// None, which onKey() drops.
engine::KeyCode keyFromGlfw(int key) {
    using engine::KeyCode;
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - GLFW_KEY_A));
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - GLFW_KEY_0));
    switch (key) {
        case GLFW_KEY_ESCAPE: return KeyCode::Escape;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER: return KeyCode::Return;
        case GLFW_KEY_SPACE: return KeyCode::Space;
        case GLFW_KEY_BACKSPACE: return KeyCode::Backspace;
        case GLFW_KEY_TAB: return KeyCode::Tab;
        case GLFW_KEY_UP: return KeyCode::UpArrow;
        case GLFW_KEY_DOWN: return KeyCode::DownArrow;
        case GLFW_KEY_LEFT: return KeyCode::LeftArrow;
        case GLFW_KEY_RIGHT: return KeyCode::RightArrow;
        case GLFW_KEY_LEFT_SHIFT:
        case GLFW_KEY_RIGHT_SHIFT: return KeyCode::LeftShift;
        case GLFW_KEY_LEFT_CONTROL:
        case GLFW_KEY_RIGHT_CONTROL: return KeyCode::LeftControl;
        default: return KeyCode::None;
    }
}

// Returns null with `error` filled in when GLFW doesn't start or neither context can be made. On
// success the returned Window owns the GLFW window, and its destructor shuts the library down.
std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
    glfwSetErrorCallback(rememberError);
    if (!glfwInit()) {
        error = "the window system did not start: " + s_lastError;
        return nullptr;
    }
    // No monitor means an ordinary window, which is also what a fullscreen request falls back to
    // when there is no primary monitor.
    GLFWmonitor* monitor = options.fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    int width = options.width, height = options.height;
    if (monitor) {
        // Fullscreen takes the monitor's current mode over the requested size, so the display
        // doesn't have to switch resolution.
        if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) width = mode->width, height = mode->height;
    }
    GLFWwindow* window = nullptr;
    // OpenGL ES 3.0 first, the API the shaders are written for; desktop 3.3 core runs them too.
    for (int attempt = 0; attempt < 2 && !window; ++attempt) {
        // Hints persist between window creations, so each attempt starts from the defaults;
        // otherwise settings of the first could carry into the second.
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
        glfwWindowHint(GLFW_DEPTH_BITS, 24);
        if (attempt == 0) {
            glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        } else {
            glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
            glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
            glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        }
        window = glfwCreateWindow(width, height, options.title.c_str(), monitor, nullptr);
    }
    if (!window) {
        error = "no window with OpenGL ES 3.0 or OpenGL 3.3: " + s_lastError;
        // There is no Window yet whose destructor would do this, so the library is shut down here.
        glfwTerminate();
        return nullptr;
    }
    std::unique_ptr<Window> made(new Window);
    made->m_window = window;
    // Set before the callbacks are registered, because they look their Window up through it. The
    // object lives on the heap, so the address holds when the unique_ptr is moved to the caller.
    glfwSetWindowUserPointer(window, made.get());
    glfwMakeContextCurrent(window);
    // Waits for one display refresh per swap. It acts on the current context, so it has to follow
    // glfwMakeContextCurrent().
    glfwSwapInterval(1);
    glfwSetKeyCallback(window, onKey);
    glfwSetWindowSizeCallback(window, onSize);
    glfwSetCharCallback(window, onChar);
    glfwSetScrollCallback(window, onScroll);
    // A click shorter than a frame still reads as pressed once (takePointer), so a quick tap is
    // not lost between polls; the browser's GLFW has no sticky buttons, so the press is kept here.
    glfwSetMouseButtonCallback(window, onButton);
    // The size callback reports only later changes, so the starting size is read once here.
    glfwGetWindowSize(window, &made->m_width, &made->m_height);
    return made;
}

// glfwTerminate() ends GLFW for the whole process, so no other GLFW window may outlive this one.
Window::~Window() {
    if (m_window) glfwDestroyWindow(m_window);
    glfwTerminate();
}

// One key event can go to two places: the overlay's editing keys and the game's key queue, so Tab
// lands in both. Both leave out auto-repeat and keep presses (true) and releases (false) in the
// order they came.
void Window::onKey(GLFWwindow* window, int key, int, int action, int mods) {
    auto* self = static_cast<Window*>(glfwGetWindowUserPointer(window));
    if (!self) return;
    self->m_overlayInput.ctrl = (mods & GLFW_MOD_CONTROL) != 0;
    self->m_overlayInput.shift = (mods & GLFW_MOD_SHIFT) != 0;
    if (action != GLFW_REPEAT)
        if (auto edit = editKeyFromGlfw(key)) self->m_overlayInput.keys.emplace_back(*edit, action == GLFW_PRESS);
    // Toggle keys are counted on the press and return early. Their releases and repeats run on,
    // but map to KeyCode::None and are dropped below.
    if (action == GLFW_PRESS && (key == GLFW_KEY_F1 || key == GLFW_KEY_GRAVE_ACCENT)) {
        ++self->m_overlayToggles;
        return;
    }
    if (action == GLFW_PRESS && key == GLFW_KEY_F2) {
        ++self->m_captureToggles;
        return;
    }
    engine::KeyCode code = keyFromGlfw(key);
    if (code == engine::KeyCode::None || action == GLFW_REPEAT) return;
    self->m_keys.emplace_back(code, action == GLFW_PRESS);
}

void Window::onChar(GLFWwindow* window, unsigned codepoint) {
    if (auto* self = static_cast<Window*>(glfwGetWindowUserPointer(window)))
        self->m_overlayInput.characters.push_back(codepoint);
}

// Adds up, since several scroll events can arrive in one poll; takeOverlayInput() starts the sum
// again from its default.
void Window::onScroll(GLFWwindow* window, double, double y) {
    if (auto* self = static_cast<Window*>(glfwGetWindowUserPointer(window)))
        self->m_overlayInput.wheel += static_cast<float>(y);
}

// In a browser, poll() works both figures out again from the framebuffer after the events have
// run.
void Window::onSize(GLFWwindow* window, int width, int height) {
    auto* self = static_cast<Window*>(glfwGetWindowUserPointer(window));
    // A minimised window reports 0 × 0; the game keeps its last real size.
    if (self && width > 0 && height > 0) self->m_width = width, self->m_height = height;
}

void Window::onButton(GLFWwindow* window, int button, int action, int) {
    if (auto* self = static_cast<Window*>(glfwGetWindowUserPointer(window));
        self && button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_PRESS)
        self->m_leftPressed = true;
}

// Runs the callbacks, so the queues and the press flag are current only after this call.
void Window::poll() {
    glfwPollEvents();
#ifdef __EMSCRIPTEN__
    // The page sizes the canvas's pixels at the device's pixel ratio (tools/web/shell.html) while
    // the game lays out in CSS pixels, as a desktop window on a high-density display does.
    m_pixelRatio = static_cast<float>(EM_ASM_DOUBLE({
        var canvas = Module["canvas"];
        var width = canvas ? canvas.getBoundingClientRect().width : 0;
        return width > 0 ? canvas.width / width : 1;
    }));
    // Written as a negated range so that NaN also falls back to 1. The ratio is a divisor here and
    // in pointer(), so it must never be 0.
    if (!(m_pixelRatio > 0.25f && m_pixelRatio < 8)) m_pixelRatio = 1;
    int w = 0, h = 0;
    glfwGetFramebufferSize(m_window, &w, &h);
    if (w > 0 && h > 0) {
        // Back from canvas pixels to layout units: 2560 pixels at a ratio of 2 give 1280. The
        // lower bound of 1 keeps a tiny canvas from rounding to 0.
        m_width = std::max(1, static_cast<int>(std::lround(w / m_pixelRatio)));
        m_height = std::max(1, static_cast<int>(std::lround(h / m_pixelRatio)));
    }
#endif
}
bool Window::closeRequested() const { return glfwWindowShouldClose(m_window); }

// An iconified window counts as unfocused whatever the focus attribute says.
bool Window::focused() const {
    return glfwGetWindowAttrib(m_window, GLFW_FOCUSED) && !glfwGetWindowAttrib(m_window, GLFW_ICONIFIED);
}
bool Window::minimised() const { return glfwGetWindowAttrib(m_window, GLFW_ICONIFIED) != 0; }
void Window::swap() { glfwSwapBuffers(m_window); }
double Window::seconds() const { return glfwGetTime(); }

// Real pixels, which can be more than the layout size on a high-density display; drawing targets
// need this one.
int Window::framebufferWidth() const {
    int w = 0, h = 0;
    glfwGetFramebufferSize(m_window, &w, &h);
    return w;
}

int Window::framebufferHeight() const {
    int w = 0, h = 0;
    glfwGetFramebufferSize(m_window, &w, &h);
    return h;
}

// Reads the state at this moment and leaves the press flag alone, so it can be called repeatedly.
// The position is divided by the pixel ratio to match the layout units: 1000 at a ratio of 2 is
// 500. The wheel isn't filled in here; it gathers in the overlay input.
PointerState Window::pointer() const {
    PointerState p;
    double x = -1, y = -1;
    glfwGetCursorPos(m_window, &x, &y);
    p.x = static_cast<float>(x) / m_pixelRatio;
    p.y = static_cast<float>(y) / m_pixelRatio;
    p.down = glfwGetMouseButton(m_window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
    p.right = glfwGetMouseButton(m_window, GLFW_MOUSE_BUTTON_RIGHT) == GLFW_PRESS;
    return p;
}

// Joins the live button with the flag set by onButton(), then clears the flag. A press and release
// within one poll reads as down in this call and up in the next, so call it once a frame: a second
// call would already miss that tap.
PointerState Window::takePointer() {
    PointerState p = pointer();
    p.down = p.down || m_leftPressed;
    m_leftPressed = false;
    return p;
}

std::vector<std::pair<engine::KeyCode, bool>> Window::takeKeys() {
    // Swapping with an empty vector hands the events over in order and leaves the queue empty in
    // one step.
    std::vector<std::pair<engine::KeyCode, bool>> keys;
    keys.swap(m_keys);
    return keys;
}

OverlayInput Window::takeOverlayInput() {
    OverlayInput input;
    // The modifiers are copied first so that, after the swap, the fresh state still has them. They
    // are held states that change only with a key event, so a Ctrl kept down would otherwise be
    // forgotten after one frame, while keys, characters and wheel do start afresh.
    input.ctrl = m_overlayInput.ctrl;
    input.shift = m_overlayInput.shift;
    std::swap(input, m_overlayInput);
    return input;
}

// Returns the number of presses since the last call, not a yes or no, so two quick presses arrive
// as 2.
int Window::takeOverlayToggles() { return std::exchange(m_overlayToggles, 0); }
int Window::takeCaptureToggles() { return std::exchange(m_captureToggles, 0); }

void Window::setCursorCaptured(bool captured) {
    // Only a change reaches GLFW, so this can be called every frame with the wanted state.
    if (captured == m_captured) return;
    m_captured = captured;
    glfwSetInputMode(m_window, GLFW_CURSOR, captured ? GLFW_CURSOR_DISABLED : GLFW_CURSOR_NORMAL);
    // Raw motion skips the desktop's pointer acceleration and works only while the cursor is
    // disabled, so it is switched along with it, and only where the platform supports it.
    if (glfwRawMouseMotionSupported()) glfwSetInputMode(m_window, GLFW_RAW_MOUSE_MOTION, captured ? GLFW_TRUE : GLFW_FALSE);
}

}  // namespace present
