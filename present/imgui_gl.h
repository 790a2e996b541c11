#pragma once
// Draws Dear ImGui's draw data with our own small GLSL ES 3.00 program, so the
// interface goes through the same GL ES path as the scene (and later WebGL 2).
// Textures are GL names carried in ImTextureID. Shapes (panels, circles, their
// soft edges) sample only the font atlas's white pixel: those draws go through
// a twin program that samples nothing, the same colours for a software
// rasteriser's every pixel less one texture read.

#include <string>

#include "present/shader.h"

struct ImDrawData;

namespace present {

class ImGuiGL {
public:
    ImGuiGL() = default;
    ~ImGuiGL();
    ImGuiGL(const ImGuiGL&) = delete;
    ImGuiGL& operator=(const ImGuiGL&) = delete;

    /// Builds the program and uploads the current ImGui context's font atlas.
    bool init(std::string& error);
    /// Draws over the bound framebuffer of width × height pixels.
    void render(const ImDrawData& data, int width, int height);

private:
    ShaderProgram m_program, m_plain;
    int m_uProjection = -1, m_uTexture = -1, m_uPlainProjection = -1;
    unsigned m_vertexArray = 0, m_vertexBuffer = 0, m_indexBuffer = 0, m_font = 0;
};

}  // namespace present
