#pragma once
// The walkable floor as a navigation mesh: Recast voxelises the static solid
// colliders that stand in the band between a step's height and a character's
// head above the floor, shrinks the free floor by the agent radius and turns it
// into polygons; Detour finds the polygons' corridor and pulls the corners
// straight. The obstacles are gathered on the main thread into plain boxes, so
// the build itself touches no engine state and may run on a worker; the same
// boxes make the same mesh.
//
// The page has no Recast: there the same interface is the walkable grid
// (nav_mesh_web.cpp over engine/nav/nav_grid.h), built on the main thread.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Collider;
class PhysicsWorld;

class NavMesh {
public:
    /// Whether build(const Input&) may run off the main thread (not on the page).
    static const bool kBuildsOffThread;

    struct Settings {
        float floorY = 0;
        float agentRadius = 0.4f;
        float agentHeight = 1.8f;
        float stepHeight = 0.35f;
        float cellSize = 0.2f;
        /// Free space kept around the obstacles and the requested points.
        float margin = 8.0f;
        /// Longest side in cells; larger areas get larger cells.
        int maxCells = 1000;
    };
    /// An obstacle as its eight world corners (a box collider keeps its turn;
    /// other shapes are their world bounds).
    using Box = std::array<Vector3, 8>;
    struct Input {
        Settings settings;
        std::vector<Box> obstacles;
        float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
        bool empty = true;
        // The page's grid reads the colliders themselves.
        PhysicsWorld* physics = nullptr;
        std::vector<Vector3> cover;
        std::function<bool(const Collider&)> skip;
    };

    NavMesh();
    ~NavMesh();
    NavMesh(NavMesh&&) noexcept;
    NavMesh& operator=(NavMesh&&) noexcept;

    /// Main thread: the obstacles of every static solid collider for which
    /// `skip` is false, over an area covering at least the points in `cover`.
    static Input gather(PhysicsWorld& physics, const Settings& settings, const std::vector<Vector3>& cover,
                        const std::function<bool(const Collider&)>& skip);
    /// Same obstacles on the same floor, same number (whatever the area covered).
    static std::uint64_t fingerprint(const Input& input);
    /// Any thread when kBuildsOffThread: replaces the mesh with one over `input`.
    void build(const Input& input);
    void build(PhysicsWorld& physics, const Settings& settings, const std::vector<Vector3>& cover,
               const std::function<bool(const Collider&)>& skip) {
        build(gather(physics, settings, cover, skip));
    }

    bool built() const;
    /// Whether the point lies over the area the mesh was built for.
    bool contains(Vector3 point) const;
    /// Inside the area but not on the walkable floor (in or too near an obstacle).
    bool blocked(Vector3 point) const;
    const Settings& settings() const { return m_settings; }
    /// Polygons of the mesh (0 when not built), for the benchmarks and tests.
    int polygons() const;

    /// Corners from `from` to `to` (both included, at the floor's height left to
    /// the caller). A blocked end is moved to the nearest walkable spot. Empty
    /// when no way exists. Points outside the area get the straight line.
    std::vector<Vector3> findPath(Vector3 from, Vector3 to) const;

    struct Impl;
    /// For the crowd (engine/nav/navigation.cpp); null on the page.
    Impl* impl() const { return m_impl.get(); }

private:
    Settings m_settings;
    float m_minX = 0, m_minZ = 0, m_maxX = 0, m_maxZ = 0;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
