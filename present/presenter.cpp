#include "present/presenter.h"

#include <filesystem>

#include <imgui.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/screen.h"
#include "present/imgui_gl.h"
#include "present/toasts.h"

namespace present {

namespace {

// Latin with its extensions, general punctuation (… “ ”), arrows, shapes and
// the symbols block (★): what the game's texts use.
const ImWchar kGlyphRanges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2000, 0x206F,
                                0x20A0, 0x20CF, 0x2190, 0x21FF, 0x25A0, 0x25FF, 0x2600, 0x26FF, 0};

}  // namespace

std::unique_ptr<Presenter> Presenter::create(std::string& error) {
    std::unique_ptr<Presenter> p(new Presenter);
    p->m_imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(p->m_imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the game keeps no interface layout file
    io.LogFilename = nullptr;
    std::error_code ec;
    if (std::filesystem::exists(kFontPath, ec))
        p->m_font = io.Fonts->AddFontFromFileTTF(kFontPath, 32.0f, nullptr, kGlyphRanges);
    if (!p->m_font) {
        engine::Log::error(std::string("no DejaVu Sans at ") + kFontPath +
                           " (install fonts-dejavu-core); texts use the built-in font");
        p->m_font = io.Fonts->AddFontDefault();
    }
    p->m_imguiGL = std::make_unique<ImGuiGL>();
    if (!p->m_imguiGL->init(error)) return nullptr;
    p->m_scene = std::make_unique<SceneRenderer>();
    if (!p->m_scene->init(error)) return nullptr;
    p->m_ui = std::make_unique<UiRenderer>(p->m_scene->assets());
    p->m_toasts = std::make_unique<Toasts>();
    return p;
}

Presenter::~Presenter() {
    m_toasts.reset();
    m_ui.reset();
    m_scene.reset();
    m_imguiGL.reset();
    if (m_imgui) ImGui::DestroyContext(m_imgui);
}

SceneStats Presenter::draw(engine::World& world, int width, int height, const PointerState& pointer) {
    SceneStats stats = m_scene->draw(world, width, height);

    ImGui::SetCurrentContext(m_imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    float dt = world.unscaledDeltaTime();
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    ImGui::NewFrame();
    engine::Vector2 scale{static_cast<float>(width) / static_cast<float>(engine::Screen::width()),
                          static_cast<float>(height) / static_cast<float>(engine::Screen::height())};
    m_ui->build(world, *ImGui::GetBackgroundDrawList(), m_font, scale, pointer, *m_toasts, world.unscaledTime());
    if (overlay) overlay();
    ImGui::Render();
    m_imguiGL->render(*ImGui::GetDrawData(), width, height);
    return stats;
}

}  // namespace present
