/*
 * Owns the platform window, records which GL it got, and saves the back buffer as a PNG.
 */
#include "engine/render/gl_window.h"

#include <stb_image_write.h>
#include "engine/render/gl.h"

#include "engine/core/log.h"

namespace eng::render {

std::unique_ptr<GlWindow> GlWindow::create(const WindowSettings& settings, std::string& error) {
    auto platform = platform::Platform::create(settings, error);
    if (!platform) return nullptr;
    return std::unique_ptr<GlWindow>(new GlWindow(std::move(platform)));
}

GlWindow::GlWindow(std::unique_ptr<platform::Platform> platform) : platform_(std::move(platform)) {
    // glGetString needs the context to be current already, and returns null on failure, which
    // becomes a question mark.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    version_ = std::string(version ? version : "?") + " on " + (renderer ? renderer : "?");
    log::info("render: " + version_);
}

GlWindow::~GlWindow() = default;

std::vector<std::uint8_t> GlWindow::readPixels() const {
    int w = pixelWidth(), h = pixelHeight();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    glFinish();
    // The window's own framebuffer is bound here and stays bound, so a caller drawing offscreen
    // must bind its target again.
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
    // GL's first row is the bottom one and a PNG's is the top one. The flag is global to
    // stb_image_write and stays set for later writes.
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(file.string().c_str(), w, h, 4, pixels.data(), w * 4)) {
        log::error("render: cannot write the screenshot " + file.string());
        return false;
    }
    return true;
}

}  // namespace eng::render
