#pragma once
// Draws the world's live particle emitters as camera-facing quads: one
// instanced call per material (texture, blending and sheet layout), alpha
// materials first with their particles sorted back to front, then additive
// ones, which need no order. Depth is tested against the scene but not
// written, so particles never hide each other or what is drawn after them.
//
// Building the instance lists (prepare) is plain CPU work apart from the GL
// calls (draw), so a benchmark can time it without a context.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "present/shader.h"

namespace engine {
class World;
class ParticleEmitter;
class Texture2D;
}  // namespace engine

namespace present {

class GpuAssets;

/// One camera's view of the particles.
struct ParticleView {
    engine::Matrix4x4 viewProjection;
    engine::Vector3 eye, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    engine::Vector3 fogColor{0, 0, 0};
    float fogStart = 1e8f, fogEnd = 1e9f;
    float brightness = 1;  ///< scales the particles' colour (a veil over the picture); fogColor comes scaled
};

struct ParticleStats {
    int drawCalls = 0;
    int particles = 0;  ///< quads sent to the GL
};

class ParticleRenderer {
public:
    static constexpr int kFloats = 13;  ///< per quad: position, size, colour, streak, rotation, frame

    ParticleRenderer() = default;
    ~ParticleRenderer();
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    bool init(std::string& error);
    /// Fills the groups for this view from the emitters (no GL).
    void prepare(const std::vector<engine::ParticleEmitter*>& emitters, const ParticleView& view);
    /// Draws what prepare filled, into the bound target with its depth buffer.
    ParticleStats draw(const ParticleView& view, GpuAssets& assets);
    /// prepare + draw for the world's live emitters.
    ParticleStats drawWorld(engine::World& world, const ParticleView& view, GpuAssets& assets);

    /// Quads prepared for the last view, over every group.
    std::size_t prepared() const;
    std::size_t groups() const { return m_used; }

private:
    struct Group {
        std::shared_ptr<const engine::Texture2D> texture;
        bool additive = false;
        int columns = 1, rows = 1;
        std::vector<float> data;       // kFloats per quad
        std::vector<float> depth;      // view depth per quad (alpha groups)
        double depthSum = 0;
    };
    Group& groupFor(const engine::ParticleEmitter& e);
    void sortBackToFront(Group& g);

    ShaderProgram m_program;
    int m_viewProjection = -1, m_right = -1, m_up = -1, m_forward = -1, m_texture = -1, m_sheet = -1,
        m_fogColor = -1, m_fog = -1, m_eye = -1, m_additive = -1, m_brightness = -1;
    unsigned m_vertexArray = 0, m_buffer = 0;
    std::vector<Group> m_groups;  // reused between frames; the first m_used are this view's
    std::size_t m_used = 0;
    std::vector<float> m_sorted;
    std::vector<std::uint32_t> m_keys, m_order;
    std::shared_ptr<const engine::Texture2D> m_disc;
};

}  // namespace present
