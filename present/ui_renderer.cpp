#include "present/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <imgui.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/device/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/gui.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "present/gpu_assets.h"
#include "present/toasts.h"

namespace present {

namespace {

ImU32 colourOf(engine::Color c, float alpha) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a * alpha, 0.0f, 1.0f)));
}

ImTextureID textureId(unsigned name) { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(name)); }

template <class T>
T* liveComponent(const engine::GameObject& object) {
    T* c = object.getComponent<T>();
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

bool inside(engine::Rect r, engine::Vector2 p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

}  // namespace

void UiRenderer::build(engine::World& world, ImDrawList& list, ImFont* font, engine::Vector2 scale,
                       const PointerState& pointer, Toasts& toasts, double now) {
    m_list = &list;
    m_font = font;
    m_scale = scale;
    m_height = static_cast<float>(engine::Screen::height()) * scale.y;
    m_hits.clear();
    std::vector<engine::GameObject*> roots = world.roots();
    std::stable_sort(roots.begin(), roots.end(), [](const engine::GameObject* a, const engine::GameObject* b) {
        auto order = [](const engine::GameObject* o) {
            const auto* canvas = o->getComponent<engine::Canvas>();
            return canvas ? canvas->sortingOrder : 0;
        };
        return order(a) < order(b);
    });
    for (engine::GameObject* root : roots) visit(*root, 1);

    // Pointer: the press picks the topmost button under it; the release over the same one clicks it.
    m_pointer = {pointer.x * scale.x, pointer.y * scale.y};
    engine::Button* under = nullptr;
    for (auto it = m_hits.rbegin(); it != m_hits.rend(); ++it)
        if (inside(it->rect, m_pointer)) {
            under = it->button.get();
            break;
        }
    if (pointer.down && !m_wasDown) m_pressed = engine::Ref<engine::Button>(under);
    if (!pointer.down && m_wasDown) {
        engine::Button* pressed = m_pressed.get();
        m_pressed = nullptr;
        if (pressed && pressed == under && pressed->click()) ++m_clicks;
    }
    m_wasDown = pointer.down;

    // The label pass: GUI rectangles are in screen units from the top-left.
    for (const engine::LabelDraw& label : engine::GUI::labelDraws()) {
        ImVec2 at(label.position.x * scale.x, label.position.y * scale.y);
        list.AddText(font, 18 * scale.y, at, colourOf(label.textColor, 1), label.text.c_str(), nullptr,
                     label.position.width > 0 ? label.position.width * scale.x : 0);
    }

    std::string toast = toasts.current(now);
    if (!toast.empty()) {
        float size = 20 * scale.y;
        float width = static_cast<float>(engine::Screen::width()) * scale.x;
        float wrap = width * 0.8f;
        ImVec2 text = font->CalcTextSizeA(size, wrap, wrap, toast.c_str());
        float pad = 14 * scale.y;
        ImVec2 min((width - text.x) / 2 - pad, m_height * 0.88f - text.y - pad);
        ImVec2 max((width + text.x) / 2 + pad, m_height * 0.88f + pad);
        list.AddRectFilled(min, max, IM_COL32(40, 40, 40, 230), 18 * scale.y);
        list.AddText(font, size, ImVec2(min.x + pad, min.y + pad), IM_COL32(255, 255, 255, 255), toast.c_str(),
                     nullptr, wrap);
    }
}

void UiRenderer::visit(engine::GameObject& object, float alpha) {
    if (!object.activeInHierarchy()) return;
    if (auto* group = liveComponent<engine::CanvasGroup>(object)) alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&object.transform())) {
        engine::Rect s = rect->screenRect();
        // Screen rectangles grow up from the bottom-left; ImGui draws down from the top-left.
        engine::Rect r{s.x * m_scale.x, m_height - (s.y + s.height) * m_scale.y, s.width * m_scale.x,
                       s.height * m_scale.y};
        if (alpha > 0) {
            drawImage(object, r, alpha);
            drawText(object, r, alpha);
        }
        if (auto* button = liveComponent<engine::Button>(object); button && button->interactable && alpha > 0)
            m_hits.push_back({r, engine::Ref<engine::Button>(button)});
    }
    for (engine::Transform* child : object.transform().children()) visit(child->gameObject(), alpha);
}

void UiRenderer::drawImage(engine::GameObject& object, engine::Rect r, float alpha) {
    auto* image = liveComponent<engine::Image>(object);
    if (!image || r.width <= 0 || r.height <= 0) return;
    engine::Color tint = image->color;
    // A held button darkens, as the toolkit's default transition does.
    if (auto* button = object.getComponent<engine::Button>(); button && button == m_pressed.get() &&
                                                              inside(r, m_pointer))
        tint = {tint.r * 0.78f, tint.g * 0.78f, tint.b * 0.78f, tint.a};
    ImU32 colour = colourOf(tint, alpha);
    ImVec2 min(r.x, r.y), max(r.x + r.width, r.y + r.height);
    const auto& sprite = image->sprite;
    ImVec2 uv0(0, 0), uv1(1, 1);
    unsigned texture = 0;
    if (sprite && sprite->texture()) {
        texture = m_assets.texture(sprite->texture());
        float tw = static_cast<float>(sprite->texture()->width()), th = static_cast<float>(sprite->texture()->height());
        engine::Rect sr = sprite->rect();
        uv0 = ImVec2(sr.x / tw, sr.y / th);
        uv1 = ImVec2((sr.x + sr.width) / tw, (sr.y + sr.height) / th);
        if (image->preserveAspect && sr.width > 0 && sr.height > 0) {
            float fit = std::min(r.width / sr.width, r.height / sr.height);
            float w = sr.width * fit, h = sr.height * fit;
            min = ImVec2(r.x + (r.width - w) / 2, r.y + (r.height - h) / 2);
            max = ImVec2(min.x + w, min.y + h);
        }
    }
    if (image->type == engine::Image::Type::Filled) {
        float fill = image->fillAmount();
        if (fill <= 0) return;
        if (max.x - min.x >= 2 * (max.y - min.y)) {
            // A bar fills from its left edge.
            float right = min.x + (max.x - min.x) * fill;
            float u = uv0.x + (uv1.x - uv0.x) * fill;
            if (texture)
                m_list->AddImage(textureId(texture), min, ImVec2(right, max.y), uv0, ImVec2(u, uv1.y), colour);
            else
                m_list->AddRectFilled(min, ImVec2(right, max.y), colour);
        } else {
            // A round one (a spinner, a cooldown) fills clockwise from the top.
            ImVec2 centre((min.x + max.x) / 2, (min.y + max.y) / 2);
            float radius = std::min(max.x - min.x, max.y - min.y) / 2;
            constexpr float kTop = -1.5707963f;
            m_list->PathLineTo(centre);
            m_list->PathArcTo(centre, radius, kTop, kTop + fill * 6.2831853f, std::max(8, static_cast<int>(48 * fill)));
            m_list->PathFillConvex(colour);
        }
        return;
    }
    if (texture)
        m_list->AddImage(textureId(texture), min, max, uv0, uv1, colour);
    else
        m_list->AddRectFilled(min, max, colour);
}

void UiRenderer::drawText(engine::GameObject& object, engine::Rect r, float alpha) {
    auto* text = liveComponent<engine::Text>(object);
    if (!text || text->text.empty()) return;
    float size = static_cast<float>(std::max(text->fontSize, 1)) * m_scale.y;
    // Wrapped at the rectangle's width; overflowing lines stay visible rather than vanish.
    m_list->AddText(m_font, size, ImVec2(r.x, r.y), colourOf(text->color, alpha), text->text.c_str(), nullptr,
                    r.width);
}

}  // namespace present
