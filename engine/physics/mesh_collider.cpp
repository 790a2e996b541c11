/*
 * Checks each mesh before a collider keeps it, so that m_mesh is either null or fits the current
 * convex setting. Both setMesh overloads end in setSharedMesh, which runs the check.
 */
#include "engine/physics/mesh_collider.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/render/mesh.h"

namespace engine {

namespace {

/// An empty string when the mesh is usable, else what is wrong with it.
std::string fault(const CollisionMesh& mesh, bool convex) {
    if (mesh.vertices.empty()) return "it has no vertices";
    for (Vector3 v : mesh.vertices)
        if (!finite(v)) return "a vertex is not finite";
    // A hull needs only points: four vertices without indices pass when convex and fail otherwise.
    // Indices that are present get checked either way.
    if (convex && mesh.indices.empty()) return "";
    if (mesh.indices.empty()) return "it has no triangles";
    if (mesh.indices.size() % 3 != 0)
        return "its " + std::to_string(mesh.indices.size()) + " indices are not whole triangles";
    // With three vertices, index 2 passes and index 3 is refused.
    for (std::uint32_t index : mesh.indices)
        if (index >= mesh.vertices.size())
            return "index " + std::to_string(index) + " is past its " + std::to_string(mesh.vertices.size()) +
                   " vertices";
    return "";
}

}  // namespace

void MeshCollider::setConvex(bool convex) {
    if (convex == m_convex) return;
    // A mesh without triangles passes only as convex, so switching to non-convex drops it;
    // switching back does not restore it.
    if (m_mesh) {
        std::string problem = fault(*m_mesh, convex);
        if (!problem.empty()) {
            Log::error("MeshCollider on \"" + name() + "\": mesh unusable, " + problem);
            m_mesh.reset();
        }
    }
    m_convex = convex;
    shapeChanged();
}

void MeshCollider::setSharedMesh(std::shared_ptr<const CollisionMesh> mesh) {
    if (mesh) {
        std::string problem = fault(*mesh, m_convex);
        if (!problem.empty()) {
            Log::error("MeshCollider on \"" + name() + "\": mesh unusable, " + problem);
            mesh.reset();
        }
    }
    // A refused mesh arrives here as null and still replaces the previous one.
    m_mesh = std::move(mesh);
    shapeChanged();
}

void MeshCollider::setMesh(std::vector<Vector3> vertices, std::vector<std::uint32_t> indices) {
    setSharedMesh(std::make_shared<const CollisionMesh>(CollisionMesh{std::move(vertices), std::move(indices)}));
}

void MeshCollider::setMesh(const Mesh& mesh) { setMesh(mesh.positions(), mesh.indices()); }

}  // namespace engine
