/*
 * Keeps non-owning lists of the components to draw. A component stores its index in m_renderSlot:
 * join appends it, leave empties the slot, the queries skip empty slots, and endOfFrame closes
 * them up and renumbers the rest. Since the lists hold bare pointers, a component must leave
 * before it is destroyed.
 */
#include "engine/render/render_scene.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/sky.h"

namespace engine {

namespace {
// Slot 0 is a valid place, so the largest size_t marks an item that is in no list.
constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);
}

// A second join does nothing, so no item is listed twice.
template <class T>
void RenderScene::join(List<T>& list, T& item) {
    if (item.m_renderSlot != kNotListed) return;
    item.m_renderSlot = list.items.size();
    list.items.push_back(&item);
}

// Emptying the slot rather than erasing it keeps the other items' stored slots right.
template <class T>
void RenderScene::leave(List<T>& list, T& item) {
    if (item.m_renderSlot == kNotListed) return;
    list.items[item.m_renderSlot] = nullptr;
    item.m_renderSlot = kNotListed;
    ++list.holes;
}

template <class T>
void RenderScene::compact(List<T>& list) {
    if (list.holes == 0) return;
    std::size_t kept = 0;
    // kept never overtakes the read position, so no unread item is overwritten and the order
    // stays: slots 0, 2, 3 become 0, 1, 2.
    for (T* item : list.items)
        if (item) {
            item->m_renderSlot = kept;
            list.items[kept++] = item;
        }
    list.items.resize(kept);
    list.holes = 0;
}

template <class T>
std::vector<T*> RenderScene::live(const List<T>& list) {
    std::vector<T*> out;
    out.reserve(list.items.size() - list.holes);
    for (T* item : list.items)
        if (item) out.push_back(item);
    return out;
}

std::vector<Renderer*> RenderScene::renderers() const { return live(m_renderers); }

std::vector<Light*> RenderScene::lights() const { return live(m_lights); }

Sky* RenderScene::sky() const {
    for (Sky* s : m_skies.items)
        if (s) return s;
    return nullptr;
}

std::vector<BlobShadow*> RenderScene::blobShadows() const { return live(m_blobShadows); }

std::vector<Camera*> RenderScene::cameras() const {
    std::vector<Camera*> out = live(m_cameras);
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->sequence() < b->sequence();
    });
    return out;
}

// A new list needs its line here, or its holes pile up.
void RenderScene::endOfFrame() {
    compact(m_renderers);
    compact(m_cameras);
    compact(m_lights);
    compact(m_skies);
    compact(m_blobShadows);
}

// Used by the components' hooks.
template void RenderScene::join<Renderer>(List<Renderer>&, Renderer&);
// The template bodies are in this .cpp, so a newly listed type needs its own join and leave lines
// to link.
template void RenderScene::leave<Renderer>(List<Renderer>&, Renderer&);
template void RenderScene::join<Camera>(List<Camera>&, Camera&);
template void RenderScene::leave<Camera>(List<Camera>&, Camera&);
template void RenderScene::join<Light>(List<Light>&, Light&);
template void RenderScene::leave<Light>(List<Light>&, Light&);
template void RenderScene::join<Sky>(List<Sky>&, Sky&);
template void RenderScene::leave<Sky>(List<Sky>&, Sky&);
template void RenderScene::join<BlobShadow>(List<BlobShadow>&, BlobShadow&);
template void RenderScene::leave<BlobShadow>(List<BlobShadow>&, BlobShadow&);

}  // namespace engine
