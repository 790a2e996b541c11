#pragma once
// Draws the world's RenderScene: every live mesh renderer and skinned mesh
// renderer, from every live camera by depth into the camera's rectangle of
// the target, lit by the live lights (diffuse + ambient), fogged toward the
// camera's background colour.
//
// Renderers that share a mesh and a main texture are drawn together in one
// instanced call: colour, texture offset and scale and the object's matrix
// travel per instance, so the number of calls follows the number of distinct
// (mesh, texture) pairs, not the number of props. Skinned renderers are
// deformed on the CPU (there are a handful of characters) and drawn one call
// each; their bind pose is the pose their bones have in the first frame the
// renderer is drawn.

#include <cstddef>
#include <memory>
#include <string>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "present/gpu_assets.h"
#include "present/shader.h"

namespace engine {
class World;
class SkinnedMeshRenderer;
}  // namespace engine

namespace present {

/// What the last draw did, for tests and benchmarks.
struct SceneStats {
    int cameras = 0;
    int drawCalls = 0;   ///< one per batch per camera, plus one per skinned renderer per camera
    int instances = 0;   ///< renderers drawn once each (per frame, not per camera)
    int batches = 0;
};

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Builds the shaders on the current context; false with `error` on failure.
    bool init(std::string& error);
    /// Draws into the bound framebuffer of width × height pixels. With no live
    /// camera the target is cleared to black.
    SceneStats draw(engine::World& world, int width, int height);

    GpuAssets& assets() { return m_assets; }

private:
    struct Batch {
        std::shared_ptr<const engine::Mesh> mesh;
        std::shared_ptr<const engine::Texture2D> texture;
        bool transparent = false;
        std::vector<float> instances;  // kInstanceFloats per instance
        std::size_t firstByte = 0;
    };
    struct Skin {
        std::weak_ptr<const engine::Mesh> mesh;
        std::vector<engine::Matrix4x4> toBone;  // bind pose: renderer space to each bone's space
        GpuMesh gpu;
        std::vector<float> vertices;
        long long lastFrame = -1;
        std::shared_ptr<const engine::Texture2D> texture;
        engine::Color color;
        bool transparent = false;
    };
    static constexpr int kInstanceFloats = 24;

    void collect(engine::World& world, SceneStats& stats);
    void skin(engine::SkinnedMeshRenderer& renderer, long long frame);
    void bindInstances(std::size_t firstByte);
    void drawBatches(bool transparent, SceneStats& stats);

    ShaderProgram m_program;
    int m_uViewProjection = -1, m_uTexture = -1, m_uAmbient = -1, m_uLightCount = -1, m_uLightPosition = -1,
        m_uLightColor = -1, m_uCameraPosition = -1, m_uFogColor = -1, m_uFog = -1;
    GpuAssets m_assets;
    unsigned m_instanceBuffer = 0;
    std::vector<Batch> m_batches;
    std::map<std::tuple<const void*, const void*, bool>, std::size_t> m_batchIndex;
    std::vector<float> m_instanceData;
    std::unordered_map<const engine::SkinnedMeshRenderer*, Skin> m_skins;
    std::vector<Skin*> m_liveSkins;
    long long m_frames = 0;
};

}  // namespace present
