// The desktop's window and its OpenGL context (3.3 core, or OpenGL ES 3.0 where core is missing),
// made through SDL. The context is current on the creating thread for the window's whole life;
// readPixels reads the back buffer, so a screenshot is taken after drawing and before swap().
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace eng::render {

struct WindowSettings {
    std::string title = "Tank Game";
    int width = 1280;
    int height = 720;
    bool hidden = false;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;
};

class GlWindow {
public:
    // Null with a message when SDL has no video driver or no GL context can be made.
    static std::unique_ptr<GlWindow> create(const WindowSettings& settings, std::string& error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // The SDL_Window*, for the app's event handling.
    void* sdlWindow() const { return window_; }
    // Drawable size in pixels (differs from the window size on high-density displays).
    int pixelWidth() const;
    int pixelHeight() const;
    // Window size in SDL's window coordinates, which mouse events use.
    int windowWidth() const;
    int windowHeight() const;

    void swap();
    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    // "4.5 (Core Profile) Mesa ..." or "OpenGL ES 3.2 ...".
    const std::string& glVersion() const { return version_; }
    bool isGles() const { return gles_; }

    // RGBA rows from the bottom up, as GL gives them; waits for drawing to finish first.
    std::vector<std::uint8_t> readPixels() const;
    // Writes the back buffer as a PNG, top row first. False (and a log line) on failure.
    bool writePng(const std::filesystem::path& file) const;

private:
    GlWindow() = default;
    void* window_ = nullptr;   // SDL_Window*
    void* context_ = nullptr;  // SDL_GLContext
    bool fullscreen_ = false;
    bool gles_ = false;
    std::string version_;
};

}  // namespace eng::render
