#pragma once
// Meshes: immutable triangle lists, shared as std::shared_ptr<const Mesh>.
//
// Every mesh that exists has passed validation: normals, uvs and bone weights
// are either absent or one per vertex, indices come in threes and name
// existing vertices. Triangles (a, b, c) face the side that
// cross(b - a, c - a) points to; the builders (engine/render/primitive_meshes.h)
// and the glTF loader (engine/render/gltf_loader.h) keep every triangle
// facing outward along its normals.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// Up to four bones per vertex; weights of a vertex sum to 1 (unused ones are 0).
struct BoneWeight {
    std::array<int, 4> bones{0, 0, 0, 0};
    std::array<float, 4> weights{1, 0, 0, 0};
};

class Mesh {
public:
    /// What a mesh is made from.
    struct Data {
        std::string name;
        std::vector<Vector3> positions;
        std::vector<Vector3> normals;         // empty or one per position
        std::vector<Vector2> uvs;             // empty or one per position
        std::vector<std::uint32_t> indices;   // three per triangle
        std::vector<BoneWeight> boneWeights;  // empty or one per position
        /// Names of the bones the weights index (a rig's bone names), or empty.
        std::vector<std::string> boneNames;
        /// Per bone: the mesh's space to that bone's space in the bind pose (a
        /// glTF skin's inverse bind matrices). Empty: the renderer takes the
        /// bones' pose in the first frame it draws them as the bind pose.
        std::vector<Matrix4x4> bindPoses;
        /// A copy with far fewer triangles for drawing at a distance, or null.
        std::shared_ptr<const Mesh> coarse;
    };

    /// Validates and freezes `data`; throws std::invalid_argument saying what is wrong.
    static std::shared_ptr<const Mesh> create(Data data);

    const std::string& name() const { return m_data.name; }
    const std::vector<Vector3>& positions() const { return m_data.positions; }
    const std::vector<Vector3>& normals() const { return m_data.normals; }
    const std::vector<Vector2>& uvs() const { return m_data.uvs; }
    const std::vector<std::uint32_t>& indices() const { return m_data.indices; }
    const std::vector<BoneWeight>& boneWeights() const { return m_data.boneWeights; }
    const std::vector<std::string>& boneNames() const { return m_data.boneNames; }
    const std::vector<Matrix4x4>& bindPoses() const { return m_data.bindPoses; }
    /// The coarse copy for distance (engine/render/mesh_simplify.h), or null.
    const std::shared_ptr<const Mesh>& coarse() const { return m_data.coarse; }
    /// The whole description, to make a changed copy from.
    const Data& data() const { return m_data; }
    int vertexCount() const { return static_cast<int>(m_data.positions.size()); }
    int triangleCount() const { return static_cast<int>(m_data.indices.size() / 3); }
    /// Smallest and largest corner of the box around every vertex (zero for an empty mesh).
    Vector3 boundsMin() const { return m_min; }
    Vector3 boundsMax() const { return m_max; }

    /// Only create() can make the key, so every Mesh is a validated one.
    class Key {
        friend class Mesh;
        Key() = default;
    };
    Mesh(Key, Data data);

private:
    Data m_data;
    Vector3 m_min, m_max;
};

}  // namespace engine
