/*
 * Draws the sky behind the scene and soft dark blobs on the ground, both with corners made from
 * gl_VertexID instead of a mesh. Each renderer needs a successful init before it draws. The sky is
 * one pass over the values handed to draw, while shadows take two steps: prepare flattens them
 * into a float list without touching GL, then draw uploads that list and renders it instanced.
 * Both draws leave depth writing and face culling switched on for whatever follows.
 */
#include "present/atmosphere.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/sky.h"
#include "present/gl.h"

namespace present {

namespace {

// One triangle over the whole viewport; each pixel looks along its own ray.
// The sky covers much of the picture and a software rasteriser shades it pixel by pixel:
// the view ray is found per corner (on the far plane it runs straight across the screen),
// the sun's edge on the CPU, and its glow by squaring instead of pow().
const char* kSkyVertex = R"(
uniform mat4 uInverse;
uniform vec3 uEye;
out vec3 vRay;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInverse * vec4(p, 1.0, 1.0);
    vRay = far.xyz / far.w - uEye;
    // On the far plane: drawn after the solid scene, only where nothing stands.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The 0.55 power leaves the horizon tint quickly: at h = 0.25 the colour is already about 47% of
// the way to the zenith. Below the horizon, the ground colour is complete at h = -1/6, some 10
// degrees down. The multiplied squares give a tight glow of d^60 and a wide one of d^6; step()
// cuts disc and glow off below h = -0.02.
const char* kSkyFragment = R"(
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSun;
uniform vec3 uSunColor;
uniform vec2 uSunEdge;  // the cosines of the sun's outer and inner radius
out vec4 fragColor;
void main() {
    vec3 ray = normalize(vRay);
    float h = ray.y;
    vec3 c = h >= 0.0 ? mix(uHorizon, uZenith, pow(clamp(h, 0.0, 1.0), 0.55))
                      : mix(uHorizon, uGround, clamp(-h * 6.0, 0.0, 1.0));
    float d = max(dot(ray, uSun), 0.0);
    float disc = smoothstep(uSunEdge.x, uSunEdge.y, d);
    float d2 = d * d, d4 = d2 * d2, d8 = d4 * d4, d16 = d8 * d8, d32 = d16 * d16;
    c += uSunColor * (disc + d32 * d16 * d8 * d4 * 0.45 + d4 * d2 * 0.12) * step(-0.02, h);
    fragColor = vec4(c, 1.0);
}
)";

// Sizes are full widths, hence the 0.5. With cos 0 and sin 1 the local z axis lands on world x.
// Fog thins the shadow instead of tinting it: with fog from 50 to 150, a corner 100 away keeps
// half its strength. The 1e-3 floor avoids dividing by zero when both fog distances are equal.
const char* kShadowVertex = R"(
layout(location = 0) in vec4 aCentre;   // xyz, strength
layout(location = 1) in vec4 aShape;    // size x, size z, heading cos, heading sin
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec2 uFog;
out vec2 vCorner;
out float vStrength;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    vec2 local = corner * aShape.xy * 0.5;
    // Heading (cos, sin) turns the object's x and z axes on the ground.
    vec3 world = aCentre.xyz + vec3(local.x * aShape.z + local.y * aShape.w, 0.0, -local.x * aShape.w + local.y * aShape.z);
    float fog = clamp((distance(world, uEye) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
    vCorner = corner;
    vStrength = aCentre.w * (1.0 - fog);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Alpha reaches 0 at r = 1, the middle of each side, so the quad's square outline never shows. At
// r = 0.575 smoothstep gives 0.5, and squaring leaves a quarter of the strength.
const char* kShadowFragment = R"(
in vec2 vCorner;
in float vStrength;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a = 1.0 - smoothstep(0.15, 1.0, r);
    fragColor = vec4(0.0, 0.0, 0.0, vStrength * a * a);
}
)";

}  // namespace

SkyRenderer::~SkyRenderer() {
    if (m_vertexArray) glDeleteVertexArrays(1, &m_vertexArray);
}

bool SkyRenderer::init(std::string& error) {
    if (!m_program.build(kSkyVertex, kSkyFragment, error)) return false;
    m_inverse = m_program.uniform("uInverse");
    m_eye = m_program.uniform("uEye");
    m_zenith = m_program.uniform("uZenith");
    m_horizon = m_program.uniform("uHorizon");
    m_ground = m_program.uniform("uGround");
    m_sun = m_program.uniform("uSun");
    m_sunColor = m_program.uniform("uSunColor");
    m_sunEdge = m_program.uniform("uSunEdge");
    // Holds no attributes, but a core profile refuses to draw without a vertex array bound.
    glGenVertexArrays(1, &m_vertexArray);
    return true;
}

void SkyRenderer::draw(const engine::Sky& sky, const engine::Matrix4x4& viewProjection, engine::Vector3 eye,
                       engine::Vector3 sun, float brightness) {
    engine::Matrix4x4 inverse = viewProjection.inverse();
    glUseProgram(m_program.id());
    glUniformMatrix4fv(m_inverse, 1, GL_FALSE, inverse.m);
    glUniform3f(m_eye, eye.x, eye.y, eye.z);
    glUniform3f(m_zenith, sky.zenith.r * brightness, sky.zenith.g * brightness, sky.zenith.b * brightness);
    glUniform3f(m_horizon, sky.horizon.r * brightness, sky.horizon.g * brightness, sky.horizon.b * brightness);
    glUniform3f(m_ground, sky.ground.r * brightness, sky.ground.g * brightness, sky.ground.b * brightness);
    glUniform3f(m_sun, sun.x, sun.y, sun.z);
    glUniform3f(m_sunColor, sky.sunColor.r * brightness, sky.sunColor.g * brightness, sky.sunColor.b * brightness);
    // A radius in degrees. Cosines shrink as angles grow, so the outer edge is the lower
    // smoothstep bound: 2 degrees gives about 0.99939 and 0.99970.
    const float sunRadius = std::isfinite(sky.sunSize) ? sky.sunSize * 3.14159265f / 180 : 0.03f;
    glUniform2f(m_sunEdge, std::cos(sunRadius), std::cos(sunRadius * 0.7f));
    glEnable(GL_DEPTH_TEST);
    // The sky lies exactly at the cleared depth of 1, which GL_LESS would reject.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(m_vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

BlobShadowRenderer::~BlobShadowRenderer() {
    if (m_buffer) glDeleteBuffers(1, &m_buffer);
    if (m_vertexArray) glDeleteVertexArrays(1, &m_vertexArray);
}

bool BlobShadowRenderer::init(std::string& error) {
    if (!m_program.build(kShadowVertex, kShadowFragment, error)) return false;
    m_viewProjection = m_program.uniform("uViewProjection");
    m_eye = m_program.uniform("uEye");
    m_fog = m_program.uniform("uFog");
    glGenVertexArrays(1, &m_vertexArray);
    glGenBuffers(1, &m_buffer);
    glBindVertexArray(m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    const GLsizei stride = kFloats * sizeof(float);
    for (int i = 0; i < 2; ++i) {
        glEnableVertexAttribArray(i);
        // Byte offsets 0 and 16 feed aCentre and aShape. The call records the buffer bound at that
        // moment in the vertex array, so m_buffer must be bound first.
        glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(i * 4 * sizeof(float)));
        glVertexAttribDivisor(i, 1);
    }
    glBindVertexArray(0);
    return true;
}

void BlobShadowRenderer::prepare(const std::vector<engine::BlobShadow*>& shadows, engine::Vector3 eye, float reach) {
    m_data.clear();
    m_data.reserve(shadows.size() * kFloats);
    // Callers can shorten the distance but not raise it above kReach.
    reach = std::fmin(reach, kReach);
    for (const engine::BlobShadow* s : shadows) {
        const engine::Transform& t = s->gameObject().transform();
        engine::Vector3 at = t.position() + s->offset;
        if ((at - eye).sqrMagnitude() > reach * reach) continue;
        engine::Vector3 f = t.forward();
        float len = std::sqrt(f.x * f.x + f.z * f.z);
        // Heading from the flattened forward: (0.6, 0, 0.8) gives cos 0.8 and sin 0.6. Looking
        // straight up or down leaves nothing to normalise, so the shadow stays unturned.
        float c = len > 1e-4f ? f.z / len : 1, sn = len > 1e-4f ? f.x / len : 0;
        float strength = std::isfinite(s->strength) ? std::fmax(0.0f, std::fmin(1.0f, s->strength)) : 0.0f;
        // The order must match aCentre and aShape in the vertex shader, and the count must match
        // kFloats.
        m_data.insert(m_data.end(), {at.x, at.y, at.z, strength, s->size.x, s->size.y, c, sn});
    }
}

int BlobShadowRenderer::draw(const engine::Matrix4x4& viewProjection, engine::Vector3 eye, float fogStart,
                             float fogEnd) {
    if (m_data.empty()) return 0;
    const int count = static_cast<int>(m_data.size() / kFloats);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_data.size() * sizeof(float)), m_data.data(), GL_STREAM_DRAW);
    glUseProgram(m_program.id());
    glUniformMatrix4fv(m_viewProjection, 1, GL_FALSE, viewProjection.m);
    glUniform3f(m_eye, eye.x, eye.y, eye.z);
    glUniform2f(m_fog, fogStart, fogEnd);
    glEnable(GL_BLEND);
    // Black source colour only darkens what is there; the second pair of factors keeps the
    // target's alpha unchanged.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // Pulled toward the eye a little, so the ground it lies on never shows through.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2, -2);
    glBindVertexArray(m_vertexArray);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    return count;
}

}  // namespace present
