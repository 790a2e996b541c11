#pragma once
// One picture of the world: the scene from its cameras, then the interface,
// the label pass and the toasts over it. The presenter draws into whatever
// framebuffer is bound on the current GL context (a window's, or an
// OffscreenContext's), and owns the GPU copies of the assets it drew.

#include <functional>
#include <memory>
#include <string>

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

/// Where the interface's font comes from.
inline constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class Presenter {
public:
    /// A presenter for the current context, or nullptr with `error`.
    static std::unique_ptr<Presenter> create(std::string& error);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    /// Draws the world into the bound framebuffer of width × height pixels;
    /// the interface is laid out on the engine's screen size and scaled to it.
    SceneStats draw(engine::World& world, int width, int height, const PointerState& pointer = {});

    /// Called inside the interface frame after the game's interface, for
    /// windows of our own (the developer overlay).
    std::function<void()> overlay;
    ImGuiContext* imguiContext() const { return m_imgui; }
    UiRenderer& ui() { return *m_ui; }
    SceneRenderer& scene() { return *m_scene; }

private:
    Presenter() = default;
    ImGuiContext* m_imgui = nullptr;
    ImFont* m_font = nullptr;
    std::unique_ptr<SceneRenderer> m_scene;
    std::unique_ptr<UiRenderer> m_ui;
    std::unique_ptr<ImGuiGL> m_imguiGL;
    std::unique_ptr<Toasts> m_toasts;
};

}  // namespace present
