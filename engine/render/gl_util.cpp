/*
 * Builds shader programs and feeds vertex data to OpenGL. A failed build releases the GL objects
 * it made and reports through the error string and a zero id. The attribute and buffer helpers act
 * on whatever is bound, so the caller binds the vertex array first.
 */
#include "engine/render/gl_util.h"

#include <array>

namespace eng::render {

namespace {

GLuint compile(GLenum type, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A longer log is cut to 2047 characters and a terminator.
        std::array<char, 2048> buf{};
        glGetShaderInfoLog(s, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + buf.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint linkProgram(const std::string& header, const char* vertex, const char* fragment, std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, header + vertex, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, header + fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting only flags the attached shaders; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::array<char, 2048> buf{};
        glGetProgramInfoLog(p, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
        error = std::string("shader link: ") + buf.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void floatAttribute(GLuint location, int components, std::size_t stride, std::size_t at, bool perInstance) {
    glEnableVertexAttribArray(location);
    // GL stores the buffer bound at this moment with the attribute, so binding another one later
    // does not redirect it.
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(at));
    glVertexAttribDivisor(location, perInstance ? 1 : 0);
}

void StreamBuffer::upload(const void* data, std::size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, id);
    // Half as much again is reserved: 1000 bytes reserve 1500, a later 1200 still fits, and 1600
    // raises it to 2400.
    if (bytes > capacity) capacity = bytes + bytes / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace eng::render
