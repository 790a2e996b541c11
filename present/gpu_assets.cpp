/*
 * Uploads engine meshes and textures to GL on first use and hands back the cached copy after that.
 * Entries are keyed by the asset's address, and a weak pointer beside each one tells whether that
 * address still means the same asset, so the cache never keeps an asset alive. A stale entry goes
 * either when its address is looked up again or when sweep() finds the asset expired. Uploads,
 * sweeps and the destructor all need the GL context that owns the names to be current.
 */
#include "present/gpu_assets.h"

#include <algorithm>
#include <vector>

#include "present/gl.h"

namespace present {

namespace {

// Interleaves each vertex as eight floats: position, normal, uv. Normals and uvs may be missing
// altogether, but when present they must have one entry per position, since they are read by the
// same index.
GpuMesh upload(const engine::Mesh& mesh) {
    const auto& positions = mesh.positions();
    const auto& normals = mesh.normals();
    const auto& uvs = mesh.uvs();
    std::vector<float> vertices;
    vertices.reserve(positions.size() * 8);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        engine::Vector3 n = normals.empty() ? engine::Vector3{0, 1, 0} : normals[i];
        engine::Vector2 uv = uvs.empty() ? engine::Vector2{0, 0} : uvs[i];
        vertices.insert(vertices.end(), {positions[i].x, positions[i].y, positions[i].z, n.x, n.y, n.z, uv.x, uv.y});
    }
    GpuMesh gpu;
    gpu.indexCount = static_cast<int>(mesh.indices().size());
    glGenVertexArrays(1, &gpu.vertexArray);
    glBindVertexArray(gpu.vertexArray);
    glGenBuffers(1, &gpu.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    // The element buffer binding is stored in the vertex array, so it is made while that array is
    // bound and a draw needs only the array.
    glGenBuffers(1, &gpu.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(std::uint32_t)),
                 mesh.indices().data(), GL_STATIC_DRAW);
    // A vertex takes 32 bytes: the position starts at byte 0, the normal at 12 and the uv at 24.
    constexpr GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    // A rig's bone indices (as floats) and weights, for skinning in the vertex shader.
    const auto& weights = mesh.boneWeights();
    if (!weights.empty()) {
        std::vector<float> skin;
        skin.reserve(weights.size() * 8);
        for (const engine::BoneWeight& w : weights) {
            // A negative bone index becomes 0, so the shader never indexes its bones below the
            // start.
            for (int k = 0; k < 4; ++k) skin.push_back(static_cast<float>(std::max(w.bones[k], 0)));
            for (int k = 0; k < 4; ++k) skin.push_back(w.weights[k]);
        }
        glGenBuffers(1, &gpu.skinBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.skinBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(float)), skin.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(9);
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(10);
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    }
    // Unbinding keeps later buffer bindings from changing this mesh's vertex array.
    glBindVertexArray(0);
    return gpu;
}

// Takes tightly packed rows, hence the unpack alignment of 1. The minifying filter has to be set
// because GL's default expects mipmaps, and without them the texture would be incomplete. The new
// texture stays bound on return.
unsigned uploadTexture(int width, int height, const std::uint8_t* rgba) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return name;
}

}  // namespace

// The returned reference survives later insertions, because unordered_map doesn't move its
// elements, but not the removal of its entry, for example by sweep() once the asset has gone.
const GpuMesh& GpuAssets::mesh(const std::shared_ptr<const engine::Mesh>& mesh) {
    auto it = m_meshes.find(mesh.get());
    if (it != m_meshes.end()) {
        // An expired weak pointer locks to null and so can't equal the live asset passed in, even
        // when both had the same address.
        if (it->second.asset.lock() == mesh) return it->second.gpu;
        release(it->second.gpu);  // the address now belongs to another mesh
        m_meshes.erase(it);
    }
    ++m_meshUploads;
    auto& entry = m_meshes[mesh.get()];
    entry.asset = mesh;
    entry.gpu = upload(*mesh);
    return entry.gpu;
}

unsigned GpuAssets::texture(const std::shared_ptr<const engine::Texture2D>& texture) {
    auto it = m_textures.find(texture.get());
    if (it != m_textures.end()) {
        if (it->second.asset.lock() == texture) return it->second.name;
        glDeleteTextures(1, &it->second.name);
        m_textures.erase(it);
    }
    ++m_textureUploads;
    auto& entry = m_textures[texture.get()];
    entry.asset = texture;
    // Texture2D rows run top-down; uv (0, 0) is then the picture's top-left, as sprites count it.
    entry.name = uploadTexture(texture->width(), texture->height(), texture->pixels().data());
    return entry.name;
}

// Made on first request and kept until destruction. It isn't counted in the texture uploads, and
// sweep() leaves it alone.
unsigned GpuAssets::white() {
    if (!m_white) {
        const std::uint8_t pixel[4] = {255, 255, 255, 255};
        m_white = uploadTexture(1, 1, pixel);
    }
    return m_white;
}

// Erasing returns the next iterator, so the loops step forward only when an entry stays.
void GpuAssets::sweep() {
    for (auto it = m_meshes.begin(); it != m_meshes.end();) {
        if (it->second.asset.expired()) {
            release(it->second.gpu);
            it = m_meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second.asset.expired()) {
            glDeleteTextures(1, &it->second.name);
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Resetting the struct clears the names, so a released mesh no longer refers to objects GL may
// hand out again.
void GpuAssets::release(GpuMesh& mesh) {
    glDeleteVertexArrays(1, &mesh.vertexArray);
    glDeleteBuffers(1, &mesh.vertexBuffer);
    glDeleteBuffers(1, &mesh.indexBuffer);
    if (mesh.skinBuffer) glDeleteBuffers(1, &mesh.skinBuffer);
    mesh = {};
}

GpuAssets::~GpuAssets() {
    for (auto& [key, entry] : m_meshes) release(entry.gpu);
    for (auto& [key, entry] : m_textures) glDeleteTextures(1, &entry.name);
    if (m_white) glDeleteTextures(1, &m_white);
}

}  // namespace present
