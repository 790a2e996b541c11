#pragma once
// Navigation: one per World (world.subsystem<Navigation>()). It keeps the
// walkable grid (engine/nav/nav_grid.h), built lazily at the first path request
// and again when static colliders join, leave or change shape, or when an
// agent asks from another floor height. Colliders of characters are not
// obstacles: character movers and colliders on objects that carry an agent
// (or under them). Every frame, in the animation phase, the live agents move
// along their paths in creation order.

#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/subsystem.h"
#include "engine/nav/nav_grid.h"

namespace engine {

class NavMeshAgent;
class World;

class Navigation : public Subsystem {
public:
    explicit Navigation(World& world);

    /// Corners from `from` to `to`; empty when no way exists.
    std::vector<Vector3> findPath(Vector3 from, Vector3 to);
    const NavGrid& grid() const { return m_grid; }
    /// How many times the grid was built (a rebuild costs one pass over the obstacles).
    int builds() const { return m_builds; }

    void animate(float deltaTime) override;

    void agentJoined(NavMeshAgent& agent);
    void agentLeft(NavMeshAgent& agent);

private:
    void ensureGrid(Vector3 from, Vector3 to);

    World& m_world;
    NavGrid m_grid;
    std::uint64_t m_staticVersion = 0;
    int m_builds = 0;
    std::vector<Ref<NavMeshAgent>> m_agents;
    bool m_compact = false;
};

}  // namespace engine
