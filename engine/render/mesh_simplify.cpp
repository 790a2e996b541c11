/*
 * Builds the chain of coarser meshes drawn at a distance. simplifiedCopy() picks a smaller index
 * list with meshoptimizer, then packs the vertices it still uses into a new mesh. withCoarseCopy()
 * starts withCopies(), which calls itself on each copy and attaches the result from the coarsest
 * end back, since a finished Mesh can't be changed.
 */
#include "engine/render/mesh_simplify.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <meshoptimizer.h>

namespace engine {

namespace {

BoneWeight heaviestFirst(BoneWeight w) {
    std::array<int, 4> order{0, 1, 2, 3};
    // The stable sort keeps equal weights in their given order, so the result is the same on every
    // run.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return w.weights[a] > w.weights[b]; });
    BoneWeight sorted;
    for (int i = 0; i < 4; ++i) {
        sorted.bones[i] = w.bones[order[i]];
        sorted.weights[i] = w.weights[order[i]];
    }
    return sorted;
}

}  // namespace

std::shared_ptr<const Mesh> simplifiedCopy(const Mesh& mesh, float ratio, float error, int fromTriangles) {
    if (mesh.triangleCount() < fromTriangles) return nullptr;
    const auto& indices = mesh.indices();
    const auto& positions = mesh.positions();
    // Rounded down to whole triangles: 202 triangles have 606 indices, a quarter is 151.5, cut to
    // 151 and then to 150, or 50 triangles.
    std::size_t target = static_cast<std::size_t>(static_cast<float>(indices.size()) * ratio) / 3 * 3;
    std::vector<unsigned int> kept(indices.size());
    float reached = 0;
    std::size_t count = meshopt_simplify(kept.data(), indices.data(), indices.size(), &positions[0].x, positions.size(),
                                         sizeof(Vector3), target, error, 0, &reached);
    // From 600 indices, a result of 300 is accepted and 303 is not.
    if (count == 0 || count * 2 > indices.size()) {
        // Flat shapes lock their borders; a sloppier pass still halves them.
        count = meshopt_simplifySloppy(kept.data(), indices.data(), indices.size(), &positions[0].x, positions.size(),
                                       sizeof(Vector3), target, error * 2.5f, &reached);
        if (count == 0 || count * 2 > indices.size()) return nullptr;
    }
    kept.resize(count);
    // Only the vertices the kept triangles use.
    std::vector<unsigned int> remap(positions.size());
    // Gives each used vertex its new place in order of first use, and marks unused ones with ~0u.
    std::size_t vertices = meshopt_optimizeVertexFetchRemap(remap.data(), kept.data(), kept.size(), positions.size());
    Mesh::Data data;
    data.name = mesh.name() + " (coarse)";
    data.boneNames = mesh.boneNames();
    data.bindPoses = mesh.bindPoses();
    data.positions.resize(vertices);
    if (!mesh.normals().empty()) data.normals.resize(vertices);
    if (!mesh.uvs().empty()) data.uvs.resize(vertices);
    if (!mesh.boneWeights().empty()) data.boneWeights.resize(vertices);
    for (std::size_t v = 0; v < positions.size(); ++v) {
        unsigned int to = remap[v];
        if (to == ~0u) continue;
        data.positions[to] = positions[v];
        if (!data.normals.empty()) data.normals[to] = mesh.normals()[v];
        if (!data.uvs.empty()) data.uvs[to] = mesh.uvs()[v];
        // Reordering changes neither the bones nor their weights, so boneNames and bindPoses still
        // fit.
        if (!data.boneWeights.empty()) data.boneWeights[to] = heaviestFirst(mesh.boneWeights()[v]);
    }
    data.indices.reserve(kept.size());
    for (unsigned int i : kept) data.indices.push_back(remap[i]);
    return Mesh::create(std::move(data));
}

namespace {

// Each copy is drawn at a quarter or less of the size the one before it is, so it may
// stray four times as far.
std::shared_ptr<const Mesh> withCopies(const std::shared_ptr<const Mesh>& mesh, int copies, float error,
                                       int fromTriangles) {
    // A mesh that already has a coarse version, such as one its file supplied, is left as it is.
    if (!mesh || mesh->coarse() || copies == 0) return mesh;
    auto copy = simplifiedCopy(*mesh, 0.25f, error, fromTriangles);
    if (!copy) return mesh;
    Mesh::Data data = mesh->data();
    // Errors run 0.02, 0.08, 0.32. If each step reaches its target, 1000 triangles give copies of
    // 250 and about 62, and the chain ends there because 62 is under kCoarserFromTriangles.
    data.coarse = withCopies(copy, copies - 1, error * 4, kCoarserFromTriangles);
    return Mesh::create(std::move(data));
}

}  // namespace

std::shared_ptr<const Mesh> withCoarseCopy(const std::shared_ptr<const Mesh>& mesh) {
    return withCopies(mesh, kCoarseCopies, 0.02f, kCoarseFromTriangles);
}

}  // namespace engine
