// The OpenGL the renderer calls. On the desktop through libepoxy, which resolves each function
// against the current context (OpenGL 3.3 core, or OpenGL ES 3.0 where there is no core profile);
// in a browser the context is always WebGL 2, whose functions are the OpenGL ES 3.0 headers'.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace eng::render {

// True for desktop OpenGL, false for OpenGL ES and WebGL: it picks the shaders' version line.
inline bool desktopGl() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

}  // namespace eng::render
