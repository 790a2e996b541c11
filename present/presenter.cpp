/*
 * Sets up an ImGui context with its fonts and key slots, and uses it for both the game's interface
 * and the developer overlay. Each frame the interface and overlay are recorded as draw commands
 * first, then the world is rendered, and last the commands are painted over it. This order lets
 * the veil found during layout dim the scene beneath. Overlay capture flags and scene statistics
 * are kept between frames, and a GL context must be current throughout.
 */
#include "present/presenter.h"

#include <cfloat>
#include <chrono>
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

// ImGui's key slots for the editing keys the window hands over.
constexpr std::pair<ImGuiKey_, EditKey> kKeyMap[] = {
    {ImGuiKey_Tab, EditKey::Tab},         {ImGuiKey_LeftArrow, EditKey::Left}, {ImGuiKey_RightArrow, EditKey::Right},
    {ImGuiKey_UpArrow, EditKey::Up},      {ImGuiKey_DownArrow, EditKey::Down}, {ImGuiKey_PageUp, EditKey::PageUp},
    {ImGuiKey_PageDown, EditKey::PageDown}, {ImGuiKey_Home, EditKey::Home},    {ImGuiKey_End, EditKey::End},
    {ImGuiKey_Delete, EditKey::Delete},   {ImGuiKey_Backspace, EditKey::Backspace}, {ImGuiKey_Enter, EditKey::Enter},
    {ImGuiKey_Escape, EditKey::Escape},   {ImGuiKey_A, EditKey::A},            {ImGuiKey_C, EditKey::C},
    {ImGuiKey_V, EditKey::V},             {ImGuiKey_X, EditKey::X},            {ImGuiKey_Z, EditKey::Z},
};

}  // namespace

std::unique_ptr<Presenter> Presenter::create(std::string& error) {
    // The constructor is private, so make_unique could not call it.
    std::unique_ptr<Presenter> p(new Presenter);
    p->m_imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(p->m_imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the game keeps no interface layout file
    io.LogFilename = nullptr;
    // With an error code, exists reports an unreadable path as absent instead of throwing.
    std::error_code ec;
    if (std::filesystem::exists(kInterFontPath, ec))
        p->m_font = io.Fonts->AddFontFromFileTTF(kInterFontPath, 32.0f, nullptr, kGlyphRanges);
    if (std::filesystem::exists(kFontPath, ec)) {
        // Merged under Inter, DejaVu gives only the glyphs Inter lacks (symbols, arrows).
        ImFontConfig merge;
        // Merging adds glyphs to the font loaded just before, so it needs Inter; without it DejaVu
        // is loaded as a font of its own.
        merge.MergeMode = p->m_font != nullptr;
        ImFont* dejavu = io.Fonts->AddFontFromFileTTF(kFontPath, 32.0f, &merge, kGlyphRanges);
        if (!p->m_font) p->m_font = dejavu;
    }
    if (!p->m_font) {
        engine::Log::error(std::string("no Inter at ") + kInterFontPath + " nor DejaVu Sans at " + kFontPath +
                           " (install fonts-inter, fonts-dejavu-core); texts use the built-in font");
        p->m_font = io.Fonts->AddFontDefault();
    }
    if (std::filesystem::exists(kMonoFontPath, ec)) p->m_monoFont = io.Fonts->AddFontFromFileTTF(kMonoFontPath, 15.0f);
    if (!p->m_monoFont) p->m_monoFont = io.Fonts->AddFontDefault();
    io.FontDefault = p->m_monoFont;  // ImGui's own windows: the developer overlay
    // ImGui looks up each slot as an index into KeysDown, which draw fills by the same EditKey
    // values.
    for (auto [slot, key] : kKeyMap) io.KeyMap[slot] = static_cast<int>(key);
    p->m_imguiGL = std::make_unique<ImGuiGL>();
    // On failure p is destroyed here, and its destructor frees the ImGui context and whatever was
    // built so far.
    if (!p->m_imguiGL->init(error)) return nullptr;
    p->m_scene = std::make_unique<SceneRenderer>();
    if (!p->m_scene->init(error)) return nullptr;
    // Takes the scene's assets, so the scene has to exist first.
    p->m_ui = std::make_unique<UiRenderer>(p->m_scene->assets());
    p->m_toasts = std::make_unique<Toasts>();
    return p;
}

// Releases in reverse order of dependence: the interface before the scene whose assets it was
// given, and the ImGui renderer before its context. Left to themselves, the members would be
// destroyed only after this body, when the context is already gone.
Presenter::~Presenter() {
    m_toasts.reset();
    m_ui.reset();
    m_scene.reset();
    m_imguiGL.reset();
    if (m_imgui) ImGui::DestroyContext(m_imgui);
}

SceneStats Presenter::draw(engine::World& world, int width, int height, const PointerState& pointer,
                           const OverlayInput& input) {
    auto start = std::chrono::steady_clock::now();
    ImGui::SetCurrentContext(m_imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    float dt = world.unscaledDeltaTime();
    // ImGui needs a positive time step, so a frame with no elapsed time counts as 1/60 s.
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    // Framebuffer pixels per engine screen unit: 1920 pixels over a 1280 wide screen give 1.5, so
    // a pointer at x = 100 lands on pixel 150.
    engine::Vector2 scale{static_cast<float>(width) / static_cast<float>(engine::Screen::width()),
                          static_cast<float>(height) / static_cast<float>(engine::Screen::height())};
    bool shown = m_devOverlay.visible();
    // -FLT_MAX is ImGui's mark for no mouse; a hidden overlay or a negative pointer x gives it.
    io.MousePos = shown && pointer.x >= 0 ? ImVec2(pointer.x * scale.x, pointer.y * scale.y) : ImVec2(-FLT_MAX, -FLT_MAX);
    io.MouseDown[0] = shown && pointer.down;
    io.MouseDown[1] = shown && pointer.right;
    io.MouseWheel = shown ? input.wheel : 0;
    io.KeyCtrl = input.ctrl;
    io.KeyShift = input.shift;
    // Only listed keys change, the others keep their state; while the overlay is hidden, listed
    // keys are released.
    for (auto [key, down] : input.keys) io.KeysDown[static_cast<int>(key)] = shown && down;
    if (shown)
        for (unsigned c : input.characters) io.AddInputCharacter(c);
    // Works out the capture flags read below, so all input must be set before it.
    ImGui::NewFrame();
    // Hovering or dragging an overlay window keeps the pointer from the game.
    m_overlayPointer = shown && io.WantCaptureMouse;
    m_overlayKeyboard = shown && io.WantTextInput;
    // The background list lies behind ImGui's windows, which keeps the overlay on top. When the
    // overlay has the pointer, the interface gets a default one.
    m_ui->build(world, *ImGui::GetBackgroundDrawList(), m_font, scale, m_overlayPointer ? PointerState{} : pointer,
                *m_toasts, world.unscaledTime());
    // The scene is not drawn yet, so the overlay shows the previous frame's figures.
    m_devOverlay.draw(world, m_lastStats);
    // The interface is laid out first: the world's picture takes the fade it found beneath everything.
    SceneStats stats = m_scene->draw(world, width, height, m_ui->veil());
    // Painting must follow the scene, which clears the whole target when it starts.
    ImGui::Render();
    m_imguiGL->render(*ImGui::GetDrawData(), width, height);
    m_lastStats = stats;
    m_lastDrawSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return stats;
}

}  // namespace present
