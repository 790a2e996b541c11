#pragma once
// Pictures of the running game as PNG files: `--screenshot FILE.png` and the
// scenario command `screenshot FILE.png`. A headless run draws them offscreen
// (EGL surfaceless, no display server needed); the window reads its own frame.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class World;
}
namespace present {
class OffscreenContext;
class Presenter;
}  // namespace present

namespace app {

/// Whether `path` ends in ".png" (any case) with a name before it.
bool isPngFileName(const std::string& path);

/// Why `path` cannot take a screenshot (not a .png name, control characters,
/// a folder that does not exist), or nullopt when it can.
std::optional<std::string> screenshotPathProblem(const std::string& path);

/// Why a picture of width × height cannot be taken (over the picture caps:
/// 4096 pixels a side, 64 MB of pixels), or nullopt. Checked before anything
/// is drawn or read back, so a huge screen costs nothing.
std::optional<std::string> screenshotSizeProblem(int width, int height);

/// Writes width × height RGBA pixels (top row first) to `path` as a PNG;
/// the reason on failure.
std::optional<std::string> writePng(const std::string& path, int width, int height,
                                    const std::vector<std::uint8_t>& rgba);

/// Offscreen pictures of a world at the engine's screen size. The GL context
/// is made at construction, so toasts shown before the first picture are
/// already being followed; a machine without EGL reports it on every take.
class OffscreenScreenshots {
public:
    OffscreenScreenshots();
    ~OffscreenScreenshots();

    /// Draws the world's current frame and writes it; the reason on failure.
    std::optional<std::string> take(engine::World& world, const std::string& path);
    /// Pictures show the developer overlay.
    void showOverlay(bool shown);

private:
    std::string m_error;
    std::unique_ptr<present::OffscreenContext> m_context;
    std::unique_ptr<present::Presenter> m_presenter;
    bool m_overlayLaidOut = false;
};

}  // namespace app
