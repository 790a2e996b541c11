/*
 * Draws particles as instanced quads, batched by texture, blend mode and sprite sheet. prepare()
 * works on the CPU: it turns every visible particle into one run of floats in its group and sorts
 * the alpha-blended groups back to front. draw() then packs the groups into a single buffer and
 * issues one instanced call for each. The two must run in that order with the same view, as
 * drawWorld() does, because the culling and sorting done in prepare() depend on the camera. The
 * order of the floats is shared by prepare(), the attribute setup and the vertex shader, so they
 * have to change together.
 */
#include "present/particle_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/particle_system.h"
#include "engine/render/particle_textures.h"
#include "present/gl.h"
#include "present/gpu_assets.h"

namespace present {

namespace {

// Corners come from the vertex number, so the quad needs no vertex buffer of its own.
const char* kVertex = R"(
layout(location = 0) in vec4 aCentre;   // xyz, size
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec4 aStreak;   // world offset from tail to head, rotation (radians)
layout(location = 3) in float aFrame;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec3 uEye;
uniform vec2 uSheet;
uniform vec2 uFog;
out vec2 vUv;
out vec4 vColor;
out float vFog;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    float halfSize = aCentre.w * 0.5;
    vec3 world;
    float len = length(aStreak.xyz);
    if (len > 1e-4) {
        // A streak: long along its motion as seen on screen, as wide as its size.
        vec3 along = aStreak.xyz - uForward * dot(aStreak.xyz, uForward);
        float seen = length(along);
        along = seen > 1e-4 ? along / seen : uUp;
        vec3 side = normalize(cross(along, uForward));
        world = aCentre.xyz - aStreak.xyz * 0.5 + side * (corner.x * halfSize) + along * (corner.y * (halfSize + seen * 0.5));
    } else {
        float c = cos(aStreak.w), s = sin(aStreak.w);
        vec2 r = vec2(corner.x * c - corner.y * s, corner.x * s + corner.y * c) * halfSize;
        world = aCentre.xyz + uRight * r.x + uUp * r.y;
    }
    float columns = uSheet.x;
    float column = mod(aFrame, columns);
    float row = floor(aFrame / columns + 0.001);
    // Pictures are stored top row first: v 0 is the top of a frame.
    vUv = vec2((column + corner.x * 0.5 + 0.5) / columns, (row + 0.5 - corner.y * 0.5) / uSheet.y);
    vColor = aColor;
    vFog = clamp((distance(aCentre.xyz, uEye) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Additive output is already multiplied by alpha because draw() blends it with GL_ONE, GL_ONE.
// Alpha output leaves its colour unmultiplied, and the blend function applies c.a.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vFog;
uniform sampler2D uTexture;
uniform vec3 uFogColor;
uniform bool uAdditive;
uniform float uBrightness;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    c.rgb *= uBrightness;
    if (uAdditive) {
        // Light added in the distance fades into the fog rather than tinting it.
        fragColor = vec4(c.rgb * c.a * (1.0 - vFog), 1.0);
    } else {
        fragColor = vec4(mix(c.rgb, uFogColor, vFog), c.a);
    }
}
)";

constexpr float kDegrees = 3.14159265f / 180.0f;
// Bucket numbers run from 0 to 2047 and are stored as 16-bit values, which limits how far this can
// be raised.
constexpr int kBuckets = 2048;

}  // namespace

ParticleRenderer::~ParticleRenderer() {
    if (m_buffer) glDeleteBuffers(1, &m_buffer);
    if (m_vertexArray) glDeleteVertexArrays(1, &m_vertexArray);
}

// Needs a current GL context. If the shader doesn't build, it returns before making any GL
// objects.
bool ParticleRenderer::init(std::string& error) {
    if (!m_program.build(kVertex, kFragment, error)) return false;
    m_viewProjection = m_program.uniform("uViewProjection");
    m_right = m_program.uniform("uRight");
    m_up = m_program.uniform("uUp");
    m_forward = m_program.uniform("uForward");
    m_eye = m_program.uniform("uEye");
    m_texture = m_program.uniform("uTexture");
    m_sheet = m_program.uniform("uSheet");
    m_fogColor = m_program.uniform("uFogColor");
    m_fog = m_program.uniform("uFog");
    m_additive = m_program.uniform("uAdditive");
    m_brightness = m_program.uniform("uBrightness");
    glGenVertexArrays(1, &m_vertexArray);
    glGenBuffers(1, &m_buffer);
    glBindVertexArray(m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    const GLsizei stride = kFloats * sizeof(float);
    // Centre with size, colour, streak with rotation, and frame: 4 + 4 + 4 + 1 = 13 floats, in the
    // order prepare() writes them.
    const int sizes[4] = {4, 4, 4, 1};
    std::size_t offset = 0;
    for (int i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
        // A divisor of 1 advances the attribute once per quad instead of once per vertex, so all
        // four corners read the same particle.
        glVertexAttribDivisor(i, 1);
        offset += sizes[i];
    }
    glBindVertexArray(0);
    m_disc = engine::particle_textures::byName("SoftDisc");
    return true;
}

// Finds the group of this frame that matches the emitter's texture, blend mode and sheet, or opens
// one. Only the first m_used groups are live; those beyond are leftovers to be reused. Emitters
// with equal settings share a group and so a draw call.
ParticleRenderer::Group& ParticleRenderer::groupFor(const engine::ParticleEmitter& e) {
    const engine::Texture2D* texture = e.texture ? e.texture.get() : m_disc.get();
    const bool additive = e.blend == engine::ParticleBlend::Additive;
    // A sheet has at least one column and one row, because the shader divides by both.
    const int columns = std::max(1, e.sheetColumns), rows = std::max(1, e.sheetRows);
    for (std::size_t i = 0; i < m_used; ++i) {
        Group& g = m_groups[i];
        if (g.texture.get() == texture && g.additive == additive && g.columns == columns && g.rows == rows) return g;
    }
    if (m_used == m_groups.size()) m_groups.emplace_back();
    Group& g = m_groups[m_used++];
    g.texture = e.texture ? e.texture : m_disc;
    g.additive = additive;
    g.columns = columns;
    g.rows = rows;
    g.data.clear();
    g.depth.clear();
    g.depthSum = 0;
    return g;
}

void ParticleRenderer::prepare(const std::vector<engine::ParticleEmitter*>& emitters, const ParticleView& view) {
    for (std::size_t i = 0; i < m_used; ++i) {
        m_groups[i].data.clear();
        m_groups[i].depth.clear();
        m_groups[i].depthSum = 0;
        // Letting go of the texture stops an idle group from keeping an asset alive.
        m_groups[i].texture.reset();
    }
    m_used = 0;
    const engine::Vector3 eye = view.eye, forward = view.forward;
    for (engine::ParticleEmitter* e : emitters) {
        if (!e || e->particleCount() == 0) continue;
        Group& g = groupFor(*e);
        const bool local = e->space == engine::ParticleSpace::Local;
        const engine::Matrix4x4& toWorld = e->gameObject().transform().localToWorldMatrix();
        // The length of the matrix's first column is the scale along x, and it stands for the
        // whole scale: a local emitter scaled by 2 on x draws its particles twice as large.
        // World-space particles ignore the object's scale.
        const float scale = local ? std::sqrt(toWorld.m[0] * toWorld.m[0] + toWorld.m[1] * toWorld.m[1] +
                                              toWorld.m[2] * toWorld.m[2])
                                  : 1.0f;
        // Infinite, NaN or negative stretch becomes 0, which draws plain camera-facing quads.
        const float stretch = std::isfinite(e->stretch) ? std::max(0.0f, e->stretch) : 0.0f;
        const bool sizeCurve = !e->sizeOverLife.empty();
        const bool colourCurve = !e->colorOverLife.empty() || !e->alphaOverLife.empty();
        const bool frames = e->sheetColumns * e->sheetRows > 1;
        const std::size_t start = g.data.size();
        // Makes room for every particle first and cuts off the unused tail after the loop. `start`
        // is kept because other emitters may already have filled part of this group.
        g.data.resize(start + e->particleCount() * kFloats);
        float* out = g.data.data() + start;
        std::size_t written = 0;
        for (const engine::Particle& p : e->particles()) {
            engine::Vector3 at = local ? toWorld.multiplyPoint(p.position) : p.position;
            // Depth is the distance along the view direction, not the straight distance to the
            // eye; the same value serves for culling and for sorting.
            float depth = engine::Vector3::dot(at - eye, forward);
            if (depth < 0.05f) continue;  // behind the camera
            // The share of its life the particle has used, from 0 at birth towards 1; the size,
            // colour and alpha curves are read at this point.
            float t = p.age / p.lifetime;
            float size = p.size * scale * (sizeCurve ? e->sizeAt(t) : 1.0f);
            engine::Color c = p.color;
            if (colourCurve) {
                engine::Color k = e->colorAt(t);
                c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
            }
            if (c.a <= 0.002f || size <= 0) continue;
            engine::Vector3 streak{0, 0, 0};
            // The streak is the distance covered in `stretch` seconds: a speed of 10 with a
            // stretch of 0.1 gives a trail of length 1. The shader lays it behind the particle's
            // position, against the motion.
            if (stretch > 0) streak = (local ? toWorld.multiplyVector(p.velocity) : p.velocity) * stretch;
            out[0] = at.x, out[1] = at.y, out[2] = at.z, out[3] = size;
            out[4] = c.r, out[5] = c.g, out[6] = c.b, out[7] = c.a;
            out[8] = streak.x, out[9] = streak.y, out[10] = streak.z, out[11] = p.rotation * kDegrees;
            out[12] = frames ? static_cast<float>(e->frameOf(p)) : 0.0f;
            out += kFloats;
            ++written;
            // Only alpha groups need an order, since adding light gives the same sum in any order.
            // Depth i must belong to quad i, so skipped particles add to neither list.
            if (!g.additive) {
                g.depth.push_back(depth);
                g.depthSum += depth;
            }
        }
        g.data.resize(start + written * kFloats);
    }
    // Sorting waits until all emitters are in, because several of them can feed one group.
    for (std::size_t i = 0; i < m_used; ++i)
        if (!m_groups[i].additive) sortBackToFront(m_groups[i]);
}

// A bucket sort on depth: linear in the count, and close enough for soft blobs.
void ParticleRenderer::sortBackToFront(Group& g) {
    const std::size_t n = g.depth.size();
    if (n < 2) return;
    auto [lo, hi] = std::minmax_element(g.depth.begin(), g.depth.end());
    float near = *lo, range = *hi - *lo;
    // Nearly equal depths need no sorting and would make the scale below blow up. The negated test
    // also stops on a NaN range.
    if (!(range > 1e-4f)) return;
    // Spreads the depths over the buckets. With depths from 2 to 10 the scale is 2047 / 8 =
    // 255.875, so depth 10 goes to bucket 0, depth 6 to 1024 and depth 2 to 2047.
    const float scale = (kBuckets - 1) / range;
    m_keys.assign(kBuckets + 1, 0);
    std::vector<std::uint16_t> bucket(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Far first: bucket 0 is the farthest.
        auto b = static_cast<std::uint16_t>((kBuckets - 1) - static_cast<int>((g.depth[i] - near) * scale));
        bucket[i] = b;
        // Counts go one slot too high, so that the running sum below leaves in each slot the
        // position where its bucket starts. Two quads in bucket 0 and one in bucket 1 give starts
        // of 0 and 2.
        ++m_keys[b + 1];
    }
    for (int b = 0; b < kBuckets; ++b) m_keys[b + 1] += m_keys[b];
    m_sorted.resize(g.data.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Taking the start and moving it on places quads of the same bucket one after another in
        // their original order.
        std::uint32_t to = m_keys[bucket[i]]++;
        std::copy_n(&g.data[i * kFloats], kFloats, &m_sorted[static_cast<std::size_t>(to) * kFloats]);
    }
    // Only the quads are reordered. g.depth keeps its old order, which is enough because draw()
    // uses just its size and the sum.
    g.data.swap(m_sorted);
}

std::size_t ParticleRenderer::prepared() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < m_used; ++i) n += m_groups[i].data.size() / kFloats;
    return n;
}

// Expects prepare() to have run for this view. With nothing to draw it returns zero counts before
// touching any GL state.
ParticleStats ParticleRenderer::draw(const ParticleView& view, GpuAssets& assets) {
    ParticleStats stats;
    if (prepared() == 0) return stats;
    // Alpha groups far to near by their mean depth, then the additive ones.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < m_used; ++i)
        if (!m_groups[i].data.empty()) order.push_back(i);
    // The stable sort keeps additive groups, which all compare equal, in the order they were
    // opened. Drawing them last keeps alpha-blended smoke from covering their light.
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        const Group &ga = m_groups[a], &gb = m_groups[b];
        if (ga.additive != gb.additive) return !ga.additive;
        if (ga.additive) return false;
        double da = ga.depthSum / std::max<std::size_t>(1, ga.depth.size());
        double db = gb.depthSum / std::max<std::size_t>(1, gb.depth.size());
        return da > db;
    });
    std::size_t total = prepared();
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    // Passing no data asks for fresh storage, so the driver needn't wait for draws that still read
    // the previous contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * kFloats * sizeof(float)), nullptr, GL_STREAM_DRAW);
    // Indexed by group number, not by draw order, and counted in quads.
    std::vector<std::size_t> first(m_used, 0);
    std::size_t at = 0;
    for (std::size_t i : order) {
        const Group& g = m_groups[i];
        first[i] = at;
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at * kFloats * sizeof(float)),
                        static_cast<GLsizeiptr>(g.data.size() * sizeof(float)), g.data.data());
        at += g.data.size() / kFloats;
    }
    glUseProgram(m_program.id());
    glUniformMatrix4fv(m_viewProjection, 1, GL_FALSE, view.viewProjection.m);
    glUniform3f(m_right, view.right.x, view.right.y, view.right.z);
    glUniform3f(m_up, view.up.x, view.up.y, view.up.z);
    glUniform3f(m_forward, view.forward.x, view.forward.y, view.forward.z);
    glUniform3f(m_eye, view.eye.x, view.eye.y, view.eye.z);
    glUniform3f(m_fogColor, view.fogColor.x, view.fogColor.y, view.fogColor.z);
    glUniform2f(m_fog, view.fogStart, view.fogEnd);
    glUniform1f(m_brightness, view.brightness);
    glUniform1i(m_texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_vertexArray);
    glEnable(GL_BLEND);
    // Particles don't write depth, so one quad can't cut out another that is drawn after it.
    glDepthMask(GL_FALSE);
    // Quads are drawn from both sides, so a streak's direction can't make it vanish.
    glDisable(GL_CULL_FACE);
    for (std::size_t i : order) {
        const Group& g = m_groups[i];
        const GLsizei count = static_cast<GLsizei>(g.data.size() / kFloats);
        // The target's own alpha stays as the opaque scene left it (1): screenshots and
        // compositors read it, and a puff of smoke must not punch a hole in the picture.
        if (g.additive)
            glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glUniform1i(m_additive, g.additive ? 1 : 0);
        glUniform2f(m_sheet, static_cast<float>(g.columns), static_cast<float>(g.rows));
        // The lookup uploads the texture on first use, but a cached one comes back unbound, so it
        // is bound here in either case.
        glBindTexture(GL_TEXTURE_2D, assets.texture(g.texture));
        // The instance attributes start at this group's first quad.
        const GLsizei stride = kFloats * sizeof(float);
        // ES 3.0 has no base-instance draw, so the attribute pointers are moved instead. At 13
        // floats a quad, a group starting at quad 100 begins at float 1300, or byte 5200.
        const int sizes[4] = {4, 4, 4, 1};
        std::size_t offset = first[i] * kFloats;
        for (int a = 0; a < 4; ++a) {
            // The pointer records whichever array buffer is bound now, so m_buffer must stay bound
            // throughout this loop.
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
            offset += sizes[a];
        }
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
        ++stats.drawCalls;
        stats.particles += count;
    }
    glBindVertexArray(0);
    // Puts back depth writes, the usual alpha blend function and culling for what is drawn next.
    // GL_BLEND itself stays enabled.
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    return stats;
}

// Prepares and draws all emitters of the world's particle system in one step. A world without that
// system yields zero counts.
ParticleStats ParticleRenderer::drawWorld(engine::World& world, const ParticleView& view, GpuAssets& assets) {
    auto* system = world.findSubsystem<engine::ParticleSystem>();
    if (!system) return {};
    prepare(system->emitters(), view);
    return draw(view, assets);
}

}  // namespace present
