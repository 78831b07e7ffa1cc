/*
 * Builds a GL program from vertex and fragment GLSL text. Each stage is compiled, the attributes
 * are bound to their fixed locations, the program is linked, and the shader objects are then
 * released so only the program remains. Any failure frees what was created and returns 0, leaving
 * a prefixed message in log.
 */
#include "platform/gfx/gl/GlLink.h"

#include "platform/gfx/gl/GlShaderSource.h"

#include <epoxy/gl.h>

namespace gfx::gl
{
namespace
{
// Returns the shader's name, or 0 after deleting it when compilation fails. The zeroed 2048-byte
// buffer holds at most 2047 characters of the log.
unsigned Compile(GLenum kind, const std::string& source, std::string* log)
{
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char message[2048] = {};
        glGetShaderInfoLog(shader, sizeof message, nullptr, message);
        if (log)
            *log = std::string(kind == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + message;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

unsigned LinkProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string* log)
{
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, log);
    if (!vertex)
        return 0;
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fragment)
    {
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Binding only takes effect at the next link, so it must come before glLinkProgram. It gives
    // every program the locations listed in kAttributeNames.
    for (int i = 0; i < kAttributeCount; ++i)
        glBindAttribLocation(program, GLuint(i), kAttributeNames[i]);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        char message[2048] = {};
        glGetProgramInfoLog(program, sizeof message, nullptr, message);
        if (log)
            *log = std::string("link: ") + message;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}
} // namespace gfx::gl
