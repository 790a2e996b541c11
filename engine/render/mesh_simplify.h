#pragma once
// Coarse copies of meshes for drawing at a distance, made with meshoptimizer
// when content builds its meshes (never while drawing).

#include <memory>

#include "engine/render/mesh.h"

namespace engine {

/// Meshes below this many triangles are drawn as they are at every distance.
inline constexpr int kCoarseFromTriangles = 200;
/// A coarse copy still this detailed carries a coarser one of its own.
inline constexpr int kCoarserFromTriangles = 100;

/// A copy of `mesh` with about `ratio` of its triangles (meshopt_simplify,
/// borders and attributes kept, unused vertices dropped), named NAME
/// " (coarse)". `error` is how far the surface may move, relative to the
/// mesh's extent (2 % of a 1.8 m figure is under 4 cm). A skinned copy lists
/// each vertex's heaviest bone first (the renderer may skin a figure a few
/// pixels tall by that bone alone). Null when the mesh is
/// small (under `fromTriangles`) or the copy would not save at least half
/// of the triangles.
std::shared_ptr<const Mesh> simplifiedCopy(const Mesh& mesh, float ratio = 0.25f, float error = 0.02f,
                                           int fromTriangles = kCoarseFromTriangles);

/// How many coarse copies a mesh gets at most: one for a figure across the
/// street, one for a figure in the haze, one for a dot on the minimap.
inline constexpr int kCoarseCopies = 3;

/// `mesh` with its coarse copy attached (Mesh::coarse()), which carries its
/// own coarser copy when it still has kCoarserFromTriangles (a chain of up to
/// kCoarseCopies, each about a quarter of the one before); the mesh itself
/// when no copy is worth having or it already has one.
std::shared_ptr<const Mesh> withCoarseCopy(const std::shared_ptr<const Mesh>& mesh);

}  // namespace engine
