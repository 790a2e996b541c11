/*
 * Turns a floor height and a list of obstacle boxes into a Detour mesh, then answers point and
 * path questions on it. build() picks a cell size and hands the input to bake(), which runs
 * Recast's steps in order, each working on what earlier ones left, and fills a fresh Impl. That
 * Impl is stored once it is complete, so a null m_impl means there is no mesh and findPath() gives
 * the straight line. Queries first snap their points to polygons through Impl::nearest(). The
 * polygon flags set in bake() must match the filter set in build().
 */
#include "engine/nav/nav_mesh.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/nav/nav_mesh_impl.h"

namespace engine {

// True because build() here reads nothing but its Input and writes nothing but this object.
const bool NavMesh::kBuildsOffThread = true;

namespace {

constexpr unsigned char kFloorArea = RC_WALKABLE_AREA;
constexpr float kCellHeight = 0.1f;
// Serves both as the query's node pool and as the longest corridor findPath() can hold; a way that
// needs more ends short of the goal and counts as no way.
constexpr int kMaxPolys = 2048;
constexpr int kMaxCorners = 512;

// The free function is part of the type, so every early return in bake() releases what was
// allocated so far with Recast's matching call.
template <typename T, void (*Free)(T*)>
struct Freed {
    T* p;
    explicit Freed(T* value) : p(value) {}
    ~Freed() { Free(p); }
    // A copy would free the same pointer twice.
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
};

// An obstacle's outline on the ground: the convex hull of its corners seen from above.
struct Footprint {
    std::vector<std::pair<float, float>> hull;  // counter-clockwise
    float minX, maxX, minY, maxY, minZ, maxZ;
    // A negative cross product puts the point to the right of an edge, hence outside. For the unit
    // square, (2, 0.5) against the edge (1,0)-(1,1) gives -1 and fails. The small tolerance keeps
    // points lying on an edge inside.
    bool contains(float x, float z) const {
        for (std::size_t i = 0; i < hull.size(); ++i) {
            auto [ax, az] = hull[i];
            auto [bx, bz] = hull[(i + 1) % hull.size()];
            if ((bx - ax) * (z - az) - (bz - az) * (x - ax) < -1e-5f) return false;
        }
        return true;
    }
};

Footprint footprint(const NavMesh::Box& box) {
    Footprint f{{}, box[0].x, box[0].x, box[0].y, box[0].y, box[0].z, box[0].z};
    std::vector<std::pair<float, float>> points;
    for (Vector3 p : box) {
        f.minX = std::min(f.minX, p.x);
        f.maxX = std::max(f.maxX, p.x);
        f.minY = std::min(f.minY, p.y);
        f.maxY = std::max(f.maxY, p.y);
        f.minZ = std::min(f.minZ, p.z);
        f.maxZ = std::max(f.maxZ, p.z);
        points.emplace_back(p.x, p.z);
    }
    // Sorting serves both steps below: unique() drops neighbouring duplicates only, and the chain
    // needs its points in x order. An upright box has each ground corner twice, so eight points
    // become four.
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    auto cross = [](std::pair<float, float> o, std::pair<float, float> a, std::pair<float, float> b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    // Andrew's monotone chain.
    std::vector<std::pair<float, float>> hull(points.size() * 2);
    std::size_t k = 0;
    // Lower side, left to right: the last point is dropped while it does not make a strict left
    // turn, which also removes points in the middle of a straight edge.
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // Upper side, right to left, starting from the last point but one. t keeps the finished lower
    // side from being popped. With a single point the body never runs.
    for (std::size_t i = points.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // The upper side ends on the starting point again, so that repeat is cut: a square reaches k =
    // 5 and keeps 4. A lone point stays.
    hull.resize(k > 1 ? k - 1 : k);
    f.hull = std::move(hull);
    return f;
}

// Returns false so that a step can log and leave bake() in one statement. build() then stores no
// mesh, which is what makes findPath() answer with straight lines.
bool failed(const char* step) {
    Log::error(std::string("navigation mesh: ") + step + " failed; agents walk straight lines");
    return false;
}

// Recast's own steps, from the voxels to Detour's tile. False (with a line) when a step fails.
bool bake(const NavMesh::Input& input, float cell, NavMesh::Impl& out) {
    const NavMesh::Settings& s = input.settings;
    rcContext context(false);
    rcConfig config{};
    config.cs = cell;
    config.ch = kCellHeight;
    config.walkableSlopeAngle = 45;
    // Sizes become whole voxels, rounded against the agent: height and radius up, climb down. The
    // defaults give 18 and 3 voxels of 0.1, and 2 cells of 0.2. With cells of 0.3 the 0.4 radius
    // still takes 2 cells, so clearance grows to 0.6.
    config.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / kCellHeight));
    config.walkableClimb = static_cast<int>(std::floor(s.stepHeight / kCellHeight));
    config.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cell));
    config.maxEdgeLen = static_cast<int>(12 / cell);
    // Small, so a simplified edge never cuts into the clearance kept round a corner.
    config.maxSimplificationError = 0.5f;
    // Region areas count cells, not square metres: at a cell of 0.2, 400 cells are 16 square
    // metres.
    config.minRegionArea = 4;
    config.mergeRegionArea = 400;
    // Detour refuses polygons with more corners than its own constant, so Recast is held to the
    // same limit.
    config.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    config.detailSampleDist = cell * 6;
    config.detailSampleMaxError = kCellHeight;
    float floor = s.floorY;
    config.bmin[0] = input.minX;
    // The grid spans one metre below the floor to one metre above the agent's head, which puts the
    // floor about ten voxels up.
    config.bmin[1] = floor - 1;
    config.bmin[2] = input.minZ;
    config.bmax[0] = input.maxX;
    config.bmax[1] = floor + s.agentHeight + 1;
    config.bmax[2] = input.maxZ;
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);

    // The floor is one quad over the whole area.
    float verts[12] = {input.minX, floor, input.minZ, input.maxX, floor, input.minZ,
                       input.maxX, floor, input.maxZ, input.minX, floor, input.maxZ};
    int tris[6] = {0, 2, 1, 0, 3, 2};
    unsigned char areas[2] = {kFloorArea, kFloorArea};

    Freed<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!solid.p || !rcCreateHeightfield(&context, *solid.p, config.width, config.height, config.bmin, config.bmax,
                                         config.cs, config.ch))
        return failed("the voxel grid");
    if (!rcRasterizeTriangles(&context, verts, 4, tris, areas, 2, *solid.p, config.walkableClimb))
        return failed("voxelising the floor");
    // Obstacles are solid from bottom to top (triangles would leave their
    // insides hollow, and the floor inside them walkable), never walkable.
    int top = static_cast<int>(std::ceil((config.bmax[1] - config.bmin[1]) / config.ch));
    for (const NavMesh::Box& box : input.obstacles) {
        Footprint f = footprint(box);
        // The cells under the footprint's bounds, clamped to the grid because rcAddSpan indexes
        // its columns with x and z as given. An obstacle wholly outside ends up with an empty
        // range and adds nothing.
        int x0 = std::max(0, static_cast<int>(std::floor((f.minX - config.bmin[0]) / cell)));
        int x1 = std::min(config.width - 1, static_cast<int>(std::floor((f.maxX - config.bmin[0]) / cell)));
        int z0 = std::max(0, static_cast<int>(std::floor((f.minZ - config.bmin[2]) / cell)));
        int z1 = std::min(config.height - 1, static_cast<int>(std::floor((f.maxZ - config.bmin[2]) / cell)));
        // Rounded outwards and clamped to the grid's height. With the floor at 0, a box from 0 to
        // 2 metres fills voxels 10 to 30. One entirely above or below the grid collapses to low ==
        // high and is skipped.
        int low = std::clamp(static_cast<int>(std::floor((f.minY - config.bmin[1]) / config.ch)), 0, top);
        int high = std::clamp(static_cast<int>(std::ceil((f.maxY - config.bmin[1]) / config.ch)), 0, top);
        if (high <= low) continue;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                float cx = config.bmin[0] + (x + 0.5f) * cell, cz = config.bmin[2] + (z + 0.5f) * cell;
                if (!f.contains(cx, cz)) continue;
                // Where this span overlaps the floor's, Recast merges them. The floor's walkable
                // area survives the merge only if the two tops are within walkableClimb; a taller
                // block makes the column unwalkable.
                if (!rcAddSpan(&context, *solid.p, x, z, static_cast<unsigned short>(low),
                               static_cast<unsigned short>(high), RC_NULL_AREA, config.walkableClimb))
                    return failed("voxelising the obstacles");
            }
    }
    // This pass can turn a low blocked top walkable again, so it runs before the headroom pass,
    // which then clears spans with less than walkableHeight free above them.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid.p);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid.p);

    Freed<rcCompactHeightfield, rcFreeCompactHeightfield> compact(rcAllocCompactHeightfield());
    if (!compact.p || !rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid.p,
                                                 *compact.p))
        return failed("the open floor");
    // Shrinks the floor away from obstacles and from the area's border, so that later steps can
    // treat the agent as a point. It must come before the regions, which are grown from what is
    // left.
    if (!rcErodeWalkableArea(&context, config.walkableRadius, *compact.p)) return failed("keeping the radius");
    // rcBuildRegions grows its regions from these distances and needs them filled in first.
    if (!rcBuildDistanceField(&context, *compact.p)) return failed("the distance field");
    if (!rcBuildRegions(&context, *compact.p, 0, config.minRegionArea, config.mergeRegionArea))
        return failed("the regions");
    Freed<rcContourSet, rcFreeContourSet> contours(rcAllocContourSet());
    if (!contours.p || !rcBuildContours(&context, *compact.p, config.maxSimplificationError, config.maxEdgeLen,
                                        *contours.p))
        return failed("the outlines");
    Freed<rcPolyMesh, rcFreePolyMesh> mesh(rcAllocPolyMesh());
    if (!mesh.p || !rcBuildPolyMesh(&context, *contours.p, config.maxVertsPerPoly, *mesh.p))
        return failed("the polygons");
    Freed<rcPolyMeshDetail, rcFreePolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!detail.p || !rcBuildPolyMeshDetail(&context, *mesh.p, *compact.p, config.detailSampleDist,
                                            config.detailSampleMaxError, *detail.p))
        return failed("the heights");
    // Detour would refuse a tile without polygons. Returning true with no query keeps the mesh
    // built but empty: nearest() then finds nothing, blocked() is true inside the area and
    // findPath() is empty.
    if (mesh.p->npolys == 0) {
        out.polygons = 0;
        return true;  // nothing walkable: every way is blocked
    }
    // Recast leaves the flags at 0, and the filter in build() lets through polygons with bit 1
    // only.
    for (int i = 0; i < mesh.p->npolys; ++i) mesh.p->flags[i] = mesh.p->areas[i] == kFloorArea ? 1 : 0;

    dtNavMeshCreateParams params{};
    params.verts = mesh.p->verts;
    params.vertCount = mesh.p->nverts;
    params.polys = mesh.p->polys;
    params.polyAreas = mesh.p->areas;
    params.polyFlags = mesh.p->flags;
    params.polyCount = mesh.p->npolys;
    params.nvp = mesh.p->nvp;
    params.detailMeshes = detail.p->meshes;
    params.detailVerts = detail.p->verts;
    params.detailVertsCount = detail.p->nverts;
    params.detailTris = detail.p->tris;
    params.detailTriCount = detail.p->ntris;
    // These three are in metres, unlike the voxel counts in config.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.stepHeight;
    rcVcopy(params.bmin, mesh.p->bmin);
    rcVcopy(params.bmax, mesh.p->bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return failed("Detour's tile");
    out.mesh.reset(dtAllocNavMesh());
    // With DT_TILE_FREE_DATA the mesh owns the tile once init succeeds. Until then it is still
    // ours, so the failure branch frees it.
    if (!out.mesh || dtStatusFailed(out.mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        out.mesh.reset();
        return failed("Detour's mesh");
    }
    // The query keeps a raw pointer to the mesh, so it has to go first. The failure branch resets
    // in that order, and so does Impl, which declares mesh before query.
    out.query.reset(dtAllocNavMeshQuery());
    if (!out.query || dtStatusFailed(out.query->init(out.mesh.get(), kMaxPolys))) {
        out.query.reset();
        out.mesh.reset();
        return failed("Detour's query");
    }
    out.polygons = mesh.p->npolys;
    return true;
}

}  // namespace

void NavMesh::Impl::MeshFree::operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
void NavMesh::Impl::QueryFree::operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }

// Defaulted here, where Impl is a complete type, as unique_ptr needs to delete it.
NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;

void NavMesh::build(const Input& input) {
    m_settings = input.settings;
    // The old mesh goes before anything can fail, so an empty input or a failed bake leaves no
    // mesh rather than a stale one.
    m_impl.reset();
    if (input.empty) return;
    m_minX = input.minX;
    m_minZ = input.minZ;
    m_maxX = input.maxX;
    m_maxZ = input.maxZ;
    float longest = std::max(input.maxX - input.minX, input.maxZ - input.minZ);
    // Large areas get coarser cells to stay within maxCells a side: 300 metres over 1000 cells
    // gives 0.3, while 100 metres keeps the wanted 0.2.
    float cell = std::max(input.settings.cellSize, longest / static_cast<float>(input.settings.maxCells));
    auto impl = std::make_unique<Impl>();
    if (!bake(input, cell, *impl)) return;
    impl->filter.setIncludeFlags(1);
    impl->filter.setExcludeFlags(0);
    impl->cell = cell;
    m_impl = std::move(impl);
}

bool NavMesh::built() const { return m_impl != nullptr; }

int NavMesh::polygons() const { return m_impl ? m_impl->polygons : 0; }

bool NavMesh::contains(Vector3 p) const {
    return built() && p.x >= m_minX && p.x <= m_maxX && p.z >= m_minZ && p.z <= m_maxZ;
}

// Searches around the floor's height, not p.y, so an agent's own height does not matter. `on` is
// written only when a polygon is found.
dtPolyRef NavMesh::Impl::nearest(Vector3 p, float floorY, float reach, Vector3& on, bool& over) const {
    over = false;
    if (!query) return 0;
    float centre[3] = {p.x, floorY, p.z};
    // Wider and wider boxes: the nearest spot, however far, as the grid's rings did.
    for (float half = std::min(cell * 2, reach); ; half = std::min(half * 4, reach)) {
        float extents[3] = {half, 1.0f, half};
        dtPolyRef ref = 0;
        float point[3];
        // Detour also reports success when it finds nothing, leaving ref at 0, so both are
        // checked.
        bool got = dtStatusSucceed(query->findNearestPoly(centre, extents, &filter, &ref, point, &over)) && ref;
        // Detour looks only at polygons whose bounds meet the box: a spot
        // farther than the box reaches may not be the nearest one yet.
        if (got && half < reach && std::hypot(point[0] - p.x, point[2] - p.z) > half) got = false;
        if (got) {
            on = {point[0], point[1], point[2]};
            return ref;
        }
        if (half >= reach) return 0;
    }
}

bool NavMesh::blocked(Vector3 p) const {
    if (!contains(p)) return false;
    Vector3 on;
    bool over = false;
    // A reach of one cell means a single small box. A polygon that is near but not under the point
    // still counts as blocked.
    dtPolyRef ref = m_impl->nearest(p, m_settings.floorY, m_impl->cell, on, over);
    return !ref || !over;
}

std::vector<Vector3> NavMesh::findPath(Vector3 from, Vector3 to) const {
    if (!built() || !contains(from) || !contains(to)) return {from, to};
    const Impl& m = *m_impl;
    // From a point inside the area, a box this wide each way covers all of it.
    float reach = std::max(m_maxX - m_minX, m_maxZ - m_minZ);
    Vector3 begin, end;
    bool overStart = false, overEnd = false;
    dtPolyRef startRef = m.nearest(from, m_settings.floorY, reach, begin, overStart);
    dtPolyRef endRef = m.nearest(to, m_settings.floorY, reach, end, overEnd);
    if (!startRef || !endRef) return {};
    float a[3] = {begin.x, begin.y, begin.z}, b[3] = {end.x, end.y, end.z};
    std::vector<dtPolyRef> polys(kMaxPolys);
    int count = 0;
    dtStatus status = m.query->findPath(startRef, endRef, a, b, &m.filter, polys.data(), &count, kMaxPolys);
    // A partial corridor stops short of the goal's polygon: no way there.
    if (dtStatusFailed(status) || count == 0 || polys[count - 1] != endRef) return {};
    std::vector<float> corners(kMaxCorners * 3);
    int cornerCount = 0;
    if (dtStatusFailed(m.query->findStraightPath(a, b, polys.data(), count, corners.data(), nullptr, nullptr,
                                                 &cornerCount, kMaxCorners)) ||
        cornerCount == 0)
        return {};
    std::vector<Vector3> path{from};
    // Exact comparison works because Detour returns the same x and z for a point that lies over a
    // polygon.
    auto flatEqual = [](Vector3 p, Vector3 q) { return p.x == q.x && p.z == q.z; };
    if (!flatEqual(begin, from)) path.push_back(begin);
    // Corner 0 is the start, already in the path as `from` or `begin`.
    for (int i = 1; i < cornerCount; ++i) path.push_back({corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]});
    // The goal as asked when it lies on the floor, not its voxel's height.
    if (overEnd && !path.empty() && flatEqual(path.back(), end)) path.back() = {to.x, path.back().y, to.z};
    // Start and goal on the same spot give a single corner; this keeps every non-empty path at two
    // points or more.
    if (path.size() == 1) path.push_back(overEnd ? to : end);
    return path;
}

}  // namespace engine
