/*
 * Checks mesh data once and then freezes it. create() is the way in: it runs validate(), which
 * throws on the first broken rule, and then hands the data to the constructor, which works out the
 * bounding box. Code that reads a Mesh can therefore use its indices and per-vertex lists without
 * checking them again.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace engine {

namespace {

std::string meshLabel(const Mesh::Data& d) { return d.name.empty() ? "mesh" : "mesh \"" + d.name + "\""; }

void validate(const Mesh::Data& d) {
    const std::size_t n = d.positions.size();
    if (n > std::numeric_limits<std::uint32_t>::max())
        throw std::invalid_argument(meshLabel(d) + " has too many vertices");
    // An empty list means the mesh lacks that attribute; otherwise the count must match exactly,
    // so 4 positions with 3 normals is refused.
    auto perVertex = [&](std::size_t count, const char* what) {
        if (count != 0 && count != n)
            throw std::invalid_argument(meshLabel(d) + " has " + std::to_string(count) + " " + what + " for " +
                                        std::to_string(n) + " vertices");
    };
    perVertex(d.normals.size(), "normals");
    perVertex(d.uvs.size(), "uvs");
    perVertex(d.boneWeights.size(), "bone weights");
    if (d.indices.size() % 3 != 0)
        throw std::invalid_argument(meshLabel(d) + " has " + std::to_string(d.indices.size()) +
                                    " indices, not a multiple of 3");
    // With no positions n is 0, so any index at all is refused.
    for (std::size_t i = 0; i < d.indices.size(); ++i)
        if (d.indices[i] >= n)
            throw std::invalid_argument(meshLabel(d) + ": index " + std::to_string(i) + " names vertex " +
                                        std::to_string(d.indices[i]) + " of " + std::to_string(n));
    for (std::size_t i = 0; i < n; ++i)
        if (!finite(d.positions[i]))
            throw std::invalid_argument(meshLabel(d) + ": vertex " + std::to_string(i) + " is not a finite point");
    for (std::size_t i = 0; i < d.boneWeights.size(); ++i)
        for (int b : d.boneWeights[i].bones)
            if (b < 0) throw std::invalid_argument(meshLabel(d) + ": vertex " + std::to_string(i) + " names bone " +
                                                   std::to_string(b));
}

}  // namespace

Mesh::Mesh(Key, Data data) : m_data(std::move(data)) {
    // front() needs at least one vertex; an empty mesh keeps the box it was default-built with.
    if (m_data.positions.empty()) return;
    // Starting from a real vertex rather than from zero keeps the origin out of the box when the
    // mesh lies away from it.
    m_min = m_max = m_data.positions.front();
    for (Vector3 p : m_data.positions) {
        m_min = {std::min(m_min.x, p.x), std::min(m_min.y, p.y), std::min(m_min.z, p.z)};
        m_max = {std::max(m_max.x, p.x), std::max(m_max.y, p.y), std::max(m_max.z, p.z)};
    }
}

std::shared_ptr<const Mesh> Mesh::create(Data data) {
    validate(data);
    return std::make_shared<const Mesh>(Key{}, std::move(data));
}

}  // namespace engine
