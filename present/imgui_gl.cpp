/*
 * Draws ImGui's command lists over whatever framebuffer is bound. init() builds two programs that
 * share one vertex shader and vertex layout, then uploads the font atlas and stores its GL name in
 * ImGui, so that each draw command brings its texture back to render(). For each list, render()
 * refills the same two buffers, clips every command with the scissor, and picks the textured
 * program or the one without a texture. init() needs a current GL context and an ImGui context
 * whose fonts are already set up.
 */
#include "present/imgui_gl.h"

#include <cstddef>
#include <cstdint>

#include <imgui.h>

#include "present/gl.h"

namespace present {

namespace {

// Maps display units to clip space and flips y, since ImGui counts down from the top. On a display
// 800 units wide uProjection.x is 2 / 800 = 0.0025, so x = 400 lands at 0 and x = 800 at 1.
const char* kVertexShader = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.x * uProjection.x - 1.0, 1.0 - aPosition.y * uProjection.y, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

// Gives the same result as the textured shader wherever the texel is white, because multiplying by
// 1 changes nothing.
const char* kPlainFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

/// Whether every vertex of the command sits on the atlas's white pixel (a shape, no glyph).
bool onlyWhite(const ImDrawList& list, const ImDrawCmd& cmd, ImVec2 white) {
    // Stops at the first vertex off the white pixel, so text is usually rejected after one vertex.
    // Exact comparison works because ImGui copies this very uv into its shapes.
    for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
        const ImVec2 uv = list.VtxBuffer[static_cast<int>(list.IdxBuffer[static_cast<int>(i)])].uv;
        if (uv.x != white.x || uv.y != white.y) return false;
    }
    return true;
}

}  // namespace

bool ImGuiGL::init(std::string& error) {
    if (!m_program.build(kVertexShader, kFragmentShader, error)) return false;
    m_uProjection = m_program.uniform("uProjection");
    m_uTexture = m_program.uniform("uTexture");
    if (!m_plain.build(kVertexShader, kPlainFragmentShader, error)) return false;
    m_uPlainProjection = m_plain.uniform("uProjection");
    glGenVertexArrays(1, &m_vertexArray);
    glGenBuffers(1, &m_vertexBuffer);
    glGenBuffers(1, &m_indexBuffer);
    glBindVertexArray(m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    constexpr GLsizei stride = sizeof(ImDrawVert);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // Colours are four packed bytes; normalising turns 255 into 1.0 for the shader.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);

    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    glGenTextures(1, &m_font);
    glBindTexture(GL_TEXTURE_2D, m_font);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The name travels as a pointer-sized integer, and render() casts it back the same way.
    ImGui::GetIO().Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(m_font)));
    return true;
}

ImGuiGL::~ImGuiGL() {
    if (m_vertexArray) glDeleteVertexArrays(1, &m_vertexArray);
    if (m_vertexBuffer) glDeleteBuffers(1, &m_vertexBuffer);
    if (m_indexBuffer) glDeleteBuffers(1, &m_indexBuffer);
    if (m_font) glDeleteTextures(1, &m_font);
}

// The caller's framebuffer must be bound already. Blending and the scissor are switched off again
// at the end, while culling and the depth test stay off.
void ImGuiGL::render(const ImDrawData& data, int width, int height) {
    if (width <= 0 || height <= 0 || data.CmdListsCount == 0) return;
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // The separate alpha factors keep an opaque target opaque: over alpha 1, a source alpha of 0.3
    // gives 0.3 + 1 × 0.7 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE0);
    // Positions are in display units; the framebuffer may hold more pixels than that.
    float scaleX = static_cast<float>(width) / data.DisplaySize.x;
    float scaleY = static_cast<float>(height) / data.DisplaySize.y;
    // Uniforms belong to a program, so both get the projection here and the loop can switch
    // between them without setting it again.
    glUseProgram(m_plain.id());
    glUniform2f(m_uPlainProjection, 2.0f / data.DisplaySize.x, 2.0f / data.DisplaySize.y);
    glUseProgram(m_program.id());
    glUniform1i(m_uTexture, 0);
    glUniform2f(m_uProjection, 2.0f / data.DisplaySize.x, 2.0f / data.DisplaySize.y);
    unsigned bound = m_program.id();
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    glBindVertexArray(m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size * sizeof(ImDrawVert)),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size * sizeof(ImDrawIdx)),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                // ImDrawCallback_ResetRenderState is a marker value and not a real function, so it
                // must never be called.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            float x1 = (cmd.ClipRect.x - data.DisplayPos.x) * scaleX, y1 = (cmd.ClipRect.y - data.DisplayPos.y) * scaleY;
            float x2 = (cmd.ClipRect.z - data.DisplayPos.x) * scaleX, y2 = (cmd.ClipRect.w - data.DisplayPos.y) * scaleY;
            if (x2 <= x1 || y2 <= y1) continue;
            // GL measures the scissor from the bottom edge. In a framebuffer 600 pixels high, a
            // clip from y 100 to 150 starts at 600 - 150 = 450 and is 50 high.
            glScissor(static_cast<int>(x1), static_cast<int>(height - y2), static_cast<int>(x2 - x1),
                      static_cast<int>(y2 - y1));
            const auto texture = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID()));
            // The white uv means white only in the font atlas, so any other texture is always
            // sampled.
            const unsigned program = texture == m_font && onlyWhite(*list, cmd, white) ? m_plain.id() : m_program.id();
            if (program != bound) {
                glUseProgram(program);
                bound = program;
            }
            glBindTexture(GL_TEXTURE_2D, texture);
            // Indices are 16 or 32 bits wide depending on how ImGui was built, and the offset has
            // to be given in bytes.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)));
        }
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

}  // namespace present
