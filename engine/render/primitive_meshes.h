#pragma once
// The built-in shapes the game's characters and props are made of. Y is up;
// every shape is centred on the origin. Normals are unit length and point
// outward; triangles face the way their normals point; there are no
// zero-area triangles. Sizes that are not finite and above 0, or segment
// counts outside 3..256, throw std::invalid_argument.

#include <memory>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace engine::primitives {

/// 24 vertices (four per face, so each face has its own flat normal), 12 triangles.
std::shared_ptr<const Mesh> box(Vector3 size = {1, 1, 1});
/// (segments + 1) × (rings + 1) vertices; normals are position / radius.
std::shared_ptr<const Mesh> sphere(float radius = 0.5f, int segments = 24, int rings = 16);
/// Along y: two hemispheres of `radius` joined by a cylinder, `height` from tip
/// to tip (at least 2 × radius; less is taken as 2 × radius).
/// (segments + 1) × 2 × (capRings + 1) vertices.
std::shared_ptr<const Mesh> capsule(float radius = 0.5f, float height = 2, int segments = 24, int capRings = 8);
/// Along y with flat caps: (segments + 1) × 2 side vertices plus (segments + 2) per cap.
/// From 12 segments on it carries a coarse copy (Mesh::coarse()) of a third of them, at least 6.
std::shared_ptr<const Mesh> cylinder(float radius = 0.5f, float height = 2, int segments = 24);
/// In the xz plane facing +y: (segments + 1)² vertices, 2 × segments² triangles.
std::shared_ptr<const Mesh> plane(float width = 10, float depth = 10, int segments = 10);

}  // namespace engine::primitives
