#pragma once
// What gives the city depth beyond its meshes: the sky (a gradient with the
// sun, engine/render/sky.h) drawn behind everything, and the soft round blob
// shadows (engine/render/blob_shadow.h) laid on the ground under characters,
// cars and props, after the solid scene and before anything see-through.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "present/shader.h"

namespace engine {
class Sky;
class BlobShadow;
}  // namespace engine

namespace present {

class SkyRenderer {
public:
    SkyRenderer() = default;
    ~SkyRenderer();
    SkyRenderer(const SkyRenderer&) = delete;
    SkyRenderer& operator=(const SkyRenderer&) = delete;

    bool init(std::string& error);
    /// Fills what the solid scene left empty (depth still at the far plane) with
    /// the sky seen through `viewProjection` from `eye`; `sunDirection` points
    /// toward the sun; `brightness` scales its colours (a veil over the picture). Writes no depth.
    void draw(const engine::Sky& sky, const engine::Matrix4x4& viewProjection, engine::Vector3 eye,
              engine::Vector3 sunDirection, float brightness = 1);

private:
    ShaderProgram m_program;
    int m_inverse = -1, m_eye = -1, m_zenith = -1, m_horizon = -1, m_ground = -1, m_sun = -1, m_sunColor = -1,
        m_sunEdge = -1;
    unsigned m_vertexArray = 0;
};

class BlobShadowRenderer {
public:
    static constexpr int kFloats = 8;  ///< per shadow: centre, size x and z, strength, heading cos and sin
    /// Shadows farther than this from the eye are not drawn (they cover no pixels worth the fill).
    static constexpr float kReach = 110;

    BlobShadowRenderer() = default;
    ~BlobShadowRenderer();
    BlobShadowRenderer(const BlobShadowRenderer&) = delete;
    BlobShadowRenderer& operator=(const BlobShadowRenderer&) = delete;

    bool init(std::string& error);
    /// The instance list for this eye (no GL), leaving out shadows beyond `reach` metres.
    void prepare(const std::vector<engine::BlobShadow*>& shadows, engine::Vector3 eye, float reach = kReach);
    /// Draws what prepare made; returns the number of shadows drawn.
    int draw(const engine::Matrix4x4& viewProjection, engine::Vector3 eye, float fogStart, float fogEnd);

private:
    ShaderProgram m_program;
    int m_viewProjection = -1, m_eye = -1, m_fog = -1;
    unsigned m_vertexArray = 0, m_buffer = 0;
    std::vector<float> m_data;
};

}  // namespace present
