// The CPU side of drawing the UI: every screen-space canvas (by sortingOrder) walked parent before
// children, earlier siblings before later ones, into one vertex list of quads whose shapes, fills,
// pictures and text the UI shader resolves per pixel; RectMask clips become scissor ranges.
// World-space canvases (health bars over tanks) come first, beneath the screen's UI, farthest first,
// each drawn facing the screen at the point where the main camera sees it. On top come the test-ad
// overlay of the ad simulators and the developer's diagnostics line. No GL here.
//
// Looks that only drawing knows: a button's states (pressed: its face and label pushed in; disabled:
// greyed; focused: ringed), a bevelled sprite's lip and gloss, a label's outline, and UiTransition's
// entrances and exits (a panel that went away this frame leaves a fading picture of its last look,
// unless the scene changed, or the world: one batch may draw several worlds one after another).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/render/font.h"
#include "engine/render/pictures.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_layout.h"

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
    Distance = 6,
    Picture = 7
};

struct UiVertex {
    vec2 position;  // screen pixels, origin bottom left
    vec2 local;     // pixels from the shape's centre
    vec4 color;
    vec2 uv;     // atlas coordinates (Distance: the glyph atlas; Picture: the picture atlas)
    vec4 shape;  // kind, half width, half height, corner radius
    vec4 fill;   // outline width (0: filled; Distance: how far out of the letters the edge moves),
                 // fill method (0 none, 1 horizontal, 2 vertical, 3 radial), amount, origin
};

struct UiRange {
    std::size_t first = 0, count = 0;  // vertices
    bool clipped = false;
    Rect clip;  // screen pixels
};

class UiBatch {
public:
    // Fonts from the given files (regular, bold); without them text is skipped with one log line.
    // Pictures come from pictureFolder (content/ui); without picturePixels only their sizes are
    // read (a batch that is compared, never drawn).
    UiBatch(const std::string& regularFont, const std::string& boldFont,
            const std::filesystem::path& pictureFolder = {}, bool picturePixels = true);
    ~UiBatch();

    // Rebuilds the lists for a screen of this many pixels.
    void build(World& world, vec2 screen, std::string_view diagnostics = {});

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<UiRange>& ranges() const { return ranges_; }
    Atlas& atlas() { return atlas_; }
    PictureAtlas& pictures() { return pictures_; }
    bool hasFonts() const { return regular_ && bold_; }

    // Drawing primitives, also for overlays.
    void quad(Rect r, vec4 color, UiShape shape = UiShape::Solid, float radius = 0, float border = 0,
              vec4 fill = vec4(0.f));
    void icon(Rect r, std::string_view name, vec4 color, vec4 fill = vec4(0.f));
    // A picture of the picture folder, as large as fits in r with its own shape, centred (cover:
    // filling r, its middle part); false (nothing drawn) when there is no such picture.
    bool picture(Rect r, std::string_view name, vec4 color, vec4 fill = vec4(0.f), bool cover = false);
    // `outline`: the outline layer's reach in pixels (0: the letters themselves).
    void text(std::string_view s, Rect r, float pixels, TextAlignment align, vec4 color, bool bold,
              float outline = 0.f);
    // Width in pixels of one line of text.
    float measure(std::string_view s, float pixels, bool bold);

    // The test-ad overlay's close button for a screen of this size (pixels, origin bottom left).
    static Rect adCloseButton(vec2 screen);
    // The full-screen ad up on either simulated network, or null.
    static AdNetworkSim* showingAdNetwork(World& world);

    // Pictures of gone panels still fading out (tests).
    std::size_t leavingCount() const { return leaving_.size(); }

private:
    void visit(const GameObject& object);
    void drawWorldCanvases(World& world);
    // `button`: the state of the button this image is the face of, if it is one.
    void drawImage(const Image& image, const RectLayout& layout, vec4 tint,
                   std::optional<ButtonState> button);
    void drawShape(const Sprite* sprite, Rect r, vec4 color, float scale, vec4 fill);
    void drawText(const Text& text, const RectLayout& layout);
    void drawAdOverlay(World& world, vec2 screen);
    void setClip(bool clipped, Rect clip);
    void emit(Rect r, vec2 localHalf, vec2 uv0, vec2 uv1, vec4 color, vec4 shape, vec4 fill);
    // What the subtree being walked is drawn with: its colours times `tint`, greyed by `grey`.
    vec4 shade(vec4 color) const;
    // Scales everything drawn from here on by k about `centre` (pixels), on top of the placement.
    void zoomAbout(vec2 centre, float k);
    // Transitions: which panels were up at the last build, and the pictures of those gone since.
    void beginTransitions(World& world);
    void drawLeaving(int upToOrder);

    Atlas atlas_;
    PictureAtlas pictures_;
    std::unique_ptr<Font> regular_, bold_;
    std::unique_ptr<IconSet> icons_;
    std::vector<UiVertex> vertices_;
    std::vector<UiRange> ranges_;
    struct Tint {
        const Image* image;
        vec4 color;
        ButtonState state;
    };
    std::vector<Tint> tints_;
    bool clipped_ = false;
    Rect clip_;
    vec2 screen_{0.f};
    // Where the canvas being walked lands on screen: pixels = placeOffset_ + placeScale_ * output.
    vec2 placeOffset_{0.f};
    float placeScale_ = 1.f;
    vec4 tint_{1.f};
    float grey_ = 0.f;
    int canvasOrder_ = 0;

    struct Shown {
        Ref<GameObject> object;
        double since = 0;         // real time it came up
        std::uint64_t build = 0;  // the last build that drew it
        int order = 0;
        float leaveDuration = 0.f;
        vec2 centre{0.f};
        std::vector<UiVertex> look;  // what it drew at its last build
    };
    struct Leaving {
        double since = 0;
        float duration = 0.f;
        int order = 0;
        vec2 centre{0.f};
        std::vector<UiVertex> look;
    };
    std::vector<Shown> shown_;
    std::vector<Leaving> leaving_;
    std::uint64_t builds_ = 0;
    double now_ = 0;
    std::uint64_t scene_ = 0;  // the scene of the last build (SceneManager::sceneId)
};

}  // namespace eng::render
