// The CPU side of drawing the UI: every screen-space canvas (by sortingOrder) walked parent before
// children, earlier siblings before later ones, into one vertex list of quads whose shapes, fills
// and text the UI shader resolves per pixel; RectMask clips become scissor ranges. World-space
// canvases (health bars over tanks) come first, beneath the screen's UI, farthest first, each drawn
// facing the screen at the point where the main camera sees it. On top come the test-ad overlay of
// the ad simulators and the developer's diagnostics line. No GL here.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace eng {
class World;
class AdNetworkSim;
}  // namespace eng

namespace eng::render {

// How the UI shader colours a quad; the values are the shader's.
enum class UiShape {
    Solid = 0,
    RoundedRect = 1,
    Ellipse = 2,
    Ring = 3,
    Triangle = 4,
    Star = 5,
    Distance = 6
};

struct UiVertex {
    vec2 position;  // screen pixels, origin bottom left
    vec2 local;     // pixels from the shape's centre
    vec4 color;
    vec2 uv;     // atlas coordinates (Distance)
    vec4 shape;  // kind, half width, half height, corner radius
    vec4 fill;   // outline width (0: filled), fill method (0 none, 1 horizontal, 2 vertical, 3 radial),
                 // amount, origin
};

struct UiRange {
    std::size_t first = 0, count = 0;  // vertices
    bool clipped = false;
    Rect clip;  // screen pixels
};

class UiBatch {
public:
    // Fonts from the given files (regular, bold); without them text is skipped with one log line.
    UiBatch(const std::string& regularFont, const std::string& boldFont);
    ~UiBatch();

    // Rebuilds the lists for a screen of this many pixels.
    void build(World& world, vec2 screen, std::string_view diagnostics = {});

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<UiRange>& ranges() const { return ranges_; }
    Atlas& atlas() { return atlas_; }
    bool hasFonts() const { return regular_ && bold_; }

    // Drawing primitives, also for overlays.
    void quad(Rect r, vec4 color, UiShape shape = UiShape::Solid, float radius = 0, float border = 0,
              vec4 fill = vec4(0.f));
    void icon(Rect r, std::string_view name, vec4 color, vec4 fill = vec4(0.f));
    void text(std::string_view s, Rect r, float pixels, TextAlignment align, vec4 color, bool bold);
    // Width in pixels of one line of text.
    float measure(std::string_view s, float pixels, bool bold);

    // The test-ad overlay's close button for a screen of this size (pixels, origin bottom left).
    static Rect adCloseButton(vec2 screen);
    // The full-screen ad up on either simulated network, or null.
    static AdNetworkSim* showingAdNetwork(World& world);

private:
    void visit(const GameObject& object, float scale);
    void drawWorldCanvases(World& world);
    void drawImage(const Image& image, const RectLayout& layout, vec4 tint);
    void drawText(const Text& text, const RectLayout& layout);
    void drawAdOverlay(World& world, vec2 screen);
    void setClip(bool clipped, Rect clip);
    void emit(Rect r, vec2 localHalf, vec2 uv0, vec2 uv1, vec4 color, vec4 shape, vec4 fill);

    Atlas atlas_;
    std::unique_ptr<Font> regular_, bold_;
    std::unique_ptr<IconSet> icons_;
    std::vector<UiVertex> vertices_;
    std::vector<UiRange> ranges_;
    struct Tint {
        const Image* image;
        vec4 color;
    };
    std::vector<Tint> tints_;
    bool clipped_ = false;
    Rect clip_;
    vec2 screen_{0.f};
    // Where the canvas being walked lands on screen: pixels = placeOffset_ + placeScale_ * output.
    vec2 placeOffset_{0.f};
    float placeScale_ = 1.f;
};

}  // namespace eng::render
