#pragma once
// Shader programs written once in GLSL ES 3.00. On a desktop GL 3.3 context
// the same bodies compile under "#version 330 core": the two languages agree
// on everything these shaders use (in/out, layout locations, texture()).

#include <string>

namespace present {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    /// Compiles and links the bodies (everything after the #version line) for
    /// the current context; false with `error` holding the compiler's log.
    bool build(const char* vertexBody, const char* fragmentBody, std::string& error);
    unsigned id() const { return m_program; }
    int uniform(const char* name) const;

private:
    unsigned m_program = 0;
};

/// Whether the current context is OpenGL ES (else desktop GL).
bool contextIsES();

}  // namespace present
