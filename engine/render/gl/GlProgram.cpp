/*
 * Builds a GL program from two shader sources, stopping at the first stage that fails and passing
 * back the driver's log. Each failure path deletes the objects made so far, so the caller owns
 * something only when the result is non-zero.
 */
#include "engine/render/gl/GlProgram.h"

#include <vector>

#include "engine/render/gl/Gl.h"

namespace engine::gl {

namespace {

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The extra byte keeps the text terminated even when the driver reports a log length of 0.
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return text.data();
}

GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
            " shader: " + ShaderLog(shader);
    glDeleteShader(shader);
    return 0;
}

}  // namespace

unsigned BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return 0;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // GL only marks an attached shader for deletion, so both live on until the program is deleted
    // and need no later cleanup.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    glGetProgramInfoLog(program, length, nullptr, text.data());
    // Copied into `error` before the program, and its log with it, is deleted.
    error = std::string("shader program: ") + text.data();
    glDeleteProgram(program);
    return 0;
}

}  // namespace engine::gl
