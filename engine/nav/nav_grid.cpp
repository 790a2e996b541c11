/*
 * Turns the obstacles above one floor into a grid of free and blocked cells and finds paths over
 * it. build() must succeed before the grid answers for any point; until then contains() is false
 * and findPath() returns the straight line. A path request moves blocked ends to free cells, tries
 * the direct line, and only then searches the cells with A* and shortens the result. Cells are
 * stored row by row, so an index splits back into x by remainder and z by division with the width.
 */
#include "engine/nav/nav_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "engine/nav/nav_obstacles.h"

namespace engine {

void NavGrid::build(PhysicsWorld& physics, const Settings& settings, const std::vector<Vector3>& cover,
                    const std::function<bool(const Collider&)>& skip) {
    m_settings = settings;
    float bandLow = settings.floorY + settings.stepHeight;
    float bandHigh = settings.floorY + settings.agentHeight;
    const auto obstacles = standingObstacles(physics, settings.floorY, settings.stepHeight, settings.agentHeight, skip);
    const auto area = groundArea(cover, obstacles, settings.margin);
    // No ground to cover: a zero width makes built() false.
    if (!area) {
        m_width = m_depth = 0;
        return;
    }
    const float minX = area->minX, minZ = area->minZ, maxX = area->maxX, maxZ = area->maxZ;
    float longest = std::max(maxX - minX, maxZ - minZ);
    // A longest side of 300 with 400 cells allowed needs cells of 0.75, even when 0.5 was asked
    // for.
    m_cell = std::max(settings.cellSize, longest / static_cast<float>(settings.maxCells));
    m_minX = minX;
    m_minZ = minZ;
    // The extra column takes in points on the far edge: a span of 10 with cells of 0.5 has 20
    // cells, and the point at maxX falls in cell 20, the 21st.
    m_width = static_cast<int>(std::ceil((maxX - minX) / m_cell)) + 1;
    m_depth = static_cast<int>(std::ceil((maxZ - minZ) / m_cell)) + 1;
    m_blocked.assign(static_cast<std::size_t>(m_width) * m_depth, 0);

    // The test box is the cell widened by the agent radius on each side: a cell of 0.5 and a
    // radius of 0.4 give 0.65. A free cell therefore has room for an agent standing anywhere in
    // it.
    float half = m_cell / 2 + settings.agentRadius;
    float bandMid = (bandLow + bandHigh) / 2, bandHalf = (bandHigh - bandLow) / 2;
    for (const auto& o : obstacles) {
        // Only cells the widened bounds can reach are tested, clamped to the grid; the exact shape
        // decides below.
        int x0 = std::max(0, cellX(o.bounds.min.x - settings.agentRadius));
        int x1 = std::min(m_width - 1, cellX(o.bounds.max.x + settings.agentRadius));
        int z0 = std::max(0, cellZ(o.bounds.min.z - settings.agentRadius));
        int z1 = std::min(m_depth - 1, cellZ(o.bounds.max.z + settings.agentRadius));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                std::uint8_t& cell = m_blocked[index(x, z)];
                if (cell) continue;
                Vector3 c = cellCentre(x, z);
                if (physics.boxTouches(*o.collider, {c.x, bandMid, c.z}, {half, bandHalf, half})) cell = 1;
            }
    }
}

// Floor, not a plain cast: a point just below the minimum must give -1, which is outside, and not
// cell 0.
int NavGrid::cellX(float x) const { return static_cast<int>(std::floor((x - m_minX) / m_cell)); }
int NavGrid::cellZ(float z) const { return static_cast<int>(std::floor((z - m_minZ) / m_cell)); }

Vector3 NavGrid::cellCentre(int x, int z) const {
    return {m_minX + (x + 0.5f) * m_cell, m_settings.floorY, m_minZ + (z + 0.5f) * m_cell};
}

bool NavGrid::contains(Vector3 p) const {
    if (!built()) return false;
    int x = cellX(p.x), z = cellZ(p.z);
    return x >= 0 && z >= 0 && x < m_width && z < m_depth;
}

bool NavGrid::freeCell(int x, int z) const {
    return x >= 0 && z >= 0 && x < m_width && z < m_depth && !m_blocked[index(x, z)];
}

// A point outside the grid is not blocked, since nothing is known about it.
bool NavGrid::blocked(Vector3 p) const { return contains(p) && !freeCell(cellX(p.x), cellZ(p.z)); }

// Index of a free cell near (x, z), or -1 when the whole grid is blocked. The start must lie in
// the grid for the rings to reach every cell.
int NavGrid::nearestFree(int x, int z) const {
    if (freeCell(x, z)) return index(x, z);
    // Rings of growing radius; the first free cell by distance, ties by index.
    int limit = std::max(m_width, m_depth);
    for (int r = 1; r < limit; ++r) {
        int best = -1;
        float bestDistance = std::numeric_limits<float>::max();
        for (int dz = -r; dz <= r; ++dz)
            for (int dx = -r; dx <= r; ++dx) {
                if (std::max(std::abs(dx), std::abs(dz)) != r || !freeCell(x + dx, z + dz)) continue;
                // Squared distance is enough for comparing: within ring 2, the offset (2, 1)
                // scores 5 and beats (2, 2) with 8.
                float d = static_cast<float>(dx * dx + dz * dz);
                int i = index(x + dx, z + dz);
                if (d < bestDistance || (d == bestDistance && i < best)) {
                    bestDistance = d;
                    best = i;
                }
            }
        if (best >= 0) return best;
    }
    return -1;
}

bool NavGrid::clearLine(Vector3 a, Vector3 b) const {
    float length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z));
    // Samples lie at most a quarter of a cell apart: a length of 2 over cells of 0.5 gives 16
    // intervals. At least one interval keeps the division below valid when both points are the
    // same.
    int samples = std::max(1, static_cast<int>(std::ceil(length / (m_cell * 0.25f))));
    for (int i = 0; i <= samples; ++i) {
        float t = static_cast<float>(i) / samples;
        float x = a.x + (b.x - a.x) * t, z = a.z + (b.z - a.z) * t;
        if (!freeCell(cellX(x), cellZ(z))) return false;
    }
    return true;
}

std::vector<Vector3> NavGrid::findPath(Vector3 from, Vector3 to) const {
    // Outside the grid there is nothing to search, so the agent gets the straight line.
    if (!built() || !contains(from) || !contains(to)) return {from, to};
    int start = nearestFree(cellX(from.x), cellZ(from.z));
    int goal = nearestFree(cellX(to.x), cellZ(to.z));
    if (start < 0 || goal < 0) return {};
    // A free end keeps its exact point; a blocked one becomes the centre of the free cell found
    // for it.
    Vector3 begin = freeCell(cellX(from.x), cellZ(from.z)) ? from : cellCentre(start % m_width, start / m_width);
    Vector3 end = freeCell(cellX(to.x), cellZ(to.z)) ? to : cellCentre(goal % m_width, goal / m_width);
    if (clearLine(begin, end)) return begin == from ? std::vector<Vector3>{from, end} : std::vector<Vector3>{from, begin, end};

    std::size_t count = m_blocked.size();
    std::vector<float> cost(count, std::numeric_limits<float>::max());
    std::vector<int> came(count, -1);
    std::vector<std::uint8_t> closed(count, 0);
    struct Open {
        float f;
        float g;
        int cell;
        bool operator>(const Open& o) const {
            // Used with std::greater, this puts the lowest estimate on top; the cell index settles
            // full ties, so equal input gives equal paths.
            if (f != o.f) return f > o.f;
            if (g != o.g) return g < o.g;  // deeper first on ties: fewer expansions
            return cell > o.cell;
        }
    };
    int gx = goal % m_width, gz = goal / m_width;
    auto heuristic = [&](int x, int z) {
        float dx = static_cast<float>(std::abs(x - gx)), dz = static_cast<float>(std::abs(z - gz));
        // Cost of the shortest eight-way walk with nothing in the way: 5 across and 2 along is 7 -
        // 0.586 * 2, about 5.83. It never exceeds the real cost, so the goal's cost is final when
        // it is taken from the queue.
        return (dx + dz) + (1.41421356f - 2) * std::min(dx, dz);
    };
    std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open;
    cost[start] = 0;
    open.push({heuristic(start % m_width, start / m_width), 0, start});
    static constexpr int kSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    bool found = false;
    while (!open.empty()) {
        Open current = open.top();
        open.pop();
        // A cell is pushed again whenever a cheaper way to it turns up; the older entries are
        // dropped here.
        if (closed[current.cell]) continue;
        closed[current.cell] = 1;
        if (current.cell == goal) {
            found = true;
            break;
        }
        int x = current.cell % m_width, z = current.cell / m_width;
        for (const auto& s : kSteps) {
            int nx = x + s[0], nz = z + s[1];
            if (!freeCell(nx, nz)) continue;
            bool diagonal = s[0] != 0 && s[1] != 0;
            // A diagonal step needs both cells beside it free, or the agent would cut across a
            // blocked corner.
            if (diagonal && (!freeCell(x + s[0], z) || !freeCell(x, z + s[1]))) continue;
            int next = index(nx, nz);
            float g = current.g + (diagonal ? 1.41421356f : 1.0f);
            if (g >= cost[next]) continue;
            cost[next] = g;
            came[next] = current.cell;
            open.push({g + heuristic(nx, nz), g, next});
        }
    }
    if (!found) return {};
    std::vector<Vector3> cells;
    // The start never gets a predecessor, because no step can cost less than its 0, so the walk
    // back ends there.
    for (int c = goal; c != -1; c = came[c]) cells.push_back(cellCentre(c % m_width, c / m_width));
    std::reverse(cells.begin(), cells.end());
    // The exact ends replace the cell centres before straightening, so the sight lines run from
    // the real points.
    cells.front() = begin;
    cells.back() = end;
    // Pull the string: keep a corner only where the straight way is blocked.
    std::vector<Vector3> corners{from};
    if (!(begin == from)) corners.push_back(begin);
    std::size_t anchor = 0;
    while (anchor + 1 < cells.size()) {
        // The next cell is accepted without a test, as the search already linked the two; this
        // also moves the anchor forward on each round.
        std::size_t next = anchor + 1;
        while (next + 1 < cells.size() && clearLine(cells[anchor], cells[next + 1])) ++next;
        corners.push_back(cells[next]);
        anchor = next;
    }
    return corners;
}

}  // namespace engine
