#include "engine/render/gl_window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include "engine/core/log.h"

namespace eng::render {

namespace {

SDL_Window* asWindow(void* w) {
    return static_cast<SDL_Window*>(w);
}

// Tries one kind of context; on failure leaves no window behind.
bool tryContext(const WindowSettings& s, bool gles, SDL_Window*& window, SDL_GLContext& context) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width,
                              s.height, flags);
    if (!window) return false;
    context = SDL_GL_CreateContext(window);
    if (!context) {
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<GlWindow> GlWindow::create(const WindowSettings& settings, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL has no video: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool gles = false;
    if (!tryContext(settings, false, window, context)) {
        std::string coreError = SDL_GetError();
        gles = true;
        if (!tryContext(settings, true, window, context)) {
            error = "no OpenGL 3.3 core context (" + coreError + ") and no OpenGL ES 3.0 context (" +
                    SDL_GetError() + ")";
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return nullptr;
        }
    }
    std::unique_ptr<GlWindow> w(new GlWindow());
    w->window_ = window;
    w->context_ = context;
    w->gles_ = gles;
    w->fullscreen_ = settings.fullscreen;
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    w->version_ = std::string(version ? version : "?") + " on " + (renderer ? renderer : "?");
    // Late swap tearing where the display allows it, else plain vsync.
    if (settings.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!settings.vsync) SDL_GL_SetSwapInterval(0);
    log::info("render: " + w->version_);
    return w;
}

GlWindow::~GlWindow() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(asWindow(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int GlWindow::pixelWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(asWindow(window_), &w, &h);
    return w;
}

int GlWindow::pixelHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(asWindow(window_), &w, &h);
    return h;
}

int GlWindow::windowWidth() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(asWindow(window_), &w, &h);
    return w;
}

int GlWindow::windowHeight() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(asWindow(window_), &w, &h);
    return h;
}

void GlWindow::swap() {
    SDL_GL_SwapWindow(asWindow(window_));
}

void GlWindow::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(asWindow(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        fullscreen_ = on;
    else log::warn(std::string("render: cannot switch full screen: ") + SDL_GetError());
}

std::vector<std::uint8_t> GlWindow::readPixels() const {
    int w = pixelWidth(), h = pixelHeight();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

bool GlWindow::writePng(const std::filesystem::path& file) const {
    int w = pixelWidth(), h = pixelHeight();
    std::vector<std::uint8_t> pixels = readPixels();
    // The back buffer's alpha is whatever blending left there; a screenshot is opaque.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(file.string().c_str(), w, h, 4, pixels.data(), w * 4)) {
        log::error("render: cannot write the screenshot " + file.string());
        return false;
    }
    return true;
}

}  // namespace eng::render
