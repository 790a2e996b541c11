#pragma once
// One picture of the world: the scene from its cameras, then the interface,
// the label pass and the toasts over it. The presenter draws into whatever
// framebuffer is bound on the current GL context (a window's, or an
// OffscreenContext's), and owns the GPU copies of the assets it drew.

#include <memory>
#include <string>

#include "present/dev_overlay.h"
#include "present/overlay_input.h"
#include "present/scene_renderer.h"
#include "present/ui_renderer.h"

struct ImGuiContext;
struct ImFont;

namespace engine {
class World;
}

namespace present {

class ImGuiGL;
class Toasts;

/// Where the interface's font comes from (Inter, with DejaVu Sans for what Inter lacks and in
/// its place when it is not installed), and the developer overlay's.
inline constexpr const char* kInterFontPath = "/usr/share/fonts/opentype/inter/Inter-Medium.otf";
inline constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kMonoFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class Presenter {
public:
    /// A presenter for the current context, or nullptr with `error`.
    static std::unique_ptr<Presenter> create(std::string& error);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    /// Draws the world into the bound framebuffer of width × height pixels;
    /// the interface is laid out on the engine's screen size and scaled to it.
    /// The pointer goes to the developer overlay first (when it is shown and
    /// over one of its windows), then to the ad views, then to the interface.
    SceneStats draw(engine::World& world, int width, int height, const PointerState& pointer = {},
                    const OverlayInput& input = {});

    DevOverlay& devOverlay() { return m_devOverlay; }
    /// Whether the overlay took the pointer / the keyboard in the last draw,
    /// so the game should not see them.
    bool overlayHasPointer() const { return m_overlayPointer; }
    bool overlayHasKeyboard() const { return m_overlayKeyboard; }
    /// Seconds the last draw took on this thread (the renderer's CPU share).
    double lastDrawSeconds() const { return m_lastDrawSeconds; }
    ImGuiContext* imguiContext() const { return m_imgui; }
    UiRenderer& ui() { return *m_ui; }
    SceneRenderer& scene() { return *m_scene; }

private:
    Presenter() = default;
    ImGuiContext* m_imgui = nullptr;
    ImFont* m_font = nullptr;
    ImFont* m_monoFont = nullptr;
    DevOverlay m_devOverlay;
    SceneStats m_lastStats;
    bool m_overlayPointer = false, m_overlayKeyboard = false;
    double m_lastDrawSeconds = 0;
    std::unique_ptr<SceneRenderer> m_scene;
    std::unique_ptr<UiRenderer> m_ui;
    std::unique_ptr<ImGuiGL> m_imguiGL;
    std::unique_ptr<Toasts> m_toasts;
};

}  // namespace present
