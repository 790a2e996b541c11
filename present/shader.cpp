/*
 * Builds a GL program from a vertex body and a fragment body, prefixing each with the version
 * header that suits the current context. build() compiles the vertex stage, then the fragment
 * stage, then links, stopping at the first failure with that stage's log in the error string.
 */
#include "present/shader.h"

#include <cstring>
#include <string>

#include "present/gl.h"

namespace present {

bool contextIsES() {
    // glGetString() gives null when no context is current, which then counts as not ES.
    auto version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version && std::strstr(version, "OpenGL ES");
}

namespace {

// What GL said about a shader or a program that would not build.
template <class Get>
std::string infoLog(Get get, GLuint object) {
    // A longer log is cut to 2047 characters and stays terminated.
    char log[2048] = {};
    get(object, sizeof log, nullptr, log);
    return log;
}

unsigned compile(GLenum stage, const char* body, std::string& error) {
    const char* header = contextIsES() ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                       : "#version 330 core\n";
    // GL joins the two strings in order. A #version line must come before any other code, so a
    // body must not bring its own.
    const char* parts[] = {header, body};
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " +
                infoLog(glGetShaderInfoLog, shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

bool ShaderProgram::build(const char* vertexBody, const char* fragmentBody, std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexBody, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentBody, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    m_program = glCreateProgram();
    glAttachShader(m_program, vs);
    glAttachShader(m_program, fs);
    glLinkProgram(m_program);
    // An attached shader is only marked here; it goes once the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = "link: " + infoLog(glGetProgramInfoLog, m_program);
        glDeleteProgram(m_program);
        m_program = 0;
        return false;
    }
    return true;
}

int ShaderProgram::uniform(const char* name) const { return glGetUniformLocation(m_program, name); }

ShaderProgram::~ShaderProgram() {
    if (m_program) glDeleteProgram(m_program);
}

}  // namespace present
