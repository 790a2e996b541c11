/*
 * Keeps two lists in step: the material each slot draws with and, beside it, the renderer's
 * private copy where one was made. The setters put shared assets in and clear the matching copies,
 * while ownCopy switches a slot to a copy on first request. The enable and disable hooks list the
 * renderer in its world's RenderScene and take it off again.
 */
#include "engine/render/renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/render_scene.h"

namespace engine {

std::shared_ptr<const Material> Renderer::sharedMaterial() const { return m_slots.empty() ? nullptr : m_slots.front(); }

void Renderer::setSharedMaterial(std::shared_ptr<const Material> material) {
    if (m_slots.empty()) {
        m_slots.push_back(std::move(material));
        m_own.push_back(nullptr);
        return;
    }
    m_slots.front() = std::move(material);
    m_own.front() = nullptr;
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<const Material>> materials) {
    m_slots = std::move(materials);
    m_own.assign(m_slots.size(), nullptr);
}

Material& Renderer::ownCopy(std::size_t index) {
    // A repeat call must stop here: copying again could free the material earlier callers still
    // refer to.
    if (m_own[index]) return *m_own[index];
    auto copy = m_slots[index] ? std::make_shared<Material>(*m_slots[index]) : std::make_shared<Material>();
    copy->setName(copy->name() + " (Instance)");
    m_own[index] = copy;
    // The slot shares the copy with m_own, so sharedMaterial() shows edits made through
    // material().
    m_slots[index] = std::move(copy);
    return *m_own[index];
}

Material& Renderer::material() {
    if (m_slots.empty()) {
        m_slots.push_back(nullptr);
        m_own.push_back(nullptr);
    }
    return ownCopy(0);
}

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    out.reserve(m_slots.size());
    for (std::size_t i = 0; i < m_slots.size(); ++i) out.push_back(&ownCopy(i));
    return out;
}

void Renderer::onEnabled() {
    if (World* world = gameObject().world()) RenderScene::join(world->subsystem<RenderScene>().m_renderers, *this);
}

void Renderer::onDisabled() {
    if (World* world = gameObject().world())
        if (auto* scene = world->findSubsystem<RenderScene>()) RenderScene::leave(scene->m_renderers, *this);
}

}  // namespace engine
