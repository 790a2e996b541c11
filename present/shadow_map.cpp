/*
 * Renders depth from the sun and sets up shaders to compare against it. viewFor() works out one
 * SunView, whose matrices serve both halves: casters are drawn through viewProjection between
 * begin() and end(), then bind() hands toMap to each sampling program. Both must use the same
 * view, or lookups land on the wrong texels. The GL objects are made on the first begin(), and a
 * failure there is remembered so it is not tried again. blobsBesideMap() uses the same view to
 * choose which blob shadows remain.
 */
#include "present/shadow_map.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera_view.h"
#include "present/gl.h"

namespace present {

// Gives 1 wherever the map has no answer: switched off, outside the box, or beyond its far plane.
// The comparison depth is pulled 0.0003 toward the sun, about 0.05 m of the 159.5 m depth range.
// The factor 12 makes the shadow reach full strength a twelfth of the map in from a side, about
// 5.3 m of its 64 m.
const char* const SunShadowMap::kSampling = R"(
uniform highp sampler2DShadow uSunShadow;
uniform mat4 uSunShadowMatrix;
uniform float uSunShadowOn;
uniform float uSunShadowTexel;
float sunShadow(vec3 world, vec3 n) {
    if (uSunShadowOn < 0.5) return 1.0;
    // Pushed off the surface along its normal by about a texel, so a lit face does
    // not shadow itself (acne) and a caster's foot still meets its shadow.
    vec4 p = uSunShadowMatrix * vec4(world + n * 0.05, 1.0);
    vec3 c = p.xyz;
    if (c.x <= 0.0 || c.y <= 0.0 || c.x >= 1.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    // Four filtered comparisons half a texel apart: a soft edge about three texels wide.
    float d = c.z - 0.0003;
    float t = uSunShadowTexel * 0.75;
    float lit = texture(uSunShadow, vec3(c.xy + vec2(-t, -t), d)) + texture(uSunShadow, vec3(c.xy + vec2(t, -t), d)) +
                texture(uSunShadow, vec3(c.xy + vec2(-t, t), d)) + texture(uSunShadow, vec3(c.xy + vec2(t, t), d));
    // Fades out toward the box's sides, so its end is not a line across the street.
    vec2 edge = min(c.xy, 1.0 - c.xy);
    return mix(1.0, lit * 0.25, clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0));
}
)";

// The street's own undersides (ground, roads, pavements, crossings, the feet of
// buildings) face down at the street's level and can hide nothing above it, yet
// each would cover the whole map: their triangles are moved past the far plane.
const char* const SunShadowMap::kDepthVertex = R"(
#define SUN_DEPTH 1
#define SUN_DEPTH_SKIP if (n.y < -0.99 && world.y < 0.05) gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
)";

// The body can be empty because rasterization writes the depth by itself.
const char* const SunShadowMap::kDepthFragment = R"(
void main() {}
)";

SunView SunShadowMap::viewFor(engine::Vector3 towardSun, const engine::Transform& camera) {
    SunView view;
    // A near-zero vector has no direction to normalize, so the sun then stands straight overhead.
    engine::Vector3 sun = towardSun.sqrMagnitude() > 1e-8f ? towardSun.normalized() : engine::Vector3{0, 1, 0};
    // The box's centre: on the street's level a little ahead of the camera, where the hero stands
    // and the street he looks along begins.
    engine::Vector3 ahead = camera.forward();
    // Dropping the height before normalizing keeps the lead at the full kAhead however steeply the
    // camera looks. Looking straight down leaves no heading, and the focus falls directly below
    // the camera.
    ahead.y = 0;
    ahead = ahead.sqrMagnitude() > 1e-6f ? ahead.normalized() : engine::Vector3{};
    engine::Vector3 focus = camera.position() + ahead * kAhead;
    focus.y = 0;
    // With the sun almost overhead, the usual up vector would be nearly parallel to the view
    // direction and fix no roll, so the z axis takes its place.
    const engine::Quaternion rotation =
        engine::Quaternion::lookRotation(-sun, std::fabs(sun.y) > 0.99f ? engine::Vector3{0, 0, 1} : engine::Vector3{0, 1, 0});
    const engine::Vector3 right = rotation * engine::Vector3{1, 0, 0}, up = rotation * engine::Vector3{0, 1, 0};
    // 64 m over 1024 texels is 0.0625 m each.
    const float texel = 2 * kHalfExtent / kSize;
    // Returns the correction to add, not the snapped value: 10.03 is 160.48 texels, rounds to 160,
    // which is 10.0, and gives -0.03.
    auto snap = [texel](float v) { return std::round(v / texel) * texel - v; };
    // Snapping runs along the map's own axes, since world axes do not line up with its texels. The
    // two axes are perpendicular, so one correction does not disturb the other. It may lift the
    // focus off the ground by at most half a texel.
    focus = focus + right * snap(engine::Vector3::dot(focus, right)) + up * snap(engine::Vector3::dot(focus, up));
    view.focus = focus;

    // The same mirrored eye space as the cameras', so faces wind the same way.
    engine::Matrix4x4 flip;
    flip.m[10] = -1;
    const engine::Matrix4x4 look = flip * engine::Matrix4x4::trs(focus + sun * kReachUp, rotation, {1, 1, 1}).inverse();
    const float nearPlane = 0.5f, farPlane = kReachUp + 40;  // reaches below the street for sunken ground
    engine::Matrix4x4 projection;
    projection.m[0] = projection.m[5] = 1 / kHalfExtent;
    // An orthographic depth: 0.5 m from the eye becomes -1 and 160 m becomes 1. The focus, 120 m
    // away, lands near 0.5, or 0.75 once in map coordinates.
    projection.m[10] = -2 / (farPlane - nearPlane);
    projection.m[14] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    view.viewProjection = projection * look;
    // Halving and adding a half takes clip space's -1..1 to the 0..1 of texture coordinates and
    // stored depth, so the shader needs no further conversion.
    engine::Matrix4x4 toUnit;
    toUnit.m[0] = toUnit.m[5] = toUnit.m[10] = 0.5f;
    toUnit.m[12] = toUnit.m[13] = toUnit.m[14] = 0.5f;
    view.toMap = toUnit * view.viewProjection;
    const engine::Frustum box(view.viewProjection);
    std::copy(&box.planes[0][0], &box.planes[0][0] + 24, &view.planes[0][0]);
    return view;
}

const std::vector<engine::BlobShadow*>& SunShadowMap::blobsBesideMap(const std::vector<engine::BlobShadow*>& all,
                                                                    const SunView& view) {
    m_blobs.clear();
    for (engine::BlobShadow* blob : all) {
        const engine::GameObject& object = blob->gameObject();
        // Inside the map's sharp middle, away from the faded sides.
        const engine::Vector3 at = view.toMap.multiplyPoint(object.transform().position());
        // The 0.1 margin lies just inside the point where sunShadow() stops fading (1/12, about
        // 0.083), so a blob is dropped only where the map's shadow has full strength. That leaves
        // the middle 51.2 m of 64. Depth is not tested.
        const bool mapped = at.x > 0.1f && at.x < 0.9f && at.y > 0.1f && at.y < 0.9f;
        if (!mapped || object.getComponent<engine::Animator>()) m_blobs.push_back(blob);
    }
    return m_blobs;
}

// Relies on begin() having stored the previous framebuffer, which is bound again on success and
// failure alike. After a failure the names stay in the members until the destructor deletes them.
bool SunShadowMap::create(std::string& error) {
    // Made the first time high quality draws it: the lower levels never pay its memory.
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Linear with comparison: each sample is already a 2×2 filtered answer.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // sampler2DShadow needs comparison mode. With LEQUAL a sample gives 1 when the pixel is no
    // farther from the sun than the stored depth, which means lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_texture, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment. Desktop GL 3.3 calls a framebuffer incomplete if its draw or
    // read buffer names a missing one, so both are set to none.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_previousFramebuffer));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "the sun's shadow map cannot be drawn into (framebuffer status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

SunShadowMap::~SunShadowMap() {
    if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
    if (m_texture) glDeleteTextures(1, &m_texture);
}

bool SunShadowMap::begin() {
    if (m_failed) return false;
    // Saved before create(), which changes the framebuffer binding and needs this value to put it
    // back.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_previousFramebuffer);
    glGetIntegerv(GL_VIEWPORT, m_previousViewport);
    if (!m_framebuffer) {
        std::string error;
        if (!create(error)) {
            engine::Log::error("Drawing: " + error + "; high quality goes on without it");
            m_failed = true;
            return false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glViewport(0, 0, kSize, kSize);
    // glClear() obeys both the scissor box and the depth mask; either one left over from earlier
    // drawing could keep old depth in the map.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Back faces into the map and a slope-scaled push: lit faces stay clear of their own depth.
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The offset grows with a face's slope to the sun, where one texel spans more depth. It adds
    // to the fixed bias in sunShadow().
    glPolygonOffset(1.5f, 2.0f);
    return true;
}

void SunShadowMap::end() {
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Back-face culling is set outright, not restored from a saved value; only the framebuffer and
    // viewport return to what begin() found.
    glCullFace(GL_BACK);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_previousFramebuffer));
    glViewport(m_previousViewport[0], m_previousViewport[1], m_previousViewport[2], m_previousViewport[3]);
}

// glUniform calls act on the program in use, so `program` must be current already.
void SunShadowMap::bind(unsigned program, const SunView& view, int lightIndex, bool on) {
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Unit 0 becomes active again so that a later texture bind does not replace the map on unit 2.
    glActiveTexture(GL_TEXTURE0);
    // Set even when `on` is false: a sampler left at its default unit 0 could share it with a
    // sampler of another type, and GL refuses to draw that way.
    glUniform1i(glGetUniformLocation(program, "uSunShadow"), 2);
    glUniformMatrix4fv(glGetUniformLocation(program, "uSunShadowMatrix"), 1, GL_FALSE, view.toMap.m);
    glUniform1f(glGetUniformLocation(program, "uSunShadowOn"), on ? 1.0f : 0.0f);
    glUniform1f(glGetUniformLocation(program, "uSunShadowTexel"), 1.0f / kSize);
    // No light has index -1, so none is treated as the shadowed one.
    glUniform1i(glGetUniformLocation(program, "uShadowedLight"), on ? lightIndex : -1);
}

}  // namespace present
