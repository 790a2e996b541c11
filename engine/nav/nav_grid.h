#pragma once
// A walkable grid over the ground plane of one floor height, built from the
// static solid colliders of the physics world: a cell is blocked when a
// collider stands in the band between a step's height and a character's head
// above the floor, widened by the agent radius. Paths are A* over the cells
// (eight neighbours, no cutting corners), then pulled straight where the way is
// clear, so agents walk lines, not stairs.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Collider;
class PhysicsWorld;

class NavGrid {
public:
    struct Settings {
        float floorY = 0;
        float agentRadius = 0.4f;
        float agentHeight = 1.8f;
        float stepHeight = 0.35f;
        float cellSize = 0.5f;
        /// Free space kept around the obstacles and the requested points.
        float margin = 8.0f;
        /// Longest side in cells; larger areas get larger cells.
        int maxCells = 400;
    };

    /// Builds over every static solid collider for which `skip` is false,
    /// covering at least the points in `cover`.
    void build(PhysicsWorld& physics, const Settings& settings, const std::vector<Vector3>& cover,
               const std::function<bool(const Collider&)>& skip);

    bool built() const { return m_width > 0; }
    bool contains(Vector3 point) const;
    bool blocked(Vector3 point) const;
    const Settings& settings() const { return m_settings; }

    /// Corners from `from` to `to` (both included, at the floor's height left to
    /// the caller). A blocked end is moved to the nearest free cell. Empty when
    /// no way exists.
    std::vector<Vector3> findPath(Vector3 from, Vector3 to) const;

private:
    int cellX(float x) const;
    int cellZ(float z) const;
    int index(int x, int z) const { return z * m_width + x; }
    bool freeCell(int x, int z) const;
    Vector3 cellCentre(int x, int z) const;
    int nearestFree(int x, int z) const;
    bool clearLine(Vector3 a, Vector3 b) const;

    Settings m_settings;
    float m_minX = 0, m_minZ = 0, m_cell = 0.5f;
    int m_width = 0, m_depth = 0;
    std::vector<std::uint8_t> m_blocked;
};

}  // namespace engine
