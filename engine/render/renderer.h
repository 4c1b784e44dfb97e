// The desktop renderer: draws a world's 3D scene from its main camera (instanced primitives with
// material colour, procedural texture and its tiling/offset, one directional light with ambient,
// particles as camera-facing billboards, line renderers) and then its UI, the test-ad overlay and
// the diagnostics line. It needs a current OpenGL 3.3 core or OpenGL ES 3.0 context (GlWindow) and
// only reads the world; the draw count depends on the kinds of things drawn, not their number.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/draw_list.h"
#include "engine/ui/rect_transform.h"

namespace eng {
class World;
}

namespace eng::render {

struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0;
    int particles = 0;
    int uiQuads = 0;
};

struct RendererSettings {
    std::string regularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::filesystem::path pictureFolder;  // the UI's pictures (content/ui)
};

class Renderer {
public:
    // Null with a message when the shaders cannot be built on the current context.
    static std::unique_ptr<Renderer> create(const RendererSettings& settings, std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws one frame into the default framebuffer, in the area of the given size in pixels whose
    // bottom left corner is at (x, y); what lies outside that area is cleared to black.
    void render(World& world, int width, int height, int x = 0, int y = 0);
    // The CPU half of render(): the scene's instance lists and the UI's vertex list, no GL calls.
    void prepare(World& world, int width, int height);
    // The developer's diagnostics line (the frame-rate counter), drawn top left while not empty.
    void setDiagnostics(std::string text) { diagnostics_ = std::move(text); }

    const RenderStats& stats() const { return stats_; }
    const SceneDrawList& sceneList() const { return scene_; }

    // The test-ad overlay takes every click while an ad is up; a click on its close button closes
    // the ad. True when the click went to the overlay (the game must not see it).
    static bool adOverlayClick(World& world, vec2 screenPoint, vec2 screen);

private:
    Renderer();
    struct Gpu;
    std::unique_ptr<Gpu> gpu_;
    SceneDrawList scene_;
    RenderStats stats_;
    std::string diagnostics_;
};

}  // namespace eng::render
