/*
 * Connects the interface toolkit to a world: installation creates the subsystem and sets the
 * RectTransform factory, after which the frame's hooks clear label records and report screen
 * changes.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/gui.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void installUISystem(World& world) {
    world.subsystem<UISystem>();
    world.setRectTransformFactory(&makeRectTransform);
}

void UISystem::beforeLabelPass() { GUI::clearLabelDraws(); }

void UISystem::screenChanged() {
    // Targets are gathered before any is called, so a handler may create or destroy objects
    // without disturbing the walk over the world's list.
    std::vector<Ref<Behaviour>> targets;
    for (auto& o : m_world.objects())
        if (rectChangedWithScreen(*o))
            for (const auto& c : o->components())
                if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isLive()) targets.emplace_back(b);
    std::sort(targets.begin(), targets.end(),
              [](const Ref<Behaviour>& a, const Ref<Behaviour>& b) { return a.get()->sequence() < b.get()->sequence(); });
    // A behaviour told earlier may destroy or disable a later one.
    for (auto& ref : targets)
        if (Behaviour* b = ref.get(); b && b->isLive()) b->OnRectTransformDimensionsChange();
}

}  // namespace engine
