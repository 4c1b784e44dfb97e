// Small OpenGL helpers the renderer's passes share: shader programs, vertex attributes, streaming
// buffers. Needs a current context (GlWindow).
#pragma once

#include "engine/render/gl.h"

#include <cstddef>
#include <string>

namespace eng::render {

struct Program {
    GLuint id = 0;
    GLint uniform(const char* name) const { return glGetUniformLocation(id, name); }
};

// Links a program from the two shader bodies, each preceded by `header` (the #version line and
// precision statements of the context). 0 with `error` set when either fails.
GLuint linkProgram(const std::string& header, const char* vertex, const char* fragment, std::string& error);

// Points float attribute `location` at `components` floats, `at` bytes into each `stride`-byte
// record of the bound GL_ARRAY_BUFFER; per instance or per vertex.
void floatAttribute(GLuint location, int components, std::size_t stride, std::size_t at, bool perInstance);

// A buffer whose whole contents are replaced every frame. Each upload orphans the old storage so
// the driver need not wait for draws that still read it; the storage only grows.
struct StreamBuffer {
    GLuint id = 0;
    std::size_t capacity = 0;
    void create() { glGenBuffers(1, &id); }
    void destroy() { glDeleteBuffers(1, &id); }
    // Binds the buffer to GL_ARRAY_BUFFER and fills it.
    void upload(const void* data, std::size_t bytes);
};

}  // namespace eng::render
