#pragma once
// GPU copies of the engine's shared assets. A mesh or texture asset is
// uploaded the first time something draws it and then reused by every
// renderer that shares it; the copy is dropped once the asset itself is gone
// (checked by sweep(), and again when an address is reused by a new asset).

#include <cstddef>
#include <memory>
#include <unordered_map>

#include "engine/render/mesh.h"
#include "engine/render/texture2d.h"

namespace present {

struct GpuMesh {
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    unsigned skinBuffer = 0;  ///< bone indices at location 9, weights at 10 (rigs only)
    int indexCount = 0;
};

class GpuAssets {
public:
    GpuAssets() = default;
    ~GpuAssets();
    GpuAssets(const GpuAssets&) = delete;
    GpuAssets& operator=(const GpuAssets&) = delete;

    /// The mesh's vertex array: position at location 0, normal 1, uv 2 (a mesh
    /// without normals faces up, without uvs reads uv 0), for a rig its bone
    /// indices 9 and weights 10; indices bound.
    const GpuMesh& mesh(const std::shared_ptr<const engine::Mesh>& mesh);
    /// The texture's GL name, linear filtering, repeat wrapping.
    unsigned texture(const std::shared_ptr<const engine::Texture2D>& texture);
    /// A 1 × 1 white texture for what has none.
    unsigned white();
    /// Drops the copies whose assets no longer exist.
    void sweep();

    /// How many uploads happened so far (each shared asset counts once while it lives).
    std::size_t meshUploads() const { return m_meshUploads; }
    std::size_t textureUploads() const { return m_textureUploads; }
    std::size_t meshesHeld() const { return m_meshes.size(); }

private:
    struct MeshEntry {
        std::weak_ptr<const engine::Mesh> asset;
        GpuMesh gpu;
    };
    struct TextureEntry {
        std::weak_ptr<const engine::Texture2D> asset;
        unsigned name = 0;
    };
    static void release(GpuMesh& mesh);

    std::unordered_map<const engine::Mesh*, MeshEntry> m_meshes;
    std::unordered_map<const engine::Texture2D*, TextureEntry> m_textures;
    unsigned m_white = 0;
    std::size_t m_meshUploads = 0, m_textureUploads = 0;
};

}  // namespace present
