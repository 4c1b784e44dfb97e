// The window the renderer draws into: the platform's window with its current GL context, plus what
// needs GL itself (the context's version, reading the back buffer). readPixels reads the back
// buffer, so a screenshot is taken after drawing and before swap().
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/platform.h"

namespace eng::render {

using WindowSettings = platform::WindowSettings;

class GlWindow {
public:
    // Null with a message when the platform has no window or no GL context can be made.
    static std::unique_ptr<GlWindow> create(const WindowSettings& settings, std::string& error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    platform::Platform& platform() { return *platform_; }
    // Drawable size in pixels (differs from the window size on high-density displays).
    int pixelWidth() const { return platform_->pixelSize().width; }
    int pixelHeight() const { return platform_->pixelSize().height; }

    void swap() { platform_->swap(); }
    // "4.5 (Core Profile) Mesa ..." or "OpenGL ES 3.2 ...".
    const std::string& glVersion() const { return version_; }
    bool isGles() const { return platform_->gles(); }

    // RGBA rows from the bottom up, as GL gives them; waits for drawing to finish first.
    std::vector<std::uint8_t> readPixels() const;
    // Writes the back buffer as a PNG, top row first. False (and a log line) on failure.
    bool writePng(const std::filesystem::path& file) const;

private:
    explicit GlWindow(std::unique_ptr<platform::Platform> platform);
    std::unique_ptr<platform::Platform> platform_;
    std::string version_;
};

}  // namespace eng::render
