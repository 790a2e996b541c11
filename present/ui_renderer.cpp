/*
 * Draws a world's interface into an ImGui draw list and turns one pointer into clicks, scrolls and
 * ad taps. The walk over the object tree both paints and records buttons, scroll views, covering
 * images and texts under a rising order number. Pages met on the way are set aside and painted
 * after the tree, lifting the floor below which buttons and scroll views no longer hear the
 * pointer. The pointer is judged after that, against the records of the picture just painted.
 * Those records stay until the next build, and the press state is carried from one build to the
 * next.
 */
#include "present/ui_renderer.h"

#include <algorithm>
#include <cfloat>
#include <optional>
#include <cmath>
#include <cstdint>
#include <vector>

#include <imgui.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/device/screen.h"
#include "engine/render/render_quality.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/gui.h"
#include "engine/ui/icon.h"
#include "engine/ui/image.h"
#include "engine/ui/modal_page.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "kits/ads/ad_screen.h"
#include "kits/shooter/virtual_joystick.h"
#include "present/gpu_assets.h"
#include "present/toasts.h"
#include "present/widgets.h"

namespace present {

namespace {

// Fades a colour by the alpha gathered on the way down the tree: a colour of alpha 0.5 under a
// group of 0.5 is packed at 0.25.
ImU32 colourOf(engine::Color c, float alpha) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a * alpha, 0.0f, 1.0f)));
}

// The name is widened to pointer size before the cast. The result carries a number, not an
// address, and must not be dereferenced.
ImTextureID textureId(unsigned name) { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(name)); }

// Null for a missing component as well as a disabled one, so callers need one test. Places that
// call getComponent directly also count a disabled component.
template <class T>
T* liveComponent(const engine::GameObject& object) {
    T* c = object.getComponent<T>();
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

// Half-open: the left and top edges are in, the right and bottom ones out, so a point on the
// border of two neighbours belongs to one of them. An empty rectangle holds no point. Both
// arguments must be in the same units.
bool inside(engine::Rect r, engine::Vector2 p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

}  // namespace

// Meant to run once per picture: presses and releases are found by comparing the pointer with what
// the last call saw. The pointer comes in screen units from the top-left, and scale turns these
// into the pixels of the target that everything is painted in.
void UiRenderer::build(engine::World& world, ImDrawList& list, ImFont* font, engine::Vector2 scale,
                       const PointerState& pointer, Toasts& toasts, double now) {
    m_list = &list;
    m_font = font;
    m_scale = scale;
    m_height = static_cast<float>(engine::Screen::height()) * scale.y;
    m_hits.clear();
    m_scrolls.clear();
    m_panels.clear();
    m_covers.clear();
    m_pages.clear();
    m_texts.clear();
    m_toastRect = {};
    m_veil = 0;
    m_drawingPage = nullptr;
    // Order numbers start at 0, so with no page up every recorded button and scroll view passes
    // the floor.
    m_floor = 0;
    m_order = 0;
    m_pageHolders.clear();
    // For another world the holders stay unknown: then every active root is walked and each
    // interface object met is asked for a page itself.
    m_pageHoldersKnown = engine::World::currentOrNull() == &world;  // the page stack is the current world's
    const auto* quality = world.findSubsystem<engine::RenderQuality>();
    m_interfaceFinish = !quality || quality->traits().interfaceFinish;
    // The list's flags come back from ImGui's defaults every frame.
    if (!m_interfaceFinish) list.Flags &= ~(ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AntiAliasedLines);
    if (m_pageHoldersKnown)
        for (const engine::ModalPage* page : engine::ModalPage::stack()) m_pageHolders.push_back(&page->gameObject());
    // Interface roots by their canvas order; the city's many plain roots have none and keep order 0.
    if (m_interfaceRootsWorld != &world || m_interfaceRootsRects != world.rectTransformsMade() ||
        m_interfaceRootsParents != engine::Transform::parentChanges()) {
        // The remembered answers of holdsInterface last while these three values stand still. A
        // new rect transform or a change of parent can put interface under a root that had none,
        // and that root would otherwise stay unpainted.
        m_interfaceRoots.clear();
        m_interfaceRootsWorld = &world;
        m_interfaceRootsRects = world.rectTransformsMade();
        m_interfaceRootsParents = engine::Transform::parentChanges();
    }
    // A page can sit on any object: its root is walked whatever else it holds.
    std::vector<const engine::GameObject*> pageRoots;
    for (const engine::GameObject* holder : m_pageHolders) pageRoots.push_back(&holder->transform().root().gameObject());
    const std::vector<engine::GameObject*> worldRoots = world.roots();
    // Roots come and go (shots, effects): what is remembered of the gone ones goes too.
    if (m_interfaceRoots.size() > 2 * worldRoots.size() + 64) m_interfaceRoots.clear();
    std::vector<std::pair<int, engine::GameObject*>> roots;
    for (engine::GameObject* root : worldRoots) {
        if (!root->activeSelf()) continue;
        if (m_pageHoldersKnown && !holdsInterface(*root) &&
            std::find(pageRoots.begin(), pageRoots.end(), root) == pageRoots.end())
            continue;
        // Read without asking whether the canvas is enabled, so a disabled canvas still gives its
        // sorting order.
        const auto* canvas = root->getComponent<engine::Canvas>();
        roots.emplace_back(canvas ? canvas->sortingOrder : 0, root);
    }
    // Later roots paint over earlier ones. The sort is stable so that roots of equal order keep
    // the world's own sequence and do not swap places between pictures.
    std::stable_sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const engine::Vector2 screen{static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
    const engine::Rect whole{0, 0, screen.x * scale.x, m_height};
    for (auto [order, root] : roots) {
        // Scale, clip and current scroll view are state that visit reads and changes. They are set
        // afresh for each root so that nothing carries over from the one before.
        m_canvasScale = engine::canvasScaleOf(root->transform(), screen);
        m_clip = whole;
        m_scroll = -1;
        visit(*root, 1);
    }

    // The label pass: GUI rectangles are in screen units from the top-left.
    for (const engine::LabelDraw& label : engine::GUI::labelDraws()) {
        ImVec2 at(label.position.x * scale.x, label.position.y * scale.y);
        // A label without a width passes 0, which ImGui takes as no wrapping.
        list.AddText(font, 18 * scale.y, at, colourOf(label.textColor, 1), label.text.c_str(), nullptr,
                     label.position.width > 0 ? label.position.width * scale.x : 0);
    }
    // Has to follow the walk over the roots, which fills m_pages, and comes after the labels so
    // that pages cover them too.
    drawPages();

    // Ad views take the pointer before the interface under them.
    bool adsHavePointer = drawAds(pointer, now);
    // Set after the painting, so drawImage judges a held button by the pointer and press of the
    // picture before.
    m_pointer = {pointer.x * scale.x, pointer.y * scale.y};
    // While an ad has the pointer the buttons are handed a default one. The code below then runs
    // unchanged, and m_wasDown follows what the buttons were told, not the raw pointer.
    PointerState forButtons = adsHavePointer ? PointerState{} : pointer;

    // Pointer: the press picks the topmost button under it; the release over the same one clicks it.
    const Hit* underHit = forButtons.x >= 0 ? buttonAt(m_pointer) : nullptr;
    engine::Button* under = underHit ? underHit->button.get() : nullptr;
    m_overInterface = adsHavePointer || under || !m_pages.empty();
    // Scroll views hear the pointer in screen units from the bottom-left.
    const engine::Vector2 at{forButtons.x, static_cast<float>(engine::Screen::height()) - forButtons.y};
    const int scroll = forButtons.x >= 0 ? scrollUnder(underHit, m_pointer) : -1;
    if (scroll >= 0) m_overInterface = true;
    if (forButtons.wheel != 0 && scroll >= 0)
        if (engine::ScrollRect* view = m_scrolls[static_cast<size_t>(scroll)].view.get()) view->wheel(forButtons.wheel);
    // A press can arm a button and the scroll view around it at once, since nobody can tell yet
    // whether it will be a click or a drag. The view is remembered only if it accepts the press.
    if (forButtons.down && !m_wasDown) {
        m_pressed = engine::Ref<engine::Button>(under);
        m_dragged = nullptr;
        if (scroll >= 0)
            if (engine::ScrollRect* view = m_scrolls[static_cast<size_t>(scroll)].view.get(); view && view->pointerDown(at))
                m_dragged = engine::Ref<engine::ScrollRect>(view);
    } else if (forButtons.down && m_wasDown) {
        // A press that turns into a drag of its scroll view is no longer a click.
        if (engine::ScrollRect* view = m_dragged.get(); view && view->pointerDrag(at)) m_pressed = nullptr;
    }
    // The release is judged after the drag branch, so a press already turned into a drag has no
    // button left to click. Both references are cleared whatever the outcome, ready for the next
    // press.
    if (!forButtons.down && m_wasDown) {
        engine::Button* pressed = m_pressed.get();
        m_pressed = nullptr;
        bool dragged = false;
        if (engine::ScrollRect* view = m_dragged.get()) dragged = view->pointerUp();
        m_dragged = nullptr;
        // Sliding off a button and back before letting go still clicks, while releasing over
        // another button clicks neither. A click that the button refuses is not counted.
        if (!dragged && pressed && pressed == under && pressed->click()) ++m_clicks;
    }
    m_wasDown = forButtons.down;
    // Kept apart from m_wasDown because drawAds looks for edges in the raw pointer, even while the
    // buttons are handed a default one. It must change after drawAds has compared against it.
    m_rawWasDown = pointer.down;

    // Comes last so that the toast lies on top and the lists of buttons and texts it must avoid
    // are complete.
    std::string toast = toasts.current(now);
    if (!toast.empty()) drawToast(toast);
}

// Walks the tree under the root until the first RectTransform and remembers the answer by the
// root's sequence number. Inactive objects are searched too, so switching one on later does not
// make a remembered answer wrong.
bool UiRenderer::holdsInterface(engine::GameObject& root) {
    // One lookup does both jobs: a known root returns its stored answer, a new one is entered as
    // false and then searched.
    auto [it, added] = m_interfaceRoots.try_emplace(root.transform().sequence(), false);
    if (!added) return it->second;
    std::vector<const engine::Transform*> stack{&root.transform()};
    while (!stack.empty() && !it->second) {
        const engine::Transform* t = stack.back();
        stack.pop_back();
        it->second = dynamic_cast<const engine::RectTransform*>(t) != nullptr;
        stack.insert(stack.end(), t->children().begin(), t->children().end());
    }
    return it->second;
}

// Measures the wrapped words, looks for a free place from the bottom upward, then paints the pill
// there. It relies on m_hits, m_texts and m_floor as the finished picture left them.
void UiRenderer::drawToast(const std::string& toast) {
    // A phone's toast: a dark pill near the bottom, moved up past any control it would cover.
    const float unit = std::max(m_scale.y * m_canvasScale, 0.5f);
    const float size = 22 * unit, pad = 14 * unit;
    const float width = static_cast<float>(engine::Screen::width()) * m_scale.x;
    const float wrap = width * 0.8f;
    ImVec2 text = m_font->CalcTextSizeA(size, wrap, wrap, toast.c_str());
    const float w = text.x + 2 * pad, h = text.y + 2 * pad;
    // Rectangles that merely touch at an edge do not meet, since their intersection has no width
    // or height.
    auto meets = [](engine::Rect a, engine::Rect b) {
        const engine::Rect i = engine::intersect(a, b);
        return i.width > 0 && i.height > 0;
    };
    // Never over a control the player can press; and, where there is room, not over the top page's words.
    auto covers = [&](engine::Rect t, bool texts) {
        // Buttons beneath the topmost page cannot be pressed now, so the toast may lie over them.
        for (const Hit& hit : m_hits)
            if (hit.order >= m_floor && meets(t, hit.rect)) return true;
        if (texts)
            for (const DrawnText& d : m_texts)
                if (d.order >= m_floor && meets(t, d.drawn)) return true;
        return false;
    };
    // The pill's lower edge rests at 88% of the height: with 1000 pixels and a pill 60 high, its
    // top is at 820. It stays there if no candidate is clear.
    engine::Rect at{(width - w) / 2, m_height * 0.88f - h, w, h};
    // From the usual place upward: the first spot clear of everything, else the first clear of every control.
    std::vector<float> tops;
    // Tops step up by half the pill's height, as 820, 790, 760. The padding keeps h above zero
    // because unit is at least 0.5; with a zero step the loop would not end.
    for (float y = m_height * 0.88f - h; y >= 0; y -= h * 0.5f) tops.push_back(y);
    bool placed = false;
    // The first round avoids words and buttons, the second buttons alone, so a crowded page gives
    // up its words before its controls.
    for (bool texts : {true, false}) {
        for (float top : tops) {
            engine::Rect candidate{(width - w) / 2, top, w, h};
            if (!covers(candidate, texts)) {
                at = candidate;
                placed = true;
                break;
            }
        }
        if (placed) break;
    }
    m_toastRect = at;
    m_list->AddRectFilled(ImVec2(at.x, at.y), ImVec2(at.x + w, at.y + h), IM_COL32(40, 40, 40, 235), h / 2);
    m_list->AddText(m_font, size, ImVec2(at.x + pad, at.y + pad), IM_COL32(255, 255, 255, 255), toast.c_str(), nullptr,
                    wrap);
}

// Paints an object, then its children over it, and hands down the alpha multiplied so far. Order
// numbers are given in that same sequence, so a higher number means painted later, and the pointer
// code depends on this.
void UiRenderer::visit(engine::GameObject& object, float alpha) {
    // Called from the roots down through active objects only, so active-self is active-in-hierarchy.
    if (!object.activeSelf()) return;
    // When the page holders are known, a search of that short list spares most objects the
    // component lookup.
    const bool mayHoldPage = !m_pageHoldersKnown || std::find(m_pageHolders.begin(), m_pageHolders.end(), &object) !=
                                                         m_pageHolders.end();
    // The page being drawn is let through here. Otherwise drawPages would get it back in its list
    // each time, without end.
    if (&object != m_drawingPage && mayHoldPage && liveComponent<engine::ModalPage>(object)) {
        // Drawn over everything else once the tree is done.
        m_pages.push_back({&object, alpha, m_canvasScale});
        // Leaves before the children, so nothing of a page is painted or recorded in its place in
        // the tree.
        return;
    }
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&object.transform())) {
        // Groups multiply: one of 0.5 inside another of 0.5 leaves 0.25 for what is within.
        if (auto* group = liveComponent<engine::CanvasGroup>(object)) alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
        // A fully faded subtree draws nothing and takes no clicks.
        if (alpha <= 0) return;
        engine::Rect r = toTarget(rect->screenRect());
        // A scroll view clips its whole subtree, itself included, to its viewport.
        auto* view = liveComponent<engine::ScrollRect>(object);
        // Kept so that the siblings after a scroll view get back the clip and the view that
        // surround it.
        const engine::Rect outerClip = m_clip;
        const int outerScroll = m_scroll;
        if (view) {
            m_clip = engine::intersect(toTarget(view->viewportScreenRect()), m_clip);
            // The view is entered with m_order before it is raised below, which is the number the
            // object itself will get. outerScroll is read before m_scroll moves on to the new
            // view.
            m_scrolls.push_back({m_clip, engine::Ref<engine::ScrollRect>(view), m_order, outerScroll});
            m_scroll = static_cast<int>(m_scrolls.size()) - 1;
            // ImGui's own clip stack cuts the pixels while m_clip cuts the buttons and covers.
            // Every push here is matched by the pop after the children.
            m_list->PushClipRect(ImVec2(m_clip.x, m_clip.y), ImVec2(m_clip.x + m_clip.width, m_clip.y + m_clip.height),
                                 true);
        }
        // What a scroll view keeps out of sight costs nothing to draw (the level list's many strips).
        const engine::Rect seen = engine::intersect(r, m_clip);
        // An unseen object skips its painting but still takes an order number and has its children
        // visited, as a child may lie in view where its parent does not.
        if (alpha > 0 && seen.width > 0 && seen.height > 0) {
            drawImage(object, r, alpha);
            drawText(object, r, alpha);
            if (auto* stick = liveComponent<kits::shooter::VirtualJoystick>(object)) {
                // The knob sits where the stick is pushed (its value is up-positive, the picture's y runs down).
                ImVec2 centre(r.x + r.width / 2, r.y + r.height / 2);
                float reach = std::min(r.width, r.height) / 2;
                engine::Vector2 v = stick->value();
                // In a square of 200 the reach is 100, so a stick pushed fully up, value (0, 1),
                // puts the knob 60 above the centre.
                ImVec2 knob(centre.x + v.x * reach * 0.6f, centre.y - v.y * reach * 0.6f);
                m_list->AddCircle(centre, reach * 0.95f, colourOf({1, 1, 1, 0.5f}, alpha), 48, 2 * m_scale.y);
                m_list->AddCircleFilled(knob, reach * 0.4f, colourOf({1, 1, 1, stick->held() ? 0.75f : 0.45f}, alpha), 32);
            }
        }
        // Raised only after the painting, so the text drawText has just recorded bears the same
        // number as its object.
        const int order = m_order++;
        // An image this faint does not block the pointer: alpha 0.1 under a group of 0.4 makes
        // 0.04, and presses pass through it.
        if (auto* image = liveComponent<engine::Image>(object);
            image && image->color.a * alpha > 0.05f && r.width > 0 && r.height > 0) {
            m_covers.emplace_back(engine::intersect(r, m_clip), order);
            // Images inside a scroll view, its own included, are left out of m_panels. Otherwise a
            // view's own strips would hide it from scrollUnder.
            if (m_scroll < 0) m_panels.emplace_back(engine::intersect(r, m_clip), order);
        }
        std::size_t hitIndex = m_hits.size();
        if (auto* button = liveComponent<engine::Button>(object); button && button->interactable && alpha > 0) {
            // Only the visible part can be pressed: a strip 80 high with 30 inside the viewport
            // gets a hit rectangle 30 high.
            engine::Rect hit = engine::intersect(r, m_clip);
            if (hit.width > 0 && hit.height > 0)
                m_hits.push_back({hit, engine::Ref<engine::Button>(button), order, m_scroll, order});
        }
        for (engine::Transform* child : object.transform().children()) visit(child->gameObject(), alpha);
        // What the button's own children draw is part of the button, not over it.
        if (hitIndex < m_hits.size()) m_hits[hitIndex].subtreeEnd = m_order - 1;
        if (view) {
            m_list->PopClipRect();
            m_clip = outerClip;
            m_scroll = outerScroll;
        }
        return;
    }
    // An object without a RectTransform paints nothing and takes no order number, but interface
    // may hang beneath it, so the walk goes on with the same alpha.
    for (engine::Transform* child : object.transform().children()) visit(child->gameObject(), alpha);
}

// Paints the pages that visit set aside, the topmost last. The floor left by the last one is what
// buttonAt, scrollUnder and the toast then use.
void UiRenderer::drawPages() {
    auto rankOf = [](const Page& p) {
        auto* page = p.object->getComponent<engine::ModalPage>();
        // Rank decides first and the time of raising breaks ties: rank 2 raised at 3 lies over
        // rank 1 raised at 9.
        return std::pair(page->rank, page->raisedAt());
    };
    std::stable_sort(m_pages.begin(), m_pages.end(),
                     [&](const Page& a, const Page& b) { return rankOf(a) < rankOf(b); });
    const engine::Rect whole{0, 0, static_cast<float>(engine::Screen::width()) * m_scale.x, m_height};
    // A page found inside a page is appended and drawn after it.
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        // Copied, not referenced: visit can append a nested page to m_pages, and the growing
        // vector may move its elements.
        const Page page = m_pages[i];
        auto* modal = page.object->getComponent<engine::ModalPage>();
        if (modal->backdrop.a > 0)
            m_list->AddRectFilled(ImVec2(whole.x, whole.y), ImVec2(whole.width, whole.height),
                                  colourOf(modal->backdrop, page.alpha));
        // Numbers run on across pages, so if 120 were given out before, the floor becomes 120 and
        // all that was recorded earlier falls below it.
        m_floor = m_order;
        // The walk over other roots has changed the scale since this page was found, so its own is
        // put back. The clip is the whole screen, so a page held within a scroll view is not cut
        // by it.
        m_canvasScale = page.canvasScale;
        m_clip = whole;
        m_scroll = -1;
        m_drawingPage = page.object;
        visit(*page.object, page.alpha);
        m_drawingPage = nullptr;
    }
}

// Flips and scales in one step: with scale 2 and a target 200 high, a rectangle at y 10 and 20
// high lands at 200 - 30 * 2 = 140, 40 high.
engine::Rect UiRenderer::toTarget(engine::Rect s) const {
    // Screen rectangles grow up from the bottom-left; ImGui draws down from the top-left.
    return {s.x * m_scale.x, m_height - (s.y + s.height) * m_scale.y, s.width * m_scale.x, s.height * m_scale.y};
}

// Searches from the last painted button back and stops at the floor, which works because m_hits is
// filled in rising order. The first button that holds the point decides: if it is covered or gone,
// nothing beneath it is tried. The result points into m_hits and is good until the next build
// clears it.
const UiRenderer::Hit* UiRenderer::buttonAt(engine::Vector2 at) const {
    for (auto it = m_hits.rbegin(); it != m_hits.rend() && it->order >= m_floor; ++it)
        if (inside(it->rect, at)) {
            // For a button whose subtree ends at 8, an image numbered 7 is part of its face and
            // lets the press through, while one numbered 9 lies over it and blocks it.
            for (const auto& [rect, order] : m_covers)
                if (order > it->subtreeEnd && inside(rect, at)) return nullptr;
            return it->button.get() ? &*it : nullptr;
        }
    return nullptr;
}

// Gives an index into m_scrolls, or -1. The highest panel under the point is found first, since a
// view beneath a panel must not scroll through it.
int UiRenderer::scrollUnder(const Hit* button, engine::Vector2 at) const {
    int cover = -1;
    for (const auto& [rect, order] : m_panels)
        if (inside(rect, at)) cover = std::max(cover, order);
    // A button inside a view answers for that view, so a drag begun on a strip of a list scrolls
    // the list.
    if (button && button->scroll >= 0) return button->order > cover ? button->scroll : -1;
    for (int i = static_cast<int>(m_scrolls.size()) - 1; i >= 0; --i) {
        const ScrollHit& s = m_scrolls[static_cast<size_t>(i)];
        if (s.order < m_floor) break;  // beneath the topmost page
        // A button outside any view hides the views painted before it, just as a panel does.
        if (inside(s.rect, at) && s.order > cover && (!button || s.order > button->order)) return i;
    }
    return -1;
}

// Answers from the records of the last build, so a press is judged by the picture the player was
// looking at. Banner rectangles are compared in screen units, buttons and views in target pixels.
bool UiRenderer::takesPointerAt(engine::Vector2 screen) const {
    // A page that takes the screen has every press, on its buttons or not.
    if (kits::ads::AdScreen::fullScreen() || !m_pages.empty()) return true;
    for (const kits::ads::BannerDrawing& banner : kits::ads::AdScreen::banners())
        if (inside(banner.rect, screen)) return true;
    const engine::Vector2 at{screen.x * m_scale.x, screen.y * m_scale.y};
    const Hit* button = buttonAt(at);
    return button || scrollUnder(button, at) >= 0;
}

// Paints the object's icon, then its image in one of several ways: part of it when filled, a
// texture, or a plain panel. A full-screen black one with nothing beneath goes into m_veil
// instead.
void UiRenderer::drawImage(engine::GameObject& object, engine::Rect r, float alpha) {
    if (auto* icon = liveComponent<engine::Icon>(object); icon && r.width > 0 && r.height > 0) {
        engine::Color c = icon->color;
        // The icon looks to its parent for the button, so an icon on a button that takes no press
        // fades along with it.
        if (auto* button = object.transform().parent() ? object.transform().parent()->gameObject().getComponent<engine::Button>()
                                                       : nullptr;
            button && !button->interactable)
            c.a *= 0.55f;
        drawIcon(*m_list, icon->shape, r, colourOf(c, alpha), icon->angle);
    }
    auto* image = liveComponent<engine::Image>(object);
    if (!image || r.width <= 0 || r.height <= 0) return;
    engine::Color tint = image->color;
    auto* ownButton = object.getComponent<engine::Button>();
    // A button that takes no press is drawn greyed.
    if (ownButton && !ownButton->interactable) {
        // Four fifths grey and one fifth of the old colour keep a hint of the hue: pure red (1, 0,
        // 0) becomes about (0.47, 0.27, 0.27).
        const float grey = (tint.r + tint.g + tint.b) / 3;
        tint = {grey * 0.8f + tint.r * 0.2f, grey * 0.8f + tint.g * 0.2f, grey * 0.8f + tint.b * 0.2f, tint.a * 0.6f};
    }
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
        // The sprite's pixels become fractions of its texture: one at x 64 and 64 wide in a
        // texture of 256 runs from 0.25 to 0.5.
        uv0 = ImVec2(sr.x / tw, sr.y / th);
        uv1 = ImVec2((sr.x + sr.width) / tw, (sr.y + sr.height) / th);
        if (image->preserveAspect && sr.width > 0 && sr.height > 0) {
            // The smaller ratio makes both sides fit: a sprite of 50 by 50 in a box of 100 by 50
            // stays at 50 by 50, with 25 free on either side.
            float fit = std::min(r.width / sr.width, r.height / sr.height);
            float w = sr.width * fit, h = sr.height * fit;
            min = ImVec2(r.x + (r.width - w) / 2, r.y + (r.height - h) / 2);
            max = ImVec2(min.x + w, min.y + h);
        }
    }
    if (image->type == engine::Image::Type::Filled) {
        float fill = image->fillAmount();
        if (fill <= 0) return;
        // The shape picks the way of filling, after the aspect has been fitted: 200 by 100 is
        // still a bar, 190 by 100 fills round.
        if (max.x - min.x >= 2 * (max.y - min.y)) {
            // A bar fills from its left edge.
            float right = min.x + (max.x - min.x) * fill;
            // The texture is cut at the same fraction as the rectangle, so filling uncovers the
            // picture instead of stretching it.
            float u = uv0.x + (uv1.x - uv0.x) * fill;
            if (texture)
                m_list->AddImage(textureId(texture), min, ImVec2(right, max.y), uv0, ImVec2(u, uv1.y), colour);
            else
                m_list->AddRectFilled(min, ImVec2(right, max.y), colour);
        } else {
            // A round one (a spinner, a cooldown) fills clockwise from the top.
            ImVec2 centre((min.x + max.x) / 2, (min.y + max.y) / 2);
            float radius = std::min(max.x - min.x, max.y - min.y) / 2;
            // A quarter turn back from the right points straight up. With y running down, growing
            // angles turn clockwise.
            constexpr float kTop = -1.5707963f;
            m_list->PathLineTo(centre);
            // The arc gets segments by its length, 48 for a full turn and 12 for a quarter, but at
            // least 8 so that a small slice keeps a curved edge.
            m_list->PathArcTo(centre, radius, kTop, kTop + fill * 6.2831853f, std::max(8, static_cast<int>(48 * fill)));
            m_list->PathFillConvex(colour);
        }
        return;
    }
    if (texture) {
        m_list->AddImage(textureId(texture), min, max, uv0, uv1, colour);
        return;
    }
    // A plain colour is a panel: rounded and shaded, unless it spans the screen (a backdrop).
    const float screenW = static_cast<float>(engine::Screen::width()) * m_scale.x;
    // The 2% of slack lets a panel that misses the screen's size by a little still count as a
    // backdrop.
    const bool wholeScreen = r.width >= screenW * 0.98f && r.height >= m_height * 0.98f;
    const bool black = tint.r < 0.002f && tint.g < 0.002f && tint.b < 0.002f;
    if (wholeScreen && black && !ownButton && !m_drawingPage && m_list->VtxBuffer.Size == 0) {
        // Nothing drawn beneath it yet: veils over veils darken together.
        m_veil = 1 - (1 - m_veil) * (1 - std::clamp(tint.a * alpha, 0.0f, 1.0f));
        return;
    }
    const float unit = m_canvasScale * m_scale.y;
    // The cap keeps small panels from turning into pills: at unit 1 a panel 20 high gets corners
    // of 6, not 12.
    const float rounding = wholeScreen ? 0 : std::min(12 * unit, std::min(r.width, r.height) * 0.3f);
    const bool shaded = m_interfaceFinish && !wholeScreen && tint.a * alpha > 0.5f && r.width > 24 * unit && r.height > 24 * unit;
    drawPanel(*m_list, {min.x, min.y, max.x - min.x, max.y - min.y}, colour, rounding, shaded, tint.a * alpha);
    if (ownButton && tint.a * alpha > 0.05f) {
        // A light rim along the top edge gives a button its face.
        m_list->AddRect(min, max, colourOf({1, 1, 1, ownButton->interactable ? 0.16f : 0.06f}, alpha), rounding, 0,
                        std::max(1.0f, unit));
    }
}

// Fits the words into the object's box, paints them, and records where they landed so that the
// toast can keep clear of them.
void UiRenderer::drawText(engine::GameObject& object, engine::Rect r, float alpha) {
    auto* text = liveComponent<engine::Text>(object);
    if (!text || text->text.empty() || r.width <= 0 || r.height <= 0) return;
    float size = static_cast<float>(std::max(text->fontSize, 1)) * m_canvasScale * m_scale.y;
    // A button's label keeps a little room from its edges.
    engine::Rect box = r;
    if (object.getComponent<engine::Button>()) {
        // The tenth of the width protects narrow buttons: at scale 1, one 50 wide gives up 5 on
        // each side and keeps 40 for its label.
        const float inset = std::min(8 * m_canvasScale * m_scale.x, r.width * 0.1f);
        box = {r.x + inset, r.y, r.width - 2 * inset, r.height};
    }
    // The lower bound is 60% of the wanted size but not under 9 pixels: 20 gives 12, while 12
    // gives 9.
    FittedText fit = fitText(*m_font, text->text, box, size, std::max(size * 0.6f, 9.0f), text->alignment);
    float faded = alpha;
    if (auto* button = object.getComponent<engine::Button>(); button && !button->interactable) faded *= 0.55f;
    drawFittedText(*m_list, *m_font, fit, box, colourOf(text->color, faded));
    m_texts.push_back({engine::Ref<engine::GameObject>(&object), text->text, box, fit.drawn, fit.size, m_order});
}

// Paints the ads and returns true while they hold the pointer. m_adPress remembers where the press
// began: -1 for the close control, a banner's number, or 0 for neither.
bool UiRenderer::drawAds(const PointerState& pointer, double now) {
    const engine::Vector2 at{pointer.x * m_scale.x, pointer.y * m_scale.y};
    const bool pressed = pointer.down && !m_rawWasDown, released = !pointer.down && m_rawWasDown;
    // Ad rectangles already run down from the top-left, so they are scaled without the flip of the
    // member of the same name.
    auto toTarget = [&](engine::Rect r) {
        return engine::Rect{r.x * m_scale.x, r.y * m_scale.y, r.width * m_scale.x, r.height * m_scale.y};
    };
    auto centredText = [&](const std::string& text, float size, ImVec2 centre, ImU32 colour) {
        ImVec2 extent = m_font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
        m_list->AddText(m_font, size, ImVec2(centre.x - extent.x / 2, centre.y - extent.y / 2), colour, text.c_str());
    };
    bool taken = false;

    // Banners: a light card with the network's test label, as test ads look on a phone.
    int bannerUnder = 0;
    for (const kits::ads::BannerDrawing& banner : kits::ads::AdScreen::banners()) {
        engine::Rect r = toTarget(banner.rect);
        ImVec2 min(r.x, r.y), max(r.x + r.width, r.y + r.height);
        m_list->AddRectFilled(min, max, IM_COL32(236, 236, 240, 255));
        m_list->AddRect(min, max, IM_COL32(66, 133, 244, 255), 0, 0, std::max(2.0f, 2 * m_scale.y));
        m_list->AddRectFilled(ImVec2(min.x, min.y), ImVec2(min.x + 34 * m_scale.x, min.y + 20 * m_scale.y),
                              IM_COL32(251, 188, 5, 255));
        m_list->AddText(m_font, 14 * m_scale.y, ImVec2(min.x + 6 * m_scale.x, min.y + 2 * m_scale.y),
                        IM_COL32(30, 30, 30, 255), "Ad");
        float size = std::min(22.0f * m_scale.y, r.height * 0.3f);
        centredText(banner.number == 1 ? "Test ad: medium rectangle" : "Test ad: banner", size,
                    ImVec2(r.x + r.width / 2, r.y + r.height / 2 - size * 0.4f), IM_COL32(40, 40, 40, 255));
        if (!banner.placement.empty())
            centredText(banner.placement, size * 0.7f, ImVec2(r.x + r.width / 2, r.y + r.height / 2 + size * 0.6f),
                        IM_COL32(110, 110, 110, 255));
        // Where banners overlap, the one painted last wins, as it is the one seen.
        if (inside(r, at)) bannerUnder = banner.number;
    }

    if (std::optional<kits::ads::FullScreenDrawing> ad = kits::ads::AdScreen::fullScreen()) {
        engine::Rect area = toTarget(ad->area), close = toTarget(ad->closeControl);
        ImVec2 min(area.x, area.y), max(area.x + area.width, area.y + area.height);
        m_list->AddRectFilled(min, max, IM_COL32(18, 22, 34, 255));
        ImVec2 centre((min.x + max.x) / 2, (min.y + max.y) / 2);
        bool video = ad->kind != "interstitial";
        float size = 34 * m_scale.y;
        centredText(std::string("Test ad: network ") + ad->network, size, ImVec2(centre.x, centre.y - size * 1.6f),
                    IM_COL32(255, 255, 255, 255));
        centredText(ad->kind + (ad->placement.empty() ? "" : " · " + ad->placement), size * 0.6f,
                    ImVec2(centre.x, centre.y - size * 0.5f), IM_COL32(190, 196, 210, 255));
        if (video) {
            // A play mark where the video would run.
            float r = 40 * m_scale.y;
            ImVec2 c(centre.x, centre.y + r * 1.3f);
            m_list->AddCircleFilled(c, r, IM_COL32(255, 255, 255, 40), 32);
            m_list->AddTriangleFilled(ImVec2(c.x - r * 0.35f, c.y - r * 0.5f), ImVec2(c.x - r * 0.35f, c.y + r * 0.5f),
                                      ImVec2(c.x + r * 0.55f, c.y), IM_COL32(255, 255, 255, 220));
        }
        if (ad->closesAt > 0) {
            // Rounded up, so 4.2 seconds left reads 5, and held at 0 once the time has passed.
            int left = std::max(0, static_cast<int>(std::ceil(ad->closesAt - now)));
            centredText("closes in " + std::to_string(left) + " s", size * 0.5f,
                        ImVec2(centre.x, max.y - 60 * m_scale.y), IM_COL32(190, 196, 210, 255));
        }
        // The close control: a light disc with a dark cross, in its rectangle.
        ImVec2 c(close.x + close.width / 2, close.y + close.height / 2);
        float radius = std::min(close.width, close.height) / 2;
        // m_adPress still has its value from before this picture's press, so the disc darkens one
        // picture later.
        bool held = m_adPress == -1 && inside(close, at);
        m_list->AddCircleFilled(c, radius, held ? IM_COL32(190, 190, 190, 255) : IM_COL32(240, 240, 240, 255), 32);
        float arm = radius * 0.45f, thick = std::max(2.0f, radius * 0.14f);
        m_list->AddLine(ImVec2(c.x - arm, c.y - arm), ImVec2(c.x + arm, c.y + arm), IM_COL32(20, 20, 20, 255), thick);
        m_list->AddLine(ImVec2(c.x - arm, c.y + arm), ImVec2(c.x + arm, c.y - arm), IM_COL32(20, 20, 20, 255), thick);
        // A press elsewhere on the ad is stored as 0, so sliding onto the cross and letting go
        // there does not close it.
        if (pressed) m_adPress = inside(close, at) ? -1 : 0;
        if (released) {
            if (m_adPress == -1 && inside(close, at)) kits::ads::AdScreen::closeFullScreen();
            m_adPress = 0;
        }
        // Nothing under a full-screen ad hears the pointer.
        return true;
    }

    // A press beside the banners stores 0, so one that starts on the game and ends on a banner
    // does not tap it.
    if (pressed) m_adPress = bannerUnder;
    // A press begun on a banner stays with it when the finger slides off. The value is taken
    // before the release clears m_adPress, so the buttons do not hear that release either.
    taken = bannerUnder != 0 || m_adPress > 0;
    if (released) {
        if (m_adPress > 0 && m_adPress == bannerUnder) kits::ads::AdScreen::tapBanner(bannerUnder);
        m_adPress = 0;
    }
    return taken;
}

}  // namespace present
