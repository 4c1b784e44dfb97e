// The desktop renderer: draws a world's 3D scene from its main camera and then its UI, the test-ad
// overlay and the diagnostics line, in passes a frame runs in this order:
//   shadow       the sun's depth map of every shadow caster, one draw per mesh;
//   opaque       instanced meshes lit by the sun (soft shadow edges), a sky/ground hemisphere of
//                ambient light and a highlight, fogged with distance, gamma-correct;
//   sky          the sky's gradient wherever no opaque surface was drawn;
//   see-through  instanced meshes with alpha, blended over, without depth writes;
//   effects      line ribbons and particle billboards;
//   UI           screen canvases and world-space bars (UiBatch).
// prepare() does all the CPU work (the draw lists, the shadow map's fit, the UI's vertices);
// submit() only uploads and issues GL calls. It needs a current OpenGL 3.3 core or OpenGL ES 3.0
// context (GlWindow) and only reads the world; the draw count depends on the kinds of things drawn,
// not their number.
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
    int drawCalls = 0;  // all passes
    int shadowDrawCalls = 0;
    int meshInstances = 0;
    int particles = 0;
    int uiQuads = 0;
};

struct RendererSettings {
    std::string regularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    int shadowMapSize = 1024;             // texels on a side; 0: no shadows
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
    // bottom left corner is at (x, y): prepare, submit.
    void render(World& world, int width, int height, int x = 0, int y = 0);
    // The CPU half of render(): the scene's lists and the UI's vertex list, no GL calls.
    void prepare(World& world, int width, int height);
    // The GL half: uploads what prepare() made and runs the passes into that area; what lies
    // outside it (a letterboxed window's bands) is cleared to black. Does not wait for the GPU.
    void submit(int width, int height, int x = 0, int y = 0);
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
    RendererSettings settings_;
    SceneDrawList scene_;
    RenderStats stats_;
    std::string diagnostics_;
};

}  // namespace eng::render
