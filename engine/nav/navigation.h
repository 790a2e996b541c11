#pragma once
// Navigation: one per World (world.subsystem<Navigation>()). It keeps the
// navigation mesh (engine/nav/nav_mesh.h) of the static colliders. Content
// calls prepare() when it has built a scene: the mesh is then built on a
// worker while the menu shows and handed over through the main-thread queue,
// so a mission's first frame does not pay for it. A path asked for before the
// mesh has arrived waits for that build (the same mesh either way); without a
// prepared build, the mesh is built at the first path request. It is built
// again when static colliders join, leave or change shape (on the worker once
// prepared), or when an agent asks from another floor height. Colliders of
// characters are not obstacles: character movers and colliders on objects that
// carry an agent (or under them). Every frame, in the animation phase, the live
// agents move along their paths in creation order, stepping round each other
// through the crowd (engine/nav/nav_crowd.h).

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/subsystem.h"
#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

class NavMeshAgent;
class World;

class Navigation : public Subsystem {
public:
    explicit Navigation(World& world);
    ~Navigation() override;

    /// Corners from `from` to `to`; empty when no way exists.
    std::vector<Vector3> findPath(Vector3 from, Vector3 to);
    const NavMesh& mesh() const { return m_mesh; }
    /// How many times the mesh was built (a rebuild costs one pass over the obstacles).
    int builds() const { return m_builds; }

    /// Starts building the mesh for the floor at `floorY` over the static
    /// colliders as they are now, and again whenever they change.
    void prepare(float floorY = 0);
    /// Whether the mesh for the static colliders as they are now is in place.
    bool ready() const;

    void animate(float deltaTime) override;

    void agentJoined(NavMeshAgent& agent);
    void agentLeft(NavMeshAgent& agent);

private:
    struct Bake;
    void ensureMesh(Vector3 from, Vector3 to);
    NavMesh::Input gather(float floorY, std::vector<Vector3> cover);
    void startBake(float floorY);
    void adopt(const std::shared_ptr<Bake>& bake, bool wait);

    World& m_world;
    void meshChanged();
    bool stillFits();

    NavMesh m_mesh;
    NavCrowd m_crowd;
    std::vector<NavCrowd::Member> m_members;
    std::uint64_t m_staticVersion = 0;
    std::uint64_t m_fingerprint = 0;
    int m_builds = 0;
    bool m_watching = false;
    float m_watchFloor = 0;
    std::shared_ptr<Bake> m_bake;
    std::thread m_worker;
    std::shared_ptr<Navigation*> m_self;
    std::vector<Ref<NavMeshAgent>> m_agents;
    bool m_compact = false;
};

}  // namespace engine
