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
// batched the same way: their bones' matrices go into one float texture a
// frame and the vertex shader deforms each instance with its own; their bind
// pose is the pose their bones have in the first frame the renderer is drawn.
// A mesh with a glTF bind pose (Mesh::bindPoses) is skinned by it and finds
// its bones by name (SkinnedMeshRenderer::resolveBones).
// Each camera draws only the instances whose bounding sphere touches its
// view (frustum culling), solid ones near to far within each batch, and draws
// meshes that cover only a few pixels from their coarse copy (Mesh::coarse,
// made with the mesh when content builds it), the smallest from the copy's own
// coarse copy; the minimap's straight-down view counts pixels the same way.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <map>
#include <tuple>
#include <utility>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "present/gpu_assets.h"
#include "present/atmosphere.h"
#include "present/particle_renderer.h"
#include "present/shader.h"
#include "present/shadow_map.h"

namespace engine {
class World;
class Transform;
class SkinnedMeshRenderer;
class Camera;
}  // namespace engine

namespace present {

/// What the last draw did, for tests and benchmarks.
struct SceneStats {
    int cameras = 0;
    int drawCalls = 0;   ///< one per batch with something in view, per camera
    int instances = 0;   ///< renderers collected once each (per frame, not per camera)
    int batches = 0;
    int culled = 0;      ///< instances left out because a camera could not see them (summed over cameras)
    int tooSmall = 0;    ///< of those, the ones inside the view but under a pixel across (low quality)
    int coarse = 0;      ///< instances drawn from a mesh's coarse copies (summed over cameras)
    long long triangles = 0;  ///< triangles sent to the GL (summed over cameras)
    int particles = 0;   ///< particle quads drawn (summed over cameras)
    int blobShadows = 0; ///< blob shadows drawn (summed over cameras)
    int shadowDrawCalls = 0;  ///< calls of the sun's shadow-map pass (high quality; not in drawCalls)
    int shadowCasters = 0;    ///< solid instances inside the sun's box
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
    /// camera the target is cleared to black. `veil` (0..1) darkens the whole
    /// picture as a black veil of that opacity laid over it would (the
    /// interface's full-screen fade, UiRenderer::veil), at no cost of its own:
    /// every light, the sky, the fog and the particles are dimmed by it.
    SceneStats draw(engine::World& world, int width, int height, float veil = 0);

    GpuAssets& assets() { return m_assets; }

private:
    struct Sphere {
        engine::Vector3 centre;
        float radius = 0;
    };
    /// The mesh and its chain of coarse copies: how much detail an instance gets.
    static constexpr int kDetailLevels = 4;
    struct Batch {
        std::shared_ptr<const engine::Mesh> mesh;
        std::shared_ptr<const engine::Texture2D> texture;
        bool transparent = false;
        bool skinned = false;
        std::vector<float> instances;     // floats() per instance
        std::vector<Sphere> bounds;       // world bounding sphere per instance
        // Per level of detail: the mesh drawn (level 0 is `mesh`; null where the chain of
        // coarse copies ends), this camera's slice of the instance buffer, and its count.
        std::shared_ptr<const engine::Mesh> levels[kDetailLevels];
        std::size_t firstByte[kDetailLevels] = {};
        int visible[kDetailLevels] = {};
        float nearest = 0;                // squared distance of the nearest visible centre
        int floats() const { return skinned ? kSkinnedFloats : kInstanceFloats; }
        int anyVisible() const {
            int n = 0;
            for (int v : visible) n += v;
            return n;
        }
    };
    struct Skin {
        std::weak_ptr<const engine::Mesh> mesh;
        std::vector<engine::Ref<engine::Transform>> bones;  // what each bone of the mesh follows
        std::vector<engine::Matrix4x4> toBone;  // bind pose: renderer space to each bone's space
        long long lastFrame = -1;
    };
    struct Program {
        ShaderProgram program;
        int viewProjection = -1, texture = -1, ambient = -1, lightCount = -1, lightPosition = -1, lightColor = -1,
            cameraPosition = -1, fogColor = -1, fog = -1, bones = -1, ambientGround = -1;
        bool build(const std::string& vertex, const char* fragment, std::string& error);
    };
    /// One way of shading, built twice: untextured batches get the twin that samples no
    /// texture (a software rasteriser samples a texture in a branch it does not take).
    struct Shading {
        Program plain, textured;  // `textured` unbuilt where the fragment samples nothing
        bool build(const std::string& vertex, const std::string& fragment, std::string& error, bool sampled = true);
        Program& forBatch(bool hasTexture) { return hasTexture && textured.program.id() ? textured : plain; }
    };
    /// The built programs of these shadings, for setting their uniforms alike.
    static std::vector<Program*> programsOf(std::initializer_list<Shading*> shadings);
    static constexpr int kInstanceFloats = 24;
    static constexpr int kSkinnedFloats = 28;  // and the first bone's row in the bone texture

    SceneStats drawWorld(engine::World& world, int width, int height, float brightness);
    void collect(engine::World& world, SceneStats& stats);
    void addSkinned(engine::SkinnedMeshRenderer& renderer, long long frame);
    Batch& batchFor(const std::shared_ptr<const engine::Mesh>& mesh, const std::shared_ptr<const engine::Texture2D>& texture,
                    bool transparent, bool skinned);
    void uploadBones();
    /// How big a sphere is on this camera's screen, in pixels of radius.
    struct ScreenScale {
        float pixelsPerUnit = 0;  ///< a radius of 1 at distance 1 (perspective) or anywhere (orthographic)
        bool orthographic = false;
        /// Radii in pixels under which the first, second and last coarse copies are drawn.
        float coarseBelow = 0, coarserBelow = 0, coarsestBelow = 0;
        float dropBelow = 0;  ///< a radius in pixels under which nothing is drawn (0: all is)
    };
    void cull(const float planes[6][4], engine::Vector3 eye, const ScreenScale& scale, SceneStats& stats);
    engine::Color averageColour(const std::shared_ptr<const engine::Texture2D>& texture);
    void bindInstances(const Batch& batch, std::size_t firstByte);
    void drawBatches(bool transparent, SceneStats& stats);
    static const engine::Camera* firstPerspective(const std::vector<engine::Camera*>& cameras);
    /// The sun's depth pass for `camera`'s surroundings; false when it could not be drawn.
    bool drawSunShadow(const engine::Camera& camera, engine::Vector3 towardSun, SceneStats& stats);
    void drawParticles(engine::World& world, const engine::Matrix4x4& viewProjection, const engine::Transform& camera,
                       engine::Color fog, float fogStart, float fogEnd, float brightness, SceneStats& stats);

    Shading m_rigid, m_skinned;
    Shading m_rigidPixel, m_skinnedPixel;  // the same, lit per pixel (high quality)
    Shading m_skinnedOneBone;  // rigs' coarse copies: one bone a vertex, lit per vertex
    int m_oneBoneFrom = 2;     // the first level of detail drawn with it
    Shading m_rigidDepth, m_skinnedDepth;  // the sun's shadow-map pass
    Shading* m_activeRigid = &m_rigid;
    Shading* m_activeSkinned = &m_skinned;
    Shading* m_activeOneBone = &m_skinnedOneBone;
    ParticleRenderer m_particles;
    SkyRenderer m_sky;
    BlobShadowRenderer m_blobShadows;
    SunShadowMap m_sunShadow;
    SunView m_sunView;
    GpuAssets m_assets;
    unsigned m_instanceBuffer = 0, m_boneTexture = 0;
    int m_boneRows = 0;
    std::vector<Batch> m_batches;
    std::vector<std::size_t> m_order;  // this camera's drawing order
    // Per level, this camera's instances of a batch: (squared distance, index).
    std::vector<std::pair<float, std::size_t>> m_levelIndices[kDetailLevels];
    std::map<std::tuple<const void*, const void*, bool, bool>, std::size_t> m_batchIndex;
    std::vector<float> m_instanceData;
    std::vector<float> m_bones;  // 16 floats per bone matrix, for the bone texture
    std::unordered_map<const engine::SkinnedMeshRenderer*, Skin> m_skins;
    struct Average {
        std::weak_ptr<const engine::Texture2D> source;
        engine::Color colour;
    };
    std::unordered_map<const engine::Texture2D*, Average> m_averages;
    long long m_frames = 0;
};

}  // namespace present
