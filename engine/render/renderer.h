#pragma once
// Renderers: the components that draw an object with a list of materials.
//
// A renderer is drawn while it is live: enabled, on an object active in the
// hierarchy (it is listed in the world's RenderScene then). Its materials are
// shared assets until code asks for material(): that makes the renderer's own
// copy of its first material, once, and every later call returns the same
// copy; the asset and the other renderers that share it are untouched. Giving
// the renderer another first material (setSharedMaterial) drops that copy,
// and the next material() copies the new one.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/enableable.h"
#include "engine/render/material.h"

namespace engine {

class Renderer : public Enableable {
public:
    Renderer() = default;

    /// The first material (the renderer's own copy once material() made it),
    /// nullptr when the renderer has none.
    std::shared_ptr<const Material> sharedMaterial() const;
    /// Puts `material` in place of the first material (or as the only one when
    /// there is none). The renderer's own copy of the old one, if any, is dropped.
    void setSharedMaterial(std::shared_ptr<const Material> material);
    /// Every material slot, in order.
    const std::vector<std::shared_ptr<const Material>>& sharedMaterials() const { return m_slots; }
    /// Replaces every slot; own copies are dropped.
    void setSharedMaterials(std::vector<std::shared_ptr<const Material>> materials);

    /// The renderer's own copy of its first material, made on the first call
    /// (named after the original, with " (Instance)"); the same object on every
    /// later call. A renderer without materials gets a default one.
    Material& material();
    /// Own copies of every slot, each made once as material() makes the first.
    std::vector<Material*> materials();
    /// Whether slot `index` holds the renderer's own copy.
    bool hasOwnMaterial(std::size_t index = 0) const { return index < m_own.size() && m_own[index] != nullptr; }

    std::string typeName() const override { return "Renderer"; }

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class RenderScene;
    Material& ownCopy(std::size_t index);

    std::vector<std::shared_ptr<const Material>> m_slots;
    std::vector<std::shared_ptr<Material>> m_own;  // same length as m_slots; null where shared
    std::size_t m_renderSlot = static_cast<std::size_t>(-1);
};

}  // namespace engine
