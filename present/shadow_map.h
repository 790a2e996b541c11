#pragma once
// The sun's shadow on the high level. The solid scene is drawn once more, from
// the sun, into a depth picture that covers a square box around where the
// camera looks (the hero and the street about him); per-pixel shading then
// takes the sun's share of a pixel away by how much of it that picture hides,
// over four filtered samples, so edges are soft. Everything solid casts
// (buildings, cars, props, characters); everything lit per pixel receives.
// Beyond the box, and on the lower levels, the blob shadows carry the depth.
//
// It needs depth textures with comparison (GLES 3 and WebGL 2 have them).

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class BlobShadow;
class Transform;
}

namespace present {

/// Where the sun looks from this frame.
struct SunView {
    engine::Matrix4x4 viewProjection;  ///< world to the map's clip space
    engine::Matrix4x4 toMap;           ///< world to the map's [0, 1] texture and depth coordinates
    float planes[6][4] = {};           ///< the box's six planes, inside positive (for culling casters)
    engine::Vector3 focus;             ///< the box's centre on the ground
};

class SunShadowMap {
public:
    static constexpr int kSize = 1024;           ///< texels across
    static constexpr float kHalfExtent = 32;     ///< metres from the focus to the box's side
    static constexpr float kAhead = 14;          ///< metres from the camera to the focus, along its heading
    static constexpr float kReachUp = 120;       ///< metres toward the sun that casters may stand

    /// GLSL: `float sunShadow(vec3 world, vec3 n)`, 0 fully shadowed .. 1 in the
    /// sun, with the uniforms it reads. Goes into the per-pixel fragment shader.
    static const char* const kSampling;
    /// GLSL: what the depth pass's vertex shader adds to the scene's (a `SUN_DEPTH`
    /// define and the `SUN_DEPTH_SKIP` statement run after gl_Position is set).
    static const char* const kDepthVertex;
    /// GLSL: the depth pass's fragment shader (writes depth only).
    static const char* const kDepthFragment;

    /// Pure: the sun's view for `towardSun` (unit, toward the sun) and the camera.
    /// The box moves in whole texels, so still shadows do not shimmer as it follows.
    static SunView viewFor(engine::Vector3 towardSun, const engine::Transform& camera);

    SunShadowMap() = default;
    ~SunShadowMap();
    SunShadowMap(const SunShadowMap&) = delete;
    SunShadowMap& operator=(const SunShadowMap&) = delete;

    /// Starts the depth pass: binds the map as the target and clears it. The
    /// caller draws the casters through `view.viewProjection`, then calls end().
    /// False (once logged) where the map cannot be made: then draw without it.
    bool begin();
    /// Back to the target and viewport that were bound before begin().
    void end();
    /// Sets `program`'s (bound) sampling uniforms: the map on texture unit 2,
    /// `view`'s matrix, `lightIndex` the sun's place among the lights, `on` false
    /// to leave every pixel in the sun. Call for every program that samples.
    void bind(unsigned program, const SunView& view, int lightIndex, bool on);

    /// The blob shadows still wanted with the map drawn: characters keep theirs
    /// (a rig's thin limbs cast little, the blob grounds its feet), everything
    /// else keeps its blob only outside the map. The list lives until the next call.
    const std::vector<engine::BlobShadow*>& blobsBesideMap(const std::vector<engine::BlobShadow*>& all,
                                                          const SunView& view);

private:
    bool create(std::string& error);

    std::vector<engine::BlobShadow*> m_blobs;
    bool m_failed = false;
    unsigned m_texture = 0, m_framebuffer = 0;
    int m_previousFramebuffer = 0;
    int m_previousViewport[4] = {};
};

}  // namespace present
