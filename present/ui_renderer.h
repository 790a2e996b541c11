#pragma once
// Draws the engine's interface toolkit with Dear ImGui's draw lists: every
// active object with a RectTransform, depth first from the roots in creation
// order (later siblings over earlier ones), its Image (sprite or colour,
// filled images by their fill amount; plain ones as panels with rounded
// corners and a shade, an Icon's vector shape) and its Text in Inter (centred
// or aligned as it says, fitted into its rectangle: wrapped or made smaller,
// never overflowing), each faded by the CanvasGroups above it; a button that
// is held darkens, one that is not interactable is drawn greyed. Then the
// label pass's records and the current toast, placed clear of every control. Buttons click as a pointer would: pressed and released over the same
// topmost interactable button calls Button::click once. An image drawn over a
// button (a popup's panel, a dialog's shade) takes the pointer from it.
//
// The simulated ad networks' views (kits/ads/ad_screen.h) go over the
// interface: banners at their edge in their size, and the full-screen ad on
// top of everything but the toast, with its close control in the top-right
// corner. While a full-screen ad is up it has the pointer to itself (only its
// close control answers); a banner takes the presses that land on it (a
// press and release over it is a tap).
//
// A ScrollRect clips its subtree to its viewport, in the picture and for the
// pointer: a button scrolled out of sight cannot be pressed. The wheel goes to
// the topmost scroll view under the pointer (unless a panel drawn over it is
// there: a popup's image keeps the list behind it still); a press inside one that travels
// past the view's threshold becomes a drag of the view and clicks nothing.
//
// A ModalPage (engine/ui/modal_page.h) is lifted out of the tree order: the
// pages that are up are drawn after the rest of the interface and the label
// pass, in their stacking order, each after its backdrop over the whole
// screen. Only the topmost page hears the pointer; while any page is up the
// pointer is over the interface wherever it is (no shot, no look, no stick).
//
// Layout is in screen units (engine/device/screen.h); the target may have more
// pixels than that (a window on a high-density display).

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class World;
class GameObject;
class Button;
class ScrollRect;
}  // namespace engine

struct ImDrawList;
struct ImFont;

namespace present {

class GpuAssets;
class Toasts;

/// A text as drawn: the rectangle it was given and the box its glyphs cover
/// (target pixels, origin top-left), at the pixel size it was drawn at.
struct DrawnText {
    engine::Ref<engine::GameObject> object;
    std::string text;
    engine::Rect box;
    engine::Rect drawn;
    float size = 0;
    int order = 0;  ///< the visit order it was drawn at (higher over lower)
};

/// The pointer in screen units, origin top-left.
struct PointerState {
    float x = -1, y = -1;
    bool down = false;   ///< the primary button, or a touch
    bool right = false;  ///< the secondary button (the window's mouse look)
    float wheel = 0;     ///< wheel steps since the last build, up positive
};

class UiRenderer {
public:
    explicit UiRenderer(GpuAssets& assets) : m_assets(assets) {}

    /// Puts the interface of `world` into `list` and handles the pointer.
    /// `scale` turns screen units into target pixels; `now` is unscaled game time.
    void build(engine::World& world, ImDrawList& list, ImFont* font, engine::Vector2 scale,
               const PointerState& pointer, Toasts& toasts, double now);
    /// How many buttons clicked since creation (tests).
    int clicks() const { return m_clicks; }
    /// Whether the pointer, as of the last build, is over something that takes
    /// it (an interactable button, an ad view): a press there is not a shot.
    bool pointerOverInterface() const { return m_overInterface; }
    /// Whether a press at `screen` (screen units, origin top-left) would go to the
    /// interface, as of the last build: a button, a scroll view or an ad view there,
    /// or anywhere while a page takes the screen.
    bool takesPointerAt(engine::Vector2 screen) const;
    /// The buttons the pointer could press as of the last build (the topmost page's, or all with no
    /// page up), with what shows of them (target pixels, origin top-left).
    std::vector<std::pair<engine::Ref<engine::Button>, engine::Rect>> reachableButtons() const {
        std::vector<std::pair<engine::Ref<engine::Button>, engine::Rect>> out;
        for (const Hit& h : m_hits)
            if (h.order >= m_floor) out.emplace_back(h.button, h.rect);
        return out;
    }
    /// Every interface text of the last build, in drawing order.
    const std::vector<DrawnText>& texts() const { return m_texts; }
    /// Where the last build put the toast (target pixels, origin top-left); zero size when none shows.
    engine::Rect toastRect() const { return m_toastRect; }
    /// The opacity of the black veil the last build found over the whole screen
    /// beneath everything else of the interface (the mission's fade image), 0 when
    /// none: it is left out of the draw list for the scene renderer to fold into
    /// its light (SceneRenderer::draw), which looks the same and spares a software
    /// rasteriser blending every pixel once more.
    float veil() const { return m_veil; }

private:
    struct Hit {
        engine::Rect rect;  // target pixels, origin top-left, clipped by the scroll views above
        engine::Ref<engine::Button> button;
        int order = 0;   // visit order: higher is drawn later, over lower
        int scroll = -1;  // the innermost scroll view around it (index into m_scrolls), -1 none
        int subtreeEnd = 0;  // the last visit order of its subtree: images after that are drawn over it
    };
    struct ScrollHit {
        engine::Rect rect;  // the visible viewport, as Hit::rect
        engine::Ref<engine::ScrollRect> view;
        int order = 0;
        int parent = -1;  // the scroll view around this one
    };
    /// The scroll view a press at `at` belongs to, -1 none: the innermost one
    /// around the button under it, else the topmost under it drawn over that button;
    /// none when an image outside every scroll view (a popup's panel) covers it there.
    int scrollUnder(const Hit* button, engine::Vector2 at) const;
    /// The topmost interactable button at `at` (target pixels) that nothing drawn later covers.
    const Hit* buttonAt(engine::Vector2 at) const;
    /// Screen units from the bottom-left to target pixels from the top-left.
    engine::Rect toTarget(engine::Rect screen) const;
    void visit(engine::GameObject& object, float alpha);
    /// Draws the pages set aside by visit(), bottom first.
    void drawPages();
    void drawImage(engine::GameObject& object, engine::Rect r, float alpha);
    void drawText(engine::GameObject& object, engine::Rect r, float alpha);
    void drawToast(const std::string& toast);
    /// Draws the ad views; true when they take the pointer this frame.
    bool drawAds(const PointerState& pointer, double now);

    GpuAssets& m_assets;
    ImDrawList* m_list = nullptr;
    ImFont* m_font = nullptr;
    engine::Vector2 m_scale{1, 1};
    float m_height = 0;  // target height in pixels
    float m_veil = 0;
    bool m_interfaceFinish = true;  // the quality level in force shades panels and smooths edges
    float m_canvasScale = 1;  // the current tree's CanvasScaler factor
    struct Page {
        engine::GameObject* object = nullptr;
        float alpha = 1;
        float canvasScale = 1;
    };
    std::vector<Page> m_pages;       // pages set aside while visiting
    engine::GameObject* m_drawingPage = nullptr;
    // The objects holding the current world's live pages: the walk over every object of a
    // crowded city asks each one by address instead of searching its components for a page.
    std::vector<const engine::GameObject*> m_pageHolders;
    bool m_pageHoldersKnown = false;
    /// Whether a root's tree holds an interface object, by the root transform's sequence:
    /// the city's props, cars and rigs, most of a crowded world's objects, are then not
    /// walked every frame. Forgotten when the world makes an interface transform or any
    /// object changes parent, the only ways a tree can gain one.
    bool holdsInterface(engine::GameObject& root);
    std::unordered_map<std::uint64_t, bool> m_interfaceRoots;
    const engine::World* m_interfaceRootsWorld = nullptr;
    std::uint64_t m_interfaceRootsRects = 0, m_interfaceRootsParents = 0;
    int m_floor = 0;  // the visit order the topmost page starts at: nothing before it hears the pointer
    std::vector<DrawnText> m_texts;
    engine::Rect m_toastRect{};
    std::vector<Hit> m_hits;
    std::vector<ScrollHit> m_scrolls;
    std::vector<std::pair<engine::Rect, int>> m_panels;  // images outside scroll views, with their order
    std::vector<std::pair<engine::Rect, int>> m_covers;  // every image that shows, with its order
    engine::Rect m_clip{};     // the current clip, target pixels, origin top-left
    int m_scroll = -1;         // the scroll view being visited
    int m_order = 0;
    engine::Ref<engine::ScrollRect> m_dragged;  // the scroll view the held press began in
    engine::Ref<engine::Button> m_pressed;
    bool m_wasDown = false, m_rawWasDown = false;
    engine::Vector2 m_pointer{-1, -1};
    int m_clicks = 0;
    bool m_overInterface = false;
    // A press that began on an ad view: 0 none, -1 the close control, else the banner's number.
    int m_adPress = 0;
};

}  // namespace present
