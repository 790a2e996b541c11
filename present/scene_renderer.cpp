#include "present/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "present/gl.h"

namespace present {

namespace {

constexpr int kMaxLights = 8;

// Lighting and fog are worked out per vertex: the city is boxes and low
// rigs, whose faces light evenly, and under a software rasteriser (llvmpipe)
// the per-pixel loop over the lights was three quarters of the frame.
const char* kVertexShader = R"(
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
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec4 uLightPosition[8];
uniform vec4 uLightColor[8];
uniform vec3 uCameraPosition;
uniform vec2 uFog;
out vec2 vUv;
out vec4 vColor;
out vec3 vLight;
out float vFog;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 m = mat3(model);
    // For translation-rotation-scale matrices M * S^-2 is the inverse transpose.
    vec3 squares = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vec3 n = normalize(m * (aNormal / max(squares, vec3(1e-8))));
    vec3 light = uAmbient;
    for (int i = 0; i < uLightCount; ++i) {
        vec3 toLight;
        float reach = 1.0;
        if (uLightPosition[i].w == 0.0) {
            toLight = uLightPosition[i].xyz;
        } else {
            vec3 d = uLightPosition[i].xyz - world.xyz;
            float dist = length(d);
            toLight = d / max(dist, 1e-4);
            reach = clamp(1.0 - dist / uLightColor[i].a, 0.0, 1.0);
            reach *= reach;
        }
        light += uLightColor[i].rgb * max(dot(n, toLight), 0.0) * reach;
    }
    vLight = light;
    vFog = clamp((distance(world.xyz, uCameraPosition) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
    vUv = aUv * aUvTransform.zw + aUvTransform.xy;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vLight;
in float vFog;
uniform sampler2D uTexture;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    // Texture rows are stored top row first; uv v runs up from the bottom.
    vec4 base = texture(uTexture, vec2(vUv.x, 1.0 - vUv.y)) * vColor;
    fragColor = vec4(mix(base.rgb * vLight, uFogColor, vFog), base.a);
}
)";

engine::Matrix4x4 perspective(float fovDegrees, float aspect, float nearPlane, float farPlane) {
    engine::Matrix4x4 p;
    float f = 1.0f / std::tan(fovDegrees * 3.14159265f / 360.0f);
    p.m[0] = f / aspect;
    p.m[5] = f;
    p.m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    p.m[11] = -1;
    p.m[14] = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    p.m[15] = 0;
    return p;
}

engine::Matrix4x4 orthographic(float size, float aspect, float nearPlane, float farPlane) {
    engine::Matrix4x4 p;
    p.m[0] = 1 / (size * aspect);
    p.m[5] = 1 / size;
    p.m[10] = -2 / (farPlane - nearPlane);
    p.m[14] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return p;
}

// The engine looks down +z; GL's eye space looks down -z.
engine::Matrix4x4 viewOf(const engine::Transform& t) {
    engine::Matrix4x4 flip;
    flip.m[10] = -1;
    return flip * engine::Matrix4x4::trs(t.position(), t.rotation(), {1, 1, 1}).inverse();
}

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

bool SceneRenderer::init(std::string& error) {
    if (!m_program.build(kVertexShader, kFragmentShader, error)) return false;
    m_uViewProjection = m_program.uniform("uViewProjection");
    m_uTexture = m_program.uniform("uTexture");
    m_uAmbient = m_program.uniform("uAmbient");
    m_uLightCount = m_program.uniform("uLightCount");
    m_uLightPosition = m_program.uniform("uLightPosition");
    m_uLightColor = m_program.uniform("uLightColor");
    m_uCameraPosition = m_program.uniform("uCameraPosition");
    m_uFogColor = m_program.uniform("uFogColor");
    m_uFog = m_program.uniform("uFog");
    glGenBuffers(1, &m_instanceBuffer);
    return true;
}

SceneRenderer::~SceneRenderer() {
    for (auto& [key, skin] : m_skins) {
        glDeleteVertexArrays(1, &skin.gpu.vertexArray);
        glDeleteBuffers(1, &skin.gpu.vertexBuffer);
        glDeleteBuffers(1, &skin.gpu.indexBuffer);
    }
    if (m_instanceBuffer) glDeleteBuffers(1, &m_instanceBuffer);
}

void SceneRenderer::collect(engine::World& world, SceneStats& stats) {
    for (auto& batch : m_batches) batch.instances.clear();
    m_liveSkins.clear();
    ++m_frames;
    for (engine::Renderer* renderer : world.subsystem<engine::RenderScene>().renderers()) {
        if (auto* skinned = dynamic_cast<engine::SkinnedMeshRenderer*>(renderer)) {
            if (skinned->sharedMesh && skinned->sharedMesh->triangleCount() > 0) {
                skin(*skinned, m_frames);
                ++stats.instances;
            }
            continue;
        }
        auto* meshRenderer = dynamic_cast<engine::MeshRenderer*>(renderer);
        if (!meshRenderer) continue;
        std::shared_ptr<const engine::Mesh> mesh = meshRenderer->mesh();
        if (!mesh || mesh->triangleCount() == 0) continue;
        Look look = lookOf(*renderer);
        bool transparent = look.color.a < 0.999f;
        auto key = std::make_tuple(static_cast<const void*>(mesh.get()),
                                   static_cast<const void*>(look.texture.get()), transparent);
        auto [it, added] = m_batchIndex.try_emplace(key, m_batches.size());
        if (added) m_batches.push_back({mesh, look.texture, transparent, {}, 0});
        Batch& batch = m_batches[it->second];
        batch.mesh = mesh;  // keeps the asset alive while its batch is drawn
        batch.texture = look.texture;
        appendInstance(batch.instances, renderer->gameObject().transform().localToWorldMatrix(), look.color,
                       look.offset, look.scale);
        ++stats.instances;
    }
    // Batches nobody drew this frame go, so a dropped asset is not kept alive.
    std::vector<Batch> kept;
    m_batchIndex.clear();
    m_instanceData.clear();
    for (auto& batch : m_batches) {
        if (batch.instances.empty()) continue;
        batch.firstByte = m_instanceData.size() * sizeof(float);
        m_instanceData.insert(m_instanceData.end(), batch.instances.begin(), batch.instances.end());
        m_batchIndex[std::make_tuple(static_cast<const void*>(batch.mesh.get()),
                                     static_cast<const void*>(batch.texture.get()), batch.transparent)] = kept.size();
        kept.push_back(std::move(batch));
    }
    m_batches = std::move(kept);
    stats.batches = static_cast<int>(m_batches.size());
    for (auto it = m_skins.begin(); it != m_skins.end();) {
        if (it->second.lastFrame != m_frames) {
            glDeleteVertexArrays(1, &it->second.gpu.vertexArray);
            glDeleteBuffers(1, &it->second.gpu.vertexBuffer);
            glDeleteBuffers(1, &it->second.gpu.indexBuffer);
            it = m_skins.erase(it);
        } else {
            ++it;
        }
    }
    if (m_frames % 120 == 0) m_assets.sweep();
}

void SceneRenderer::skin(engine::SkinnedMeshRenderer& renderer, long long frame) {
    const auto& mesh = renderer.sharedMesh;
    Skin& s = m_skins[&renderer];
    const engine::Matrix4x4& rendererWorld = renderer.gameObject().transform().localToWorldMatrix();
    if (s.mesh.lock() != mesh) {
        if (s.gpu.vertexArray) {
            glDeleteVertexArrays(1, &s.gpu.vertexArray);
            glDeleteBuffers(1, &s.gpu.vertexBuffer);
            glDeleteBuffers(1, &s.gpu.indexBuffer);
        }
        s = Skin{};
        s.mesh = mesh;
        s.toBone.clear();
        for (const auto& bone : renderer.bones) {
            const engine::Transform* t = bone.get();
            s.toBone.push_back(t ? t->localToWorldMatrix().inverse() * rendererWorld : engine::Matrix4x4{});
        }
        s.gpu.indexCount = static_cast<int>(mesh->indices().size());
        glGenVertexArrays(1, &s.gpu.vertexArray);
        glBindVertexArray(s.gpu.vertexArray);
        glGenBuffers(1, &s.gpu.vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, s.gpu.vertexBuffer);
        glGenBuffers(1, &s.gpu.indexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.gpu.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices().size() * 4),
                     mesh->indices().data(), GL_STATIC_DRAW);
        constexpr GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        glBindVertexArray(0);
    }
    s.lastFrame = frame;
    // Each bone's matrix now, times where the mesh sat in that bone at bind time.
    std::vector<engine::Matrix4x4> skinning(s.toBone.size());
    for (std::size_t i = 0; i < s.toBone.size(); ++i) {
        const engine::Transform* t = i < renderer.bones.size() ? renderer.bones[i].get() : nullptr;
        skinning[i] = t ? t->localToWorldMatrix() * s.toBone[i] : rendererWorld;
    }
    const auto& positions = mesh->positions();
    const auto& normals = mesh->normals();
    const auto& uvs = mesh->uvs();
    const auto& weights = mesh->boneWeights();
    s.vertices.resize(positions.size() * 8);
    for (std::size_t v = 0; v < positions.size(); ++v) {
        engine::Vector3 p{0, 0, 0}, n{0, 0, 0};
        engine::Vector3 normal = normals.empty() ? engine::Vector3{0, 1, 0} : normals[v];
        if (weights.empty()) {
            p = rendererWorld.multiplyPoint(positions[v]);
            n = rendererWorld.multiplyVector(normal);
        } else {
            for (int k = 0; k < 4; ++k) {
                float w = weights[v].weights[k];
                if (w <= 0) continue;
                int bone = weights[v].bones[k];
                const engine::Matrix4x4& m =
                    bone >= 0 && static_cast<std::size_t>(bone) < skinning.size() ? skinning[bone] : rendererWorld;
                p += m.multiplyPoint(positions[v]) * w;
                n += m.multiplyVector(normal) * w;
            }
        }
        engine::Vector2 uv = uvs.empty() ? engine::Vector2{0, 0} : uvs[v];
        float* out = &s.vertices[v * 8];
        out[0] = p.x, out[1] = p.y, out[2] = p.z, out[3] = n.x, out[4] = n.y, out[5] = n.z, out[6] = uv.x,
        out[7] = uv.y;
    }
    glBindBuffer(GL_ARRAY_BUFFER, s.gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.vertices.size() * sizeof(float)), s.vertices.data(),
                 GL_STREAM_DRAW);
    Look look = lookOf(renderer);
    s.texture = look.texture;
    s.color = look.color;
    s.transparent = look.color.a < 0.999f;
    m_liveSkins.push_back(&s);
}

void SceneRenderer::bindInstances(std::size_t firstByte) {
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    constexpr GLsizei stride = kInstanceFloats * sizeof(float);
    for (int i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(3 + i);
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(firstByte + i * 4 * sizeof(float)));
        glVertexAttribDivisor(3 + i, 1);
    }
}

void SceneRenderer::drawBatches(bool transparent, SceneStats& stats) {
    for (const Batch& batch : m_batches) {
        if (batch.transparent != transparent) continue;
        const GpuMesh& gpu = m_assets.mesh(batch.mesh);
        glBindVertexArray(gpu.vertexArray);
        bindInstances(batch.firstByte);
        glBindTexture(GL_TEXTURE_2D, batch.texture ? m_assets.texture(batch.texture) : m_assets.white());
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.instances.size() / kInstanceFloats));
        ++stats.drawCalls;
    }
    for (const Skin* s : m_liveSkins) {
        if (s->transparent != transparent) continue;
        glBindVertexArray(s->gpu.vertexArray);
        // Skinned vertices are already in world space: constant identity instance values.
        for (int i = 0; i < 4; ++i) glVertexAttrib4f(3 + i, i == 0, i == 1, i == 2, i == 3);
        glVertexAttrib4f(7, s->color.r, s->color.g, s->color.b, s->color.a);
        glVertexAttrib4f(8, 0, 0, 1, 1);
        glBindTexture(GL_TEXTURE_2D, s->texture ? m_assets.texture(s->texture) : m_assets.white());
        glDrawElements(GL_TRIANGLES, s->gpu.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
}

SceneStats SceneRenderer::draw(engine::World& world, int width, int height) {
    SceneStats stats;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    engine::RenderScene& scene = world.subsystem<engine::RenderScene>();
    std::vector<engine::Camera*> cameras = scene.cameras();
    if (cameras.empty()) return stats;
    collect(world, stats);

    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instanceData.size() * sizeof(float)),
                 m_instanceData.empty() ? nullptr : m_instanceData.data(), GL_STREAM_DRAW);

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
            p[0] = d.x, p[1] = d.y, p[2] = d.z, p[3] = 0;
        } else {
            engine::Vector3 at = t.position();
            p[0] = at.x, p[1] = at.y, p[2] = at.z, p[3] = 1;
        }
        c[0] = light->color.r * light->intensity(), c[1] = light->color.g * light->intensity();
        c[2] = light->color.b * light->intensity(), c[3] = light->range();
        ++lightCount;
    }
    if (lightCount == 0) {
        // An unlit scene would read as flat silhouettes: a soft sun from above stands in.
        engine::Vector3 d = engine::Vector3{0.3f, 1.0f, 0.2f}.normalized();
        lightPosition[0] = d.x, lightPosition[1] = d.y, lightPosition[2] = d.z;
        lightColor[0] = lightColor[1] = lightColor[2] = 0.7f;
        lightCount = 1;
    }

    glUseProgram(m_program.id());
    glUniform1i(m_uTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glUniform3f(m_uAmbient, 0.38f, 0.40f, 0.45f);
    glUniform1i(m_uLightCount, lightCount);
    glUniform4fv(m_uLightPosition, kMaxLights, lightPosition);
    glUniform4fv(m_uLightColor, kMaxLights, lightColor);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Turning +z forward into GL's -z mirrors the scene, so outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    glEnable(GL_SCISSOR_TEST);

    for (engine::Camera* camera : cameras) {
        engine::Rect r = camera->rect();
        int x = static_cast<int>(std::lround(r.x * width)), y = static_cast<int>(std::lround(r.y * height));
        int w = static_cast<int>(std::lround(r.width * width)), h = static_cast<int>(std::lround(r.height * height));
        if (w <= 0 || h <= 0) continue;
        ++stats.cameras;
        glViewport(x, y, w, h);
        glScissor(x, y, w, h);
        engine::Color bg = camera->backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1);
        glDepthMask(GL_TRUE);
        glClear(camera->clearDepthOnly ? GL_DEPTH_BUFFER_BIT : (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));

        const engine::Transform& t = camera->gameObject().transform();
        float aspect = static_cast<float>(w) / static_cast<float>(h);
        float nearPlane = camera->nearClipPlane(), farPlane = camera->farClipPlane();
        engine::Matrix4x4 projection = camera->orthographic
                                           ? orthographic(camera->orthographicSize, aspect, nearPlane, farPlane)
                                           : perspective(camera->fieldOfView(), aspect, nearPlane, farPlane);
        engine::Matrix4x4 viewProjection = projection * viewOf(t);
        glUniformMatrix4fv(m_uViewProjection, 1, GL_FALSE, viewProjection.m);
        engine::Vector3 eye = t.position();
        glUniform3f(m_uCameraPosition, eye.x, eye.y, eye.z);
        glUniform3f(m_uFogColor, bg.r, bg.g, bg.b);
        // Orthographic views (maps) are not fogged.
        float fogEnd = camera->orthographic ? 1e9f : std::min(farPlane, 320.0f);
        glUniform2f(m_uFog, camera->orthographic ? 1e8f : std::min(80.0f, farPlane * 0.3f), fogEnd);

        glDisable(GL_BLEND);
        drawBatches(false, stats);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        drawBatches(true, stats);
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
