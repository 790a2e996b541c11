#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class Mesh;

/// Triangles for a MeshCollider: vertices in the object's local space and three
/// indices per triangle. Shared and immutable once given to a collider.
struct CollisionMesh {
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> indices;
};

/// A mesh shape: the convex hull of the vertices (any body may carry it), or,
/// when not convex, the triangles themselves, which only static colliders and
/// kinematic bodies can use (a dynamic body falls back to the hull with an
/// error line). A mesh with no vertices, an index count that is not a multiple
/// of 3 or an index past the vertices is an error line and the collider takes
/// no part in physics until it gets a good mesh.
class MeshCollider : public Collider {
public:
    bool convex() const { return m_convex; }
    void setConvex(bool convex);
    const std::shared_ptr<const CollisionMesh>& sharedMesh() const { return m_mesh; }
    void setSharedMesh(std::shared_ptr<const CollisionMesh> mesh);
    void setMesh(std::vector<Vector3> vertices, std::vector<std::uint32_t> indices);
    /// The positions and triangles of a render mesh (its other channels are not needed).
    void setMesh(const Mesh& mesh);
    ColliderShape shape() const override { return ColliderShape::Mesh; }
    std::string typeName() const override { return "MeshCollider"; }

private:
    std::shared_ptr<const CollisionMesh> m_mesh;
    bool m_convex = false;
};

}  // namespace engine
