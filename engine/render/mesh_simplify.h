#pragma once
// Coarse copies of meshes for drawing at a distance, made with meshoptimizer
// when content builds its meshes (never while drawing).

#include <memory>

#include "engine/render/mesh.h"

namespace engine {

/// Meshes below this many triangles are drawn as they are at every distance.
inline constexpr int kCoarseFromTriangles = 200;

/// A copy of `mesh` with about `ratio` of its triangles (meshopt_simplify,
/// borders and attributes kept, unused vertices dropped), named NAME
/// " (coarse)". Null when the mesh is small (under kCoarseFromTriangles) or
/// the copy would not save at least half of the triangles.
std::shared_ptr<const Mesh> simplifiedCopy(const Mesh& mesh, float ratio = 0.25f);

/// `mesh` with its coarse copy attached (Mesh::coarse()); the mesh itself when
/// no copy is worth having or it already has one.
std::shared_ptr<const Mesh> withCoarseCopy(const std::shared_ptr<const Mesh>& mesh);

}  // namespace engine
