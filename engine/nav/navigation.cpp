#include "engine/nav/navigation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {

bool carriesAgent(const Collider& collider) {
    for (Transform* t = &collider.transform(); t; t = t->parent())
        if (t->gameObject().getComponent<NavMeshAgent>()) return true;
    return false;
}

}  // namespace

Navigation::Navigation(World& world) : m_world(world) {}

void Navigation::ensureGrid(Vector3 from, Vector3 to) {
    PhysicsWorld& physics = m_world.subsystem<PhysicsWorld>();
    bool stale = !m_grid.built() || physics.staticVersion() != m_staticVersion ||
                 std::fabs(from.y - m_grid.settings().floorY) > 0.5f || !m_grid.contains(from) || !m_grid.contains(to);
    if (!stale) return;
    NavGrid::Settings settings;
    settings.floorY = from.y;
    std::vector<Vector3> cover{from, to};
    for (const auto& ref : m_agents)
        if (NavMeshAgent* agent = ref.get()) cover.push_back(agent->transform().position());
    m_grid.build(physics, settings, cover, [](const Collider& collider) {
        return dynamic_cast<const CharacterController*>(&collider) != nullptr || carriesAgent(collider);
    });
    m_staticVersion = physics.staticVersion();
    ++m_builds;
}

std::vector<Vector3> Navigation::findPath(Vector3 from, Vector3 to) {
    ensureGrid(from, to);
    return m_grid.findPath(from, to);
}

void Navigation::animate(float deltaTime) {
    if (m_compact) {
        std::erase_if(m_agents, [](const Ref<NavMeshAgent>& ref) { return !ref || !ref->isLive(); });
        m_compact = false;
    }
    for (std::size_t i = 0; i < m_agents.size(); ++i) {
        NavMeshAgent* agent = m_agents[i].get();
        if (agent && agent->isLive()) agent->advance(deltaTime);
    }
}

void Navigation::agentJoined(NavMeshAgent& agent) {
    std::erase_if(m_agents, [&](const Ref<NavMeshAgent>& r) { return !r || (!r->isLive() && r.get() != &agent); });
    Ref<NavMeshAgent> ref(agent);
    if (std::find(m_agents.begin(), m_agents.end(), ref) != m_agents.end()) return;
    auto at = std::upper_bound(m_agents.begin(), m_agents.end(), agent.sequence(),
                               [](std::uint64_t s, const Ref<NavMeshAgent>& r) { return s < r->sequence(); });
    m_agents.insert(at, ref);
}

void Navigation::agentLeft(NavMeshAgent&) { m_compact = true; }

}  // namespace engine
