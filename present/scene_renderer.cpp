#include "present/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/camera_view.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_quality.h"
#include "engine/render/render_scene.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sky.h"
#include "present/gl.h"

namespace present {

namespace {

constexpr int kMaxLights = 8;

// Lighting is worked out per vertex: the city is boxes and low rigs, whose
// faces light evenly, and under a software rasteriser (llvmpipe) the per-pixel
// loop over the lights was three quarters of the frame. Fog goes by the depth
// along the view, linear across a face, and is clamped per pixel: a street is
// one 220 m box whose far corners lie deep in the fog, its near road clear.
// The lights, summed: shared by the per-vertex shading (every level) and the
// per-pixel one (high), which runs it in the fragment shader instead.
const char* kLighting = R"(
uniform vec3 uAmbient;
uniform vec3 uAmbientGround;
uniform int uLightCount;
uniform vec4 uLightPosition[8];
uniform vec4 uLightColor[8];
uniform int uShadowedLight;
// `sun` scales the shadowed light's share (the sun's, under its shadow map).
vec3 lightAt(vec3 world, vec3 n, float sun) {
    // Hemisphere ambient: the sky's light from above, the street's bounce from below.
    vec3 light = mix(uAmbientGround, uAmbient, n.y * 0.5 + 0.5);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 toLight;
        float reach = 1.0;
        if (uLightPosition[i].w == 0.0) {
            toLight = uLightPosition[i].xyz;
        } else {
            vec3 d = uLightPosition[i].xyz - world;
            float dist = length(d);
            toLight = d / max(dist, 1e-4);
            reach = clamp(1.0 - dist / uLightColor[i].a, 0.0, 1.0);
            reach *= reach;
        }
        if (i == uShadowedLight) reach *= sun;
        light += uLightColor[i].rgb * max(dot(n, toLight), 0.0) * reach;
    }
    return light;
}
)";

const char* kCommonVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aUvTransform;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec2 uFog;
out vec2 vUv;
out vec4 vColor;
out vec3 vLight;
out float vFog;
out vec3 vWorld;
out vec3 vNormal;
vec3 normalOf(mat3 m, vec3 n) {
    // For translation-rotation-scale matrices M * S^-2 is the inverse transpose.
    vec3 squares = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    return normalize(m * (n / max(squares, vec3(1e-8))));
}
void shade(vec3 world, vec3 n) {
#ifdef PER_PIXEL
    vLight = vec3(1.0);
#else
    vLight = lightAt(world, n, 1.0);
#endif
    vWorld = world;
    vNormal = n;
    if (aUvTransform.z < 0.0) {
        // A negative scale is world metres per picture: mapped by world position on
        // the plane the face lies in, so a wall of any size shows its storeys at their size.
        vec3 a = abs(n);
        vec2 plane = a.y > 0.5 ? world.xz : (a.x > a.z ? vec2(world.z, world.y) : vec2(world.x, world.y));
        vUv = plane / -aUvTransform.zw + aUvTransform.xy;
    } else {
        vUv = aUv * aUvTransform.zw + aUvTransform.xy;
    }
    vColor = aColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
    // w is the depth along the view (1 for a map's orthographic view, whose fog starts far beyond).
    vFog = (gl_Position.w - uFog.x) / max(uFog.y - uFog.x, 1e-3);
#ifdef SUN_DEPTH
    SUN_DEPTH_SKIP
#endif
}
)";

const char* kRigidVertex = R"(
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    shade((model * vec4(aPosition, 1.0)).xyz, normalOf(mat3(model), aNormal));
}
)";

// Bone matrices sit in a float texture, 256 to a row, four texels (columns) each.
const char* kSkinnedVertex = R"(
layout(location = 9) in vec4 aBones;
layout(location = 10) in vec4 aWeights;
layout(location = 11) in float aBoneBase;
uniform highp sampler2D uBones;
mat4 bone(float index) {
    int i = int(aBoneBase + index + 0.5);
    int x = (i % 256) * 4;
    int y = i / 256;
    return mat4(texelFetch(uBones, ivec2(x, y), 0), texelFetch(uBones, ivec2(x + 1, y), 0),
                texelFetch(uBones, ivec2(x + 2, y), 0), texelFetch(uBones, ivec2(x + 3, y), 0));
}
void main() {
#ifdef ONE_BONE
    // The coarsest copies, a few pixels tall: each vertex follows its heaviest bone
    // (the copies keep it first), a quarter of the bone reads.
    mat4 skin = bone(aBones.x);
#else
    mat4 skin = bone(aBones.x) * aWeights.x + bone(aBones.y) * aWeights.y + bone(aBones.z) * aWeights.z +
                bone(aBones.w) * aWeights.w;
#endif
    shade((skin * vec4(aPosition, 1.0)).xyz, normalOf(mat3(skin), aNormal));
}
)";

const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vLight;
in float vFog;
in vec3 vWorld;
in vec3 vNormal;
uniform sampler2D uTexture;
uniform vec3 uFogColor;
#ifdef PER_PIXEL
uniform vec3 uCameraPosition;
#endif
out vec4 fragColor;
void main() {
    // Texture rows are stored top row first; uv v runs up from the bottom. Most of
    // the city is untextured, and a software rasteriser pays for every sample.
    vec4 base = vColor;
#ifdef TEXTURED
    base *= texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
#endif
    vec3 lit = base.rgb * vLight;
#ifdef PER_PIXEL
    vec3 n = normalize(vNormal);
    float sun = sunShadow(vWorld, n);
    lit = base.rgb * lightAt(vWorld, n, sun);
    // A soft sheen from the sun (the first light), which only per-pixel light can place.
    if (uLightCount > 0 && uLightPosition[0].w == 0.0) {
        vec3 h = normalize(uLightPosition[0].xyz + normalize(uCameraPosition - vWorld));
        lit += uLightColor[0].rgb * pow(max(dot(n, h), 0.0), 40.0) * 0.18 * (uShadowedLight == 0 ? sun : 1.0);
    }
#endif
    fragColor = vec4(mix(lit, uFogColor, clamp(vFog, 0.0, 1.0)), base.a);
}
)";

constexpr int kBonesPerRow = 256;

void appendInstance(std::vector<float>& out, const engine::Matrix4x4& model, engine::Color color,
                    engine::Vector2 offset, engine::Vector2 scale) {
    out.insert(out.end(), model.m, model.m + 16);
    out.insert(out.end(), {color.r, color.g, color.b, color.a, offset.x, offset.y, scale.x, scale.y});
}

struct Look {
    std::shared_ptr<const engine::Texture2D> texture;
    engine::Color color = engine::Color::white();
    engine::Vector2 offset{0, 0}, scale{1, 1};
};

engine::Color dimmed(engine::Color c, float brightness) {
    return {c.r * brightness, c.g * brightness, c.b * brightness, c.a};
}

Look lookOf(const engine::Renderer& renderer) {
    Look look;
    if (auto material = renderer.sharedMaterial()) {
        look.texture = material->mainTexture();
        look.color = material->color();
        look.offset = material->mainTextureOffset();
        look.scale = material->mainTextureScale();
    }
    return look;
}

}  // namespace

bool SceneRenderer::Program::build(const std::string& vertex, const char* fragment, std::string& error) {
    if (!program.build(vertex.c_str(), fragment, error)) return false;
    viewProjection = program.uniform("uViewProjection");
    texture = program.uniform("uTexture");
    ambient = program.uniform("uAmbient");
    lightCount = program.uniform("uLightCount");
    lightPosition = program.uniform("uLightPosition");
    lightColor = program.uniform("uLightColor");
    cameraPosition = program.uniform("uCameraPosition");
    fogColor = program.uniform("uFogColor");
    fog = program.uniform("uFog");
    bones = program.uniform("uBones");
    ambientGround = program.uniform("uAmbientGround");
    return true;
}

bool SceneRenderer::Shading::build(const std::string& vertex, const std::string& fragment, std::string& error,
                                   bool sampled) {
    if (!plain.build(vertex, fragment.c_str(), error)) return false;
    return !sampled || textured.build(vertex, ("#define TEXTURED 1\n" + fragment).c_str(), error);
}

std::vector<SceneRenderer::Program*> SceneRenderer::programsOf(std::initializer_list<Shading*> shadings) {
    std::vector<Program*> programs;
    for (Shading* shading : shadings)
        for (Program* program : {&shading->plain, &shading->textured})
            if (program->program.id()) programs.push_back(program);
    return programs;
}

bool SceneRenderer::init(std::string& error) {
    const std::string vertex = std::string(kLighting) + kCommonVertex;
    const std::string fragment = kFragmentShader;
    const std::string pixel = "#define PER_PIXEL 1\n";
    if (!m_rigid.build(vertex + kRigidVertex, fragment, error)) return false;
    if (!m_skinned.build(vertex + kSkinnedVertex, fragment, error)) return false;
    const std::string pixelFragment = pixel + kLighting + SunShadowMap::kSampling + fragment;
    if (!m_rigidPixel.build(pixel + vertex + kRigidVertex, pixelFragment, error)) return false;
    if (!m_skinnedPixel.build(pixel + vertex + kSkinnedVertex, pixelFragment, error)) return false;
    if (!m_skinnedOneBone.build("#define ONE_BONE 1\n" + vertex + kSkinnedVertex, fragment, error)) return false;
    const std::string depth = pixel + SunShadowMap::kDepthVertex;
    if (!m_rigidDepth.build(depth + vertex + kRigidVertex, SunShadowMap::kDepthFragment, error, false)) return false;
    if (!m_skinnedDepth.build(depth + vertex + kSkinnedVertex, SunShadowMap::kDepthFragment, error, false)) return false;
    if (!m_particles.init(error)) return false;
    if (!m_sky.init(error)) return false;
    if (!m_blobShadows.init(error)) return false;
    glGenBuffers(1, &m_instanceBuffer);
    glGenTextures(1, &m_boneTexture);
    glBindTexture(GL_TEXTURE_2D, m_boneTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

SceneRenderer::~SceneRenderer() {
    if (m_instanceBuffer) glDeleteBuffers(1, &m_instanceBuffer);
    if (m_boneTexture) glDeleteTextures(1, &m_boneTexture);
}

namespace {

float largestScale(const engine::Matrix4x4& m) {
    float sx = m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2];
    float sy = m.m[4] * m.m[4] + m.m[5] * m.m[5] + m.m[6] * m.m[6];
    float sz = m.m[8] * m.m[8] + m.m[9] * m.m[9] + m.m[10] * m.m[10];
    return std::sqrt(std::max({sx, sy, sz}));
}

}  // namespace

namespace {

// A sphere this small on screen (its radius in pixels) is drawn from the coarse copy: a
// figure beyond about 23 m at 720 lines. Below the second size, from the copy's own coarse
// copy: a figure in the haze beyond about 75 m. Below the third, from the last copy: a
// figure a few pixels tall deep in the fog, or a dot on the minimap.
constexpr float kCoarseBelowPixels = 40;
constexpr float kCoarserBelowPixels = 12;
constexpr float kCoarsestBelowPixels = 4;

// What the lowest quality gives up, so a software rasteriser keeps its frame rate
// (the higher levels keep the figures above):
// - coarse copies at twice those sizes (a figure beyond about 12 m, in the haze beyond 40 m,
//   a speck beyond 70 m), the coarse ones already skinned by one bone a vertex;
// - a nearer horizon: nothing beyond kLowDrawDistance, the fog closing in to end there;
// - nothing whose bounding sphere is under 3 pixels across: on the minimap the guns, wheels
//   and small props, specks that cost a mesh's every vertex each (people there are 5 pixels
//   across, cars 10); in the street, small props deep in the fog.
constexpr float kLowDetail = 2;
constexpr float kLowDrawDistance = 150;
constexpr float kLowDropBelowPixels = 1.5f;

}  // namespace

SceneRenderer::Batch& SceneRenderer::batchFor(const std::shared_ptr<const engine::Mesh>& mesh,
                                              const std::shared_ptr<const engine::Texture2D>& texture,
                                              bool transparent, bool skinned) {
    auto key = std::make_tuple(static_cast<const void*>(mesh.get()), static_cast<const void*>(texture.get()),
                               transparent, skinned);
    auto [it, added] = m_batchIndex.try_emplace(key, m_batches.size());
    if (added) {
        m_batches.emplace_back();
        m_batches.back().transparent = transparent;
        m_batches.back().skinned = skinned;
    }
    Batch& batch = m_batches[it->second];
    // Coarse copies are made with the mesh, when content builds it (engine/render/mesh_simplify.h).
    if (batch.mesh != mesh || added) {
        batch.levels[0] = mesh;
        for (int level = 1; level < kDetailLevels; ++level)
            batch.levels[level] = batch.levels[level - 1] ? batch.levels[level - 1]->coarse() : nullptr;
    }
    batch.mesh = mesh;  // keeps the asset alive while its batch is drawn
    batch.texture = texture;
    return batch;
}

engine::Color SceneRenderer::averageColour(const std::shared_ptr<const engine::Texture2D>& texture) {
    auto it = m_averages.find(texture.get());
    if (it != m_averages.end() && it->second.source.lock() == texture) return it->second.colour;
    if (auto flat = texture->flatColour()) return *flat;
    double sum[3] = {0, 0, 0};
    const auto pixels = texture->pixels();
    const std::size_t count = pixels.size() / 4;
    for (std::size_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) sum[k] += pixels[i * 4 + k];
    const double scale = count ? 1.0 / (255.0 * static_cast<double>(count)) : 0;
    engine::Color c{static_cast<float>(sum[0] * scale), static_cast<float>(sum[1] * scale),
                    static_cast<float>(sum[2] * scale), 1};
    m_averages[texture.get()] = {texture, c};
    return c;
}

void SceneRenderer::collect(engine::World& world, SceneStats& stats) {
    const auto* quality = world.findSubsystem<engine::RenderQuality>();
    const bool flatDetail = quality && quality->level() == engine::Quality::Low;
    for (auto& batch : m_batches) {
        batch.instances.clear();
        batch.bounds.clear();
    }
    m_bones.clear();
    ++m_frames;
    for (engine::Renderer* renderer : world.subsystem<engine::RenderScene>().renderers()) {
        // Most of a city's renderers are plain ones: asked first.
        auto* meshRenderer = dynamic_cast<engine::MeshRenderer*>(renderer);
        if (!meshRenderer) {
            auto* skinned = dynamic_cast<engine::SkinnedMeshRenderer*>(renderer);
            if (skinned && skinned->sharedMesh && skinned->sharedMesh->triangleCount() > 0) {
                addSkinned(*skinned, m_frames);
                ++stats.instances;
            }
            continue;
        }
        std::shared_ptr<const engine::Mesh> mesh = meshRenderer->mesh();
        if (!mesh || mesh->triangleCount() == 0) continue;
        Look look = lookOf(*renderer);
        if (flatDetail && look.texture && look.color.a >= 0.999f) {
            // Low quality: a solid surface's picture becomes its average colour, so the
            // rasteriser samples no texture over the streets and facades.
            engine::Color avg = averageColour(look.texture);
            look.color = {look.color.r * avg.r, look.color.g * avg.g, look.color.b * avg.b, look.color.a};
            look.texture = nullptr;
        }
        Batch& batch = batchFor(mesh, look.texture, look.color.a < 0.999f, false);
        const engine::Matrix4x4& model = renderer->gameObject().transform().localToWorldMatrix();
        appendInstance(batch.instances, model, look.color, look.offset, look.scale);
        engine::Vector3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
        batch.bounds.push_back({model.multiplyPoint((lo + hi) * 0.5f), (hi - lo).magnitude() * 0.5f * largestScale(model)});
        ++stats.instances;
    }
    // Batches nobody drew this frame go, so a dropped asset is not kept alive.
    std::vector<Batch> kept;
    m_batchIndex.clear();
    for (auto& batch : m_batches) {
        if (batch.instances.empty()) continue;
        m_batchIndex[std::make_tuple(static_cast<const void*>(batch.mesh.get()),
                                     static_cast<const void*>(batch.texture.get()), batch.transparent,
                                     batch.skinned)] = kept.size();
        kept.push_back(std::move(batch));
    }
    m_batches = std::move(kept);
    stats.batches = static_cast<int>(m_batches.size());
    for (auto it = m_skins.begin(); it != m_skins.end();)
        it = it->second.lastFrame != m_frames ? m_skins.erase(it) : std::next(it);
    if (m_frames % 120 == 0) m_assets.sweep();
}

void SceneRenderer::addSkinned(engine::SkinnedMeshRenderer& renderer, long long frame) {
    const auto& mesh = renderer.sharedMesh;
    const engine::Matrix4x4& rendererWorld = renderer.gameObject().transform().localToWorldMatrix();
    Look look = lookOf(renderer);
    bool transparent = look.color.a < 0.999f;
    engine::Vector3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
    float meshRadius = (hi - lo).magnitude() * 0.5f * largestScale(rendererWorld);
    if (mesh->boneWeights().empty()) {
        // A rig without weights is a plain mesh where its renderer stands.
        Batch& batch = batchFor(mesh, look.texture, transparent, false);
        appendInstance(batch.instances, rendererWorld, look.color, look.offset, look.scale);
        batch.bounds.push_back({rendererWorld.multiplyPoint((lo + hi) * 0.5f), meshRadius});
        return;
    }
    Skin& s = m_skins[&renderer];
    if (s.mesh.lock() != mesh) {
        s = Skin{};
        s.mesh = mesh;
        const auto& bindPoses = mesh->bindPoses();
        for (engine::Transform* t : renderer.resolveBones()) {
            s.bones.emplace_back(t);
            std::size_t i = s.toBone.size();
            // A file's bind pose when it has one; else the pose the bones have now.
            // A missing bone holds its vertices where the renderer is.
            if (i < bindPoses.size())
                s.toBone.push_back(bindPoses[i]);
            else
                s.toBone.push_back(t ? t->localToWorldMatrix().inverse() * rendererWorld : engine::Matrix4x4{});
        }
    }
    s.lastFrame = frame;
    // Each bone's matrix now, times where the mesh sat in that bone at bind time.
    const float base = static_cast<float>(m_bones.size() / 16);
    engine::Vector3 boxLo = rendererWorld.multiplyPoint((lo + hi) * 0.5f), boxHi = boxLo;
    bool first = true;
    for (std::size_t i = 0; i < s.toBone.size(); ++i) {
        const engine::Transform* t = s.bones[i].get();
        engine::Matrix4x4 m = t ? t->localToWorldMatrix() * s.toBone[i] : rendererWorld;
        m_bones.insert(m_bones.end(), m.m, m.m + 16);
        if (t) {
            engine::Vector3 p = t->position();
            if (first) boxLo = boxHi = p, first = false;
            boxLo = {std::min(boxLo.x, p.x), std::min(boxLo.y, p.y), std::min(boxLo.z, p.z)};
            boxHi = {std::max(boxHi.x, p.x), std::max(boxHi.y, p.y), std::max(boxHi.z, p.z)};
        }
    }
    Batch& batch = batchFor(mesh, look.texture, transparent, true);
    appendInstance(batch.instances, engine::Matrix4x4{}, look.color, look.offset, look.scale);
    batch.instances.insert(batch.instances.end(), {base, 0, 0, 0});
    // Limbs reach past the bones: the bones' box grown by half the mesh.
    batch.bounds.push_back({(boxLo + boxHi) * 0.5f, (boxHi - boxLo).magnitude() * 0.5f + meshRadius * 0.5f});
}

void SceneRenderer::uploadBones() {
    if (m_bones.empty()) return;
    std::size_t matrices = m_bones.size() / 16;
    int rows = static_cast<int>((matrices + kBonesPerRow - 1) / kBonesPerRow);
    m_bones.resize(static_cast<std::size_t>(rows) * kBonesPerRow * 16, 0.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_boneTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (rows != m_boneRows) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kBonesPerRow * 4, rows, 0, GL_RGBA, GL_FLOAT, m_bones.data());
        m_boneRows = rows;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kBonesPerRow * 4, rows, GL_RGBA, GL_FLOAT, m_bones.data());
    }
    glActiveTexture(GL_TEXTURE0);
}

void SceneRenderer::cull(const float planes[6][4], engine::Vector3 eye, const ScreenScale& scale, SceneStats& stats) {
    m_instanceData.clear();
    for (Batch& batch : m_batches) {
        batch.nearest = 1e30f;
        const int floats = batch.floats();
        // The finest level whose size this instance still fills; the chain may end sooner.
        int deepest = 0;
        while (deepest + 1 < kDetailLevels && batch.levels[deepest + 1]) ++deepest;
        for (auto& indices : m_levelIndices) indices.clear();
        for (std::size_t i = 0; i < batch.bounds.size(); ++i) {
            const Sphere& b = batch.bounds[i];
            bool in = true;
            for (int p = 0; p < 6 && in; ++p)
                in = planes[p][0] * b.centre.x + planes[p][1] * b.centre.y + planes[p][2] * b.centre.z + planes[p][3] >=
                     -b.radius;
            if (!in) {
                ++stats.culled;
                continue;
            }
            float distanceSquared = (b.centre - eye).sqrMagnitude();
            // Compared squared, so no root per instance: pixels² against size² × distance².
            const float pixels = b.radius * scale.pixelsPerUnit;
            const float reach = scale.orthographic ? 1.0f : distanceSquared;
            if (pixels * pixels < scale.dropBelow * scale.dropBelow * reach) {
                ++stats.culled;
                ++stats.tooSmall;
                continue;
            }
            batch.nearest = std::min(batch.nearest, distanceSquared);
            int level = 0;
            if (deepest > 0 && scale.pixelsPerUnit > 0) {
                if (pixels * pixels < scale.coarsestBelow * scale.coarsestBelow * reach)
                    level = 3;
                else if (pixels * pixels < scale.coarserBelow * scale.coarserBelow * reach)
                    level = 2;
                else if (pixels * pixels < scale.coarseBelow * scale.coarseBelow * reach)
                    level = 1;
                level = std::min(level, deepest);
            }
            m_levelIndices[level].push_back({distanceSquared, i});
        }
        for (int level = 0; level < kDetailLevels; ++level) {
            auto& indices = m_levelIndices[level];
            // Solid instances near to far, so the depth test spares the rasteriser what they
            // hide; see-through ones far to near, so each blends over what lies behind it.
            if (batch.transparent)
                std::sort(indices.begin(), indices.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            else
                std::sort(indices.begin(), indices.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            batch.firstByte[level] = m_instanceData.size() * sizeof(float);
            batch.visible[level] = static_cast<int>(indices.size());
            for (const auto& entry : indices) {
                const float* from = &batch.instances[entry.second * static_cast<std::size_t>(floats)];
                m_instanceData.insert(m_instanceData.end(), from, from + floats);
            }
            if (level > 0) stats.coarse += batch.visible[level];
        }
    }
    // Opaque batches front to back (by their nearest centre), so the depth test spares
    // the rasteriser the pixels hidden behind them.
    m_order.clear();
    for (std::size_t i = 0; i < m_batches.size(); ++i) m_order.push_back(i);
    std::stable_sort(m_order.begin(), m_order.end(),
                     [this](std::size_t a, std::size_t b) { return m_batches[a].nearest < m_batches[b].nearest; });
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instanceData.size() * sizeof(float)),
                 m_instanceData.empty() ? nullptr : m_instanceData.data(), GL_STREAM_DRAW);
}

void SceneRenderer::bindInstances(const Batch& batch, std::size_t firstByte) {
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    const GLsizei stride = batch.floats() * static_cast<GLsizei>(sizeof(float));
    for (int i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(3 + i);
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(firstByte + i * 4 * sizeof(float)));
        glVertexAttribDivisor(3 + i, 1);
    }
    if (batch.skinned) {
        glEnableVertexAttribArray(11);
        glVertexAttribPointer(11, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(firstByte + kInstanceFloats * sizeof(float)));
        glVertexAttribDivisor(11, 1);
    } else {
        glDisableVertexAttribArray(11);
    }
}

void SceneRenderer::drawBatches(bool transparent, SceneStats& stats) {
    // Rigid batches first, then the rigs, then the rigs' coarsest copies following one bone
    // a vertex; within each, a switch where a batch with a texture follows one without.
    struct Pass {
        bool skinned;
        int fromLevel, toLevel;
        Shading* shading;
    };
    const Pass passes[] = {{false, 0, kDetailLevels, m_activeRigid},
                           {true, 0, m_oneBoneFrom, m_activeSkinned},
                           {true, m_oneBoneFrom, kDetailLevels, m_activeOneBone}};
    for (const Pass& pass : passes) {
        const Program* bound = nullptr;
        for (std::size_t index : m_order) {
            const Batch& batch = m_batches[index];
            if (batch.transparent != transparent || batch.skinned != pass.skinned) continue;
            int count = 0;
            for (int level = pass.fromLevel; level < pass.toLevel; ++level)
                count += batch.levels[level] ? batch.visible[level] : 0;
            if (count == 0) continue;
            const Program& program = pass.shading->forBatch(batch.texture != nullptr);
            if (&program != bound) {
                glUseProgram(program.program.id());
                bound = &program;
            }
            if (batch.texture) glBindTexture(GL_TEXTURE_2D, m_assets.texture(batch.texture));
            for (int level = pass.fromLevel; level < pass.toLevel; ++level) {
                if (!batch.levels[level] || batch.visible[level] == 0) continue;
                const GpuMesh& gpu = m_assets.mesh(batch.levels[level]);
                glBindVertexArray(gpu.vertexArray);
                bindInstances(batch, batch.firstByte[level]);
                glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr, batch.visible[level]);
                ++stats.drawCalls;
                stats.triangles += static_cast<long long>(gpu.indexCount / 3) * batch.visible[level];
            }
        }
    }
}

void SceneRenderer::drawParticles(engine::World& world, const engine::Matrix4x4& viewProjection,
                                  const engine::Transform& camera, engine::Color fog, float fogStart, float fogEnd,
                                  float brightness, SceneStats& stats) {
    ParticleView view;
    view.viewProjection = viewProjection;
    view.eye = camera.position();
    view.right = camera.right();
    view.up = camera.up();
    view.forward = camera.forward();
    view.fogColor = {fog.r, fog.g, fog.b};
    view.fogStart = fogStart;
    view.fogEnd = fogEnd;
    view.brightness = brightness;
    ParticleStats drawn = m_particles.drawWorld(world, view, m_assets);
    stats.drawCalls += drawn.drawCalls;
    stats.particles += drawn.particles;
}

const engine::Camera* SceneRenderer::firstPerspective(const std::vector<engine::Camera*>& cameras) {
    for (const engine::Camera* camera : cameras)
        if (!camera->orthographic && !camera->clearDepthOnly) return camera;
    return nullptr;
}

bool SceneRenderer::drawSunShadow(const engine::Camera& camera, engine::Vector3 towardSun, SceneStats& stats) {
    m_sunView = SunShadowMap::viewFor(towardSun, camera.gameObject().transform());
    if (!m_sunShadow.begin()) return false;
    // The solid batches again, culled to the sun's box, through depth-only programs.
    SceneStats pass;
    // A figure covering few of the map's texels casts from its coarse copy, as it is drawn on screen.
    ScreenScale scale;
    scale.orthographic = true;
    scale.pixelsPerUnit = SunShadowMap::kSize / (2 * SunShadowMap::kHalfExtent);
    scale.coarseBelow = kCoarseBelowPixels;
    scale.coarserBelow = kCoarserBelowPixels;
    scale.coarsestBelow = kCoarsestBelowPixels;
    cull(m_sunView.planes, m_sunView.focus, scale, pass);
    Shading* rigid = m_activeRigid;
    Shading* skinned = m_activeSkinned;
    m_activeRigid = &m_rigidDepth;
    m_activeSkinned = m_activeOneBone = &m_skinnedDepth;
    for (Program* program : programsOf({m_activeRigid, m_activeSkinned})) {
        glUseProgram(program->program.id());
        glUniformMatrix4fv(program->viewProjection, 1, GL_FALSE, m_sunView.viewProjection.m);
        glUniform1i(program->bones, 1);
    }
    drawBatches(false, pass);
    m_activeRigid = rigid;
    m_activeSkinned = skinned;
    m_activeOneBone = &m_skinnedOneBone;
    m_sunShadow.end();
    stats.shadowDrawCalls += pass.drawCalls;
    for (const Batch& batch : m_batches)
        if (!batch.transparent) stats.shadowCasters += batch.anyVisible();
    return true;
}

SceneStats SceneRenderer::draw(engine::World& world, int width, int height, float veil) {
    return drawWorld(world, width, height, 1 - std::clamp(veil, 0.0f, 1.0f));
}

SceneStats SceneRenderer::drawWorld(engine::World& world, int width, int height, float brightness) {
    SceneStats stats;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    engine::RenderScene& scene = world.subsystem<engine::RenderScene>();
    std::vector<engine::Camera*> cameras = scene.cameras();
    if (cameras.empty()) return stats;
    collect(world, stats);
    uploadBones();

    const engine::Sky* sky = scene.sky();
    engine::Vector3 sunDirection{0.3f, 1.0f, 0.2f};
    bool sunFound = false;
    int sunLight = -1;
    // Lights: directions point toward the light; colour carries the intensity, alpha the range.
    float lightPosition[kMaxLights * 4] = {}, lightColor[kMaxLights * 4] = {};
    int lightCount = 0;
    for (engine::Light* light : scene.lights()) {
        if (lightCount == kMaxLights) break;
        const engine::Transform& t = light->gameObject().transform();
        float* p = &lightPosition[lightCount * 4];
        float* c = &lightColor[lightCount * 4];
        if (light->type == engine::Light::Type::Directional) {
            engine::Vector3 d = -t.forward();
            if (!sunFound) sunDirection = d, sunFound = true, sunLight = lightCount;
            p[0] = d.x, p[1] = d.y, p[2] = d.z, p[3] = 0;
        } else {
            engine::Vector3 at = t.position();
            p[0] = at.x, p[1] = at.y, p[2] = at.z, p[3] = 1;
        }
        // A veil over the picture dims every light alike (alpha is the range, not light).
        const float strength = light->intensity() * brightness;
        c[0] = light->color.r * strength, c[1] = light->color.g * strength, c[2] = light->color.b * strength;
        c[3] = light->range();
        ++lightCount;
    }
    if (lightCount == 0) {
        // An unlit scene would read as flat silhouettes: a soft sun from above stands in.
        engine::Vector3 d = engine::Vector3{0.3f, 1.0f, 0.2f}.normalized();
        lightPosition[0] = d.x, lightPosition[1] = d.y, lightPosition[2] = d.z;
        lightColor[0] = lightColor[1] = lightColor[2] = 0.7f * brightness;
        lightCount = 1;
    }
    // High quality lights every pixel; the lower levels every vertex.
    const auto* quality = world.findSubsystem<engine::RenderQuality>();
    const bool perPixel = quality && quality->traits().perPixelLight;
    const bool low = quality && quality->level() == engine::Quality::Low;
    // One bone a vertex for the rigs' coarse copies (low) or only the coarsest (medium); high
    // skins and lights every copy in full.
    m_oneBoneFrom = perPixel ? kDetailLevels : low ? 1 : 2;
    m_activeRigid = perPixel ? &m_rigidPixel : &m_rigid;
    m_activeSkinned = perPixel ? &m_skinnedPixel : &m_skinned;
    for (Program* program : programsOf({m_activeRigid, m_activeSkinned, &m_skinnedOneBone})) {
        glUseProgram(program->program.id());
        glUniform1i(program->texture, 0);
        glUniform1i(program->bones, 1);
        const engine::Color ambient = dimmed(sky ? sky->ambientSky : engine::Color{0.38f, 0.40f, 0.45f, 1}, brightness);
        const engine::Color ambientGround = dimmed(sky ? sky->ambientGround : engine::Color{0.38f, 0.40f, 0.45f, 1}, brightness);
        glUniform3f(program->ambient, ambient.r, ambient.g, ambient.b);
        glUniform3f(program->ambientGround, ambientGround.r, ambientGround.g, ambientGround.b);
        glUniform1i(program->lightCount, lightCount);
        glUniform4fv(program->lightPosition, kMaxLights, lightPosition);
        glUniform4fv(program->lightColor, kMaxLights, lightColor);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_boneTexture);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Turning +z forward into GL's -z mirrors the scene, so outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    const engine::Camera* sunCamera = quality && quality->traits().sunShadowMap && sunFound ? firstPerspective(cameras) : nullptr;
    const int sunIndex = sunCamera && drawSunShadow(*sunCamera, sunDirection.normalized(), stats) ? sunLight : -1;
    glEnable(GL_SCISSOR_TEST);

    for (engine::Camera* camera : cameras) {
        engine::Rect r = camera->rect();
        int x = static_cast<int>(std::lround(r.x * width)), y = static_cast<int>(std::lround(r.y * height));
        int w = static_cast<int>(std::lround(r.width * width)), h = static_cast<int>(std::lround(r.height * height));
        if (w <= 0 || h <= 0) continue;
        ++stats.cameras;
        glViewport(x, y, w, h);
        glScissor(x, y, w, h);
        engine::Color bg = dimmed(camera->backgroundColor, brightness);
        glClearColor(bg.r, bg.g, bg.b, 1);
        glDepthMask(GL_TRUE);
        glClear(camera->clearDepthOnly ? GL_DEPTH_BUFFER_BIT : (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));

        const engine::Transform& t = camera->gameObject().transform();
        float aspect = static_cast<float>(w) / static_cast<float>(h);
        float farPlane = camera->farClipPlane();
        // The same view the scripts' `expect drawn` and `expect screen` work out.
        engine::Matrix4x4 viewProjection = engine::viewProjection(*camera, aspect);
        engine::Frustum frustum(viewProjection);
        engine::Vector3 eye = t.position();
        const bool nearHorizon = low && !camera->orthographic && farPlane > kLowDrawDistance;
        if (nearHorizon) {
            // The far plane pulled in for culling: nothing wholly beyond the distance along the view.
            const engine::Vector3 ahead = t.forward();
            float* plane = frustum.planes[5];
            plane[0] = -ahead.x, plane[1] = -ahead.y, plane[2] = -ahead.z;
            plane[3] = ahead.x * eye.x + ahead.y * eye.y + ahead.z * eye.z + kLowDrawDistance;
        }
        // Pixels per unit of radius: at unit distance half the view's height over tan(fov / 2);
        // seen straight down (the minimap) the same at every distance.
        ScreenScale scale;
        scale.orthographic = camera->orthographic;
        scale.pixelsPerUnit = camera->orthographic
                                  ? static_cast<float>(h) / 2 / std::max(camera->orthographicSize, 1e-3f)
                                  : static_cast<float>(h) / 2 / std::tan(camera->fieldOfView() * 3.14159265f / 360.0f);
        scale.coarseBelow = kCoarseBelowPixels * (low ? kLowDetail : 1);
        scale.coarserBelow = kCoarserBelowPixels * (low ? kLowDetail : 1);
        scale.coarsestBelow = kCoarsestBelowPixels * (low ? kLowDetail : 1);
        scale.dropBelow = low ? kLowDropBelowPixels : 0;
        cull(frustum.planes, eye, scale, stats);
        // Orthographic views (maps) are not fogged; under a sky the air fades to its horizon.
        const bool skyDrawn = sky && !camera->orthographic && !camera->clearDepthOnly;
        float fogEnd = camera->orthographic ? 1e9f : std::min(farPlane, sky ? sky->fogEnd : 320.0f);
        float fogStart = camera->orthographic ? 1e8f : std::min(sky ? sky->fogStart : 80.0f, farPlane * 0.3f);
        if (nearHorizon) {
            fogEnd = std::min(fogEnd, kLowDrawDistance);
            fogStart = std::min(fogStart, fogEnd * 0.4f);
        }
        engine::Color fogColour = sky && !camera->orthographic ? dimmed(sky->horizon, brightness) : bg;
        for (Program* program : programsOf({m_activeRigid, m_activeSkinned, &m_skinnedOneBone})) {
            glUseProgram(program->program.id());
            glUniformMatrix4fv(program->viewProjection, 1, GL_FALSE, viewProjection.m);
            glUniform3f(program->cameraPosition, eye.x, eye.y, eye.z);
            glUniform3f(program->fogColor, fogColour.r, fogColour.g, fogColour.b);
            glUniform2f(program->fog, fogStart, fogEnd);
            if (perPixel) m_sunShadow.bind(program->program.id(), m_sunView, sunIndex, sunIndex >= 0 && !camera->orthographic);
        }

        glDisable(GL_BLEND);
        drawBatches(false, stats);
        if (skyDrawn) m_sky.draw(*sky, viewProjection, eye, sunDirection.normalized(), brightness);
        if (!camera->orthographic) {
            // Far shadows are a few pixels each and cost a software rasteriser the most: the lower
            // levels draw only the near ones.
            const float reach = !quality ? BlobShadowRenderer::kReach
                                : quality->level() == engine::Quality::Low    ? 40.0f
                                : quality->level() == engine::Quality::Medium ? 70.0f
                                                                              : BlobShadowRenderer::kReach;
            m_blobShadows.prepare(sunIndex >= 0 ? m_sunShadow.blobsBesideMap(scene.blobShadows(), m_sunView)
                                                : scene.blobShadows(),
                                  eye, reach);
            stats.blobShadows += m_blobShadows.draw(viewProjection, eye, fogStart, fogEnd);
        }
        glEnable(GL_BLEND);
        // Colour blends; the target's alpha keeps the opaque 1 (screenshots read it).
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glDepthMask(GL_FALSE);
        drawBatches(true, stats);
        drawParticles(world, viewProjection, t, fogColour, fogStart, fogEnd, brightness, stats);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, width, height);
    return stats;
}

}  // namespace present
