// The page's navigation: no Recast there, so the walkable grid answers behind
// the same interface, built on the main thread.

#include "engine/nav/nav_grid.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

// build() here reads live colliders through input.physics, so it has to stay on the main thread.
const bool NavMesh::kBuildsOffThread = false;

struct NavMesh::Impl {
    NavGrid grid;
};

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;

void NavMesh::build(const Input& input) {
    m_settings = input.settings;
    m_impl.reset();
    // The grid takes its obstacles from the physics world, not from input.obstacles, so without
    // one nothing is built.
    if (input.empty || !input.physics) return;
    NavGrid::Settings grid;
    // cellSize and maxCells are not passed on.
    grid.floorY = input.settings.floorY;
    grid.agentRadius = input.settings.agentRadius;
    grid.agentHeight = input.settings.agentHeight;
    grid.stepHeight = input.settings.stepHeight;
    grid.margin = input.settings.margin;
    auto impl = std::make_unique<Impl>();
    impl->grid.build(*input.physics, grid, input.cover, input.skip);
    // A grid that did not build is dropped, leaving m_impl null.
    if (impl->grid.built()) m_impl = std::move(impl);
}

bool NavMesh::built() const { return m_impl != nullptr; }
// A grid has no polygons, so this is 0 even when built.
int NavMesh::polygons() const { return 0; }
bool NavMesh::contains(Vector3 p) const { return m_impl && m_impl->grid.contains(p); }
bool NavMesh::blocked(Vector3 p) const { return m_impl && m_impl->grid.blocked(p); }

std::vector<Vector3> NavMesh::findPath(Vector3 from, Vector3 to) const {
    // Without a grid the answer is the straight line.
    if (!m_impl) return {from, to};
    return m_impl->grid.findPath(from, to);
}

}  // namespace engine
