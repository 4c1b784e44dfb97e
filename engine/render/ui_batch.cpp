/*
 * Turns a world's UI into one list of textured, coloured quads in pixels (y up), split into ranges
 * that share a clip, without GL calls. build() empties the lists, settles the transitions, then
 * draws world-space canvases, screen canvases, the test ad and the diagnostics; later quads cover
 * earlier ones. visit() walks an object tree while placement, tint, grey and clip sit in members
 * that it saves and restores around an object. The drawing helpers all end in emit(), apart from
 * drawLeaving(), which copies stored vertices. The records of shown and leaving panels live on
 * from one build to the next.
 */
#include "engine/render/ui_batch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/graphics/camera.h"
#include "engine/services/primary_ad_network.h"
#include "engine/services/secondary_ad_network.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/transition.h"

namespace eng::render {

namespace {

vec4 toVec4(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// Rects that do not overlap give a size of zero instead of a negative one: 0..10 and 20..30 give x
// = 20, width 0, a clip that shows nothing.
Rect intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// These codes are the fill methods kUiFragment's filledAway() tests for, so both sides must change
// together. 0 means nothing is cut away.
float fillCode(FillMethod m) {
    switch (m) {
    case FillMethod::Horizontal: return 1.f;
    case FillMethod::Vertical: return 2.f;
    case FillMethod::Radial360: return 3.f;
    }
    return 0.f;
}

}  // namespace

UiBatch::UiBatch(const std::string& regularFont, const std::string& boldFont,
                 const std::filesystem::path& pictureFolder, bool picturePixels)
    : pictures_(pictureFolder, picturePixels) {
    // Both fonts and the icons bake into the same atlas, so text and icons can be drawn from one
    // texture. Without a regular font, plain text is skipped and measures 0 wide.
    regular_ = Font::load(regularFont, atlas_);
    bold_ = Font::load(boldFont, atlas_);
    if (regular_ && !bold_) log::warn("render: no bold font; bold text uses the regular one");
    icons_ = std::make_unique<IconSet>(atlas_);
}

UiBatch::~UiBatch() = default;

// Starts a new range at the current end of the vertex list when the clip really changes. Ranges
// stay contiguous because vertices are appended to the last one. A clip that is set and replaced
// before anything is drawn leaves no empty range behind.
void UiBatch::setClip(bool clipped, Rect clip) {
    if (!ranges_.empty()) {
        UiRange& last = ranges_.back();
        if (last.count == 0) {  // nothing drawn under the old clip: replace it
            last.clipped = clipped;
            last.clip = clip;
            clipped_ = clipped;
            clip_ = clip;
            return;
        }
        // Two unclipped states are equal whatever rects they carry.
        if (last.clipped == clipped && (!clipped || last.clip == clip)) return;
    }
    ranges_.push_back(UiRange{vertices_.size(), 0, clipped, clip});
    clipped_ = clipped;
    clip_ = clip;
}

// Appends one quad in final pixels; placement must already be applied by the caller. localHalf
// sets the shader's coordinates, measured from the quad's centre, and may differ from the size of
// the shape inside it.
void UiBatch::emit(Rect r, vec2 localHalf, vec2 uv0, vec2 uv1, vec4 color, vec4 shape, vec4 fill) {
    if (ranges_.empty()) ranges_.push_back(UiRange{vertices_.size(), 0, clipped_, clip_});
    const vec2 lo = r.min(), hi = r.max();
    const vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    const vec2 locals[4] = {-localHalf, {localHalf.x, -localHalf.y}, localHalf, {-localHalf.x, localHalf.y}};
    // uv0 is the picture's top left: the top corners take v0.
    const vec2 uvs[4] = {{uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}, {uv0.x, uv0.y}};
    // Two triangles over corners that run anticlockwise from the bottom left. drawLeaving() steps
    // through stored looks in sixes, so a quad has to stay six vertices with one shape and fill.
    for (int k : {0, 1, 2, 0, 2, 3}) vertices_.push_back({corners[k], locals[k], color, uvs[k], shape, fill});
    ranges_.back().count += 6;
}

void UiBatch::quad(Rect r, vec4 color, UiShape shape, float radius, float border, vec4 fill) {
    // The alpha limit is the one below which kUiFragment discards the pixel anyway.
    if (r.width <= 0.f || r.height <= 0.f || color.a <= 0.002f) return;
    vec2 half = r.size() * 0.5f;
    // A radius past half the shorter side would break the rounded box; capped, it gives a pill.
    // The border takes fill.x, so a value the caller put there is lost.
    radius = std::min(radius, std::min(half.x, half.y));
    fill.x = border;
    // One pixel of margin so the shader's smoothing at the edge is not cut off.
    Rect outer{r.x - 1.f, r.y - 1.f, r.width + 2.f, r.height + 2.f};
    // A plain solid has no smoothed edge: the shader paints its whole quad, so the margin would
    // make it a pixel larger on each side.
    bool exact = shape == UiShape::Solid && border <= 0.f && fill.y == 0.f;
    // The local coordinates grow by the same pixel as the quad, which keeps them one to one with
    // the screen, while the shape keeps the true half size.
    emit(exact ? r : outer, exact ? half : half + vec2(1.f), vec2(0.f), vec2(0.f), color,
         vec4(static_cast<float>(shape), half, radius), fill);
}

void UiBatch::icon(Rect r, std::string_view name, vec4 color, vec4 fill) {
    if (r.width <= 0.f || r.height <= 0.f || color.a <= 0.002f) return;
    const AtlasGlyph& g = icons_->icon(name);
    float side = std::min(r.width, r.height);  // icons keep their aspect, centred
    vec2 c = r.center();
    vec2 half(side * 0.5f);
    // A glyph width of 2 would just fill the square. With side 40 and width 2.5, half is 20 and
    // the quad reaches 25 from the centre, 50 across.
    vec2 picture = half * g.width * 0.5f;  // the baked picture runs past the icon square by its padding
    Rect q{c.x - picture.x, c.y - picture.y, picture.x * 2.f, picture.y * 2.f};
    fill.x = 0.f;
    // The shape carries the half size of the square, not of the padded quad, so a partial fill is
    // measured over the icon itself.
    emit(q, picture, {g.u0, g.v0}, {g.u1, g.v1}, color,
         vec4(static_cast<float>(UiShape::Distance), half, 0.f), fill);
}

// False means that there is no picture of this name, and drawShape() then tries an icon. An empty
// rect or an invisible colour still returns true, since nothing needs replacing.
bool UiBatch::picture(Rect r, std::string_view name, vec4 color, vec4 fill, bool cover) {
    const PictureAtlas::Entry* e = pictures_.find(name);
    if (!e) return false;
    if (r.width <= 0.f || r.height <= 0.f || color.a <= 0.002f) return true;
    const vec2 size(static_cast<float>(e->width), static_cast<float>(e->height));
    const vec2 c = r.center();
    vec2 uv0(e->u0, e->v0), uv1(e->u1, e->v1);
    vec2 half = r.size() * 0.5f;
    if (cover) {
        // The part of the picture with the rect's shape, from its middle.
        const float k = std::max(r.width / size.x, r.height / size.y);
        // A 200 x 100 rect over a 100 x 100 picture gives k = 2 and seen = (1, 0.5): full width
        // and the middle half of the height.
        const vec2 seen = r.size() / (size * k);  // 0..1 of the picture on each axis
        const vec2 mid = (uv0 + uv1) * 0.5f, span = (uv1 - uv0) * seen * 0.5f;
        uv0 = mid - span;
        uv1 = mid + span;
    } else {
        // Without cover the whole picture is fitted inside and centred: the same 200 x 100 rect
        // shows it at 100 x 100.
        half = size * std::min(r.width / size.x, r.height / size.y) * 0.5f;
    }
    fill.x = 0.f;
    emit({c.x - half.x, c.y - half.y, half.x * 2.f, half.y * 2.f}, half, uv0, uv1, color,
         vec4(static_cast<float>(UiShape::Picture), half, 0.f), fill);
    return true;
}

float UiBatch::measure(std::string_view s, float pixels, bool bold) {
    const Font* f = bold && bold_ ? bold_.get() : regular_.get();
    return f ? f->metrics().width(s, pixels) : 0.f;
}

// Lays out lines from the top down and places glyphs along a baseline. Bold falls back to the
// regular font, and the rect's width decides the wrapping, so a rect narrower than the text
// changes its line count.
void UiBatch::text(std::string_view s, Rect r, float pixels, TextAlignment align, vec4 color, bool bold,
                   float outline) {
    Font* f = bold && bold_ ? bold_.get() : regular_.get();
    if (!f || s.empty() || pixels <= 0.5f || color.a <= 0.002f) return;
    const FontMetrics& m = f->metrics();
    const float k = pixels / Font::kBakePixels;

    // Lines: explicit breaks, and word wrap where a line would leave the rect (engine/ui's rule,
    // which layout checks measure by).
    const std::vector<TextLine> lines = breakLines(m, s, pixels, r.width);

    const float lineHeight = m.lineHeight(pixels);
    const float block =
        m.ascent(pixels) + m.descent(pixels) + lineHeight * static_cast<float>(lines.size() - 1);
    // The alignment values must run row by row, upper to lower, with left, centre, right in each:
    // 4 is column 1, row 1, the middle.
    const int column = static_cast<int>(align) % 3, row = static_cast<int>(align) / 3;
    // For a rect from y = 100 to 160 and a block 20 high, the top is 160 for the upper row, 140
    // for the middle and 120 for the lower.
    float top = row == 0 ? r.y + r.height : row == 1 ? r.center().y + block * 0.5f : r.y + block;
    // The half size is zero because letters take their form from the atlas. The fill method below
    // must therefore stay 0, as the shader's fill test divides by the half size.
    const vec4 shape(static_cast<float>(UiShape::Distance), 0.f, 0.f, 0.f);
    // The atlas keeps 128/255 at the outline and falls by 128/kPadding per bake pixel outwards; the
    // far end of the stored range (kPadding pixels) is as far as an outline can reach.
    const float reach = std::min(outline / k, Font::kPadding * 0.85f) * (128.f / Font::kPadding) / 255.f;
    const vec4 fill(std::max(0.f, reach), 0.f, 0.f, 0.f);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const TextLine& line = lines[li];
        float x = column == 0   ? r.x
                  : column == 1 ? r.x + (r.width - line.width) * 0.5f
                                : r.x + r.width - line.width;
        float baseline = top - m.ascent(pixels) - lineHeight * static_cast<float>(li);
        // Reset per line, so that the last letter of one line does not kern with the first of the
        // next.
        std::uint32_t prev = 0;
        for (std::size_t i = line.begin; i < line.end;) {
            std::uint32_t cp = nextCodepoint(s, i);
            if (prev) x += m.kerning(prev, cp, pixels);
            const AtlasGlyph& g = f->glyph(cp);
            // A glyph without a picture only moves the pen.
            if (g.width > 0.f) {
                // top is measured up from the baseline, so the quad's bottom is top - height: with
                // top 30, height 40 and k 0.5 it starts 5 pixels below the baseline and is 20
                // high.
                Rect q{x + g.left * k, baseline + (g.top - g.height) * k, g.width * k, g.height * k};
                emit(q, q.size() * 0.5f, {g.u0, g.v0}, {g.u1, g.v1}, color, shape, fill);
            }
            x += g.advance * k;
            prev = cp;
        }
    }
}

// Applies what visit() has gathered from the parents: grey first, then the tint, whose alpha
// carries fades. Full grey squeezes brightness into 0.12 to 0.92, so black and white both look
// washed out.
vec4 UiBatch::shade(vec4 color) const {
    if (grey_ > 0.f) {
        const float l = glm::dot(vec3(color), vec3(0.3f, 0.59f, 0.11f));
        color = vec4(glm::mix(vec3(color), vec3(l * 0.8f + 0.12f), grey_), color.a);
    }
    return color * tint_;
}

// The centre must be in final pixels. From offset 0 and scale 1, k = 0.95 about 100 gives offset 5
// and scale 0.95, and the point 100 stays at 5 + 95 = 100.
void UiBatch::zoomAbout(vec2 centre, float k) {
    // pixels = centre + k * (placed - centre), with placed = placeOffset_ + placeScale_ * output.
    placeOffset_ = centre + k * (placeOffset_ - centre);
    placeScale_ *= k;
}

void UiBatch::drawShape(const Sprite* sprite, Rect r, vec4 color, float scale, vec4 fill) {
    if (!sprite) {
        quad(r, color, UiShape::Solid, 0, 0, fill);
        return;
    }
    float border = sprite->border * scale;
    switch (sprite->shape) {
    case SpriteShape::Rect:
    case SpriteShape::Texture:
        // The shader ignores a border on a solid, so a bordered rect goes through the rounded box
        // with radius 0.
        quad(r, color, border > 0.f ? UiShape::RoundedRect : UiShape::Solid, 0, border, fill);
        break;
    case SpriteShape::RoundedRect:
        quad(r, color, UiShape::RoundedRect, sprite->cornerRadius * scale, border, fill);
        break;
    case SpriteShape::Circle: quad(r, color, UiShape::Ellipse, 0, border, fill); break;
    case SpriteShape::Ring:
        // A ring without a border would be a filled ellipse, so it gets a tenth of its shorter
        // side.
        quad(r, color, UiShape::Ring, 0, border > 0.f ? border : std::min(r.width, r.height) * 0.1f, fill);
        break;
    case SpriteShape::Triangle: quad(r, color, UiShape::Triangle, 0, border, fill); break;
    case SpriteShape::Star: quad(r, color, UiShape::Star, 0, border, fill); break;
    case SpriteShape::Icon: icon(r, sprite->icon, color, fill); break;
    case SpriteShape::Picture:
        if (!picture(r, sprite->picture, color, fill, sprite->cover)) icon(r, sprite->picture, color, fill);
        break;
    }
}

// Multiplies the image, button and sprite colours, shades the result, then takes a flat or a
// bevelled path. button is empty for an image that no button has claimed as its target; such an
// image gets no gloss.
void UiBatch::drawImage(const Image& image, const RectLayout& layout, vec4 tint,
                        std::optional<ButtonState> button) {
    const ButtonState state = button.value_or(ButtonState::Normal);
    Rect r = layout.rect();
    vec4 color = toVec4(image.drawColor()) * tint;
    const Sprite* sprite = image.sprite.ptr;
    if (sprite) color *= toVec4(sprite->color);
    color = shade(color);
    vec4 fill(0.f);
    if (image.imageType == ImageType::Filled)
        fill =
            vec4(0.f, fillCode(image.fillMethod), image.fillAmount(), static_cast<float>(image.fillOrigin));
    // An empty fill draws nothing at all, shadow, lip and focus ring included.
    if (fill.y != 0.f && fill.z <= 0.f) return;
    const float scale = std::fabs(layout.scale.x);
    const float bevel = sprite && sprite->shape != SpriteShape::Picture ? sprite->bevel * scale : 0.f;
    if (bevel <= 0.f) {
        drawShape(sprite, r, color, scale, fill);
        if (state == ButtonState::Focused) {
            // At scale 1 the ring is 5 wide and its outer edge lies 7.5 outside the rect, which
            // leaves a gap of 2.5. The corner radius grows by the same 7.5 to stay parallel.
            const float ring = std::max(2.f, 5.f * scale);
            Rect around{r.x - ring * 1.5f, r.y - ring * 1.5f, r.width + ring * 3.f, r.height + ring * 3.f};
            quad(around, shade({1.f, 0.95f, 0.7f, 0.95f}), UiShape::RoundedRect,
                 sprite ? sprite->cornerRadius * scale + ring * 1.5f : 0.f, ring);
        }
        return;
    }
    // A bevelled face: its lip below it, the face, and on a button a gloss over the face's upper
    // half; pressed, the face sinks onto the lip.
    const bool pressed = state == ButtonState::Pressed;
    // For a rect from 0 to 100 with bevel 10, the lip covers 0 to 90 and the face 10 to 100;
    // pressed, the face sinks by 7 to 3 to 93 and leaves a thin lip.
    const float sink = pressed ? bevel * 0.7f : 0.f;
    Rect face{r.x, r.y + bevel - sink, r.width, r.height - bevel};
    Rect lip{r.x, r.y, r.width, r.height - bevel};
    // The sprite cannot be null here, as a bevel above 0 comes from one. This path draws rounded
    // rects whatever the sprite's shape, so a round face needs a corner radius of half its size.
    const float radius = sprite->cornerRadius * scale;
    if (state == ButtonState::Focused) {
        const float ring = std::max(2.f, 5.f * scale);
        Rect around{r.x - ring * 1.6f, r.y - ring * 1.6f, r.width + ring * 3.2f, r.height + ring * 3.2f};
        quad(around, shade({1.f, 0.95f, 0.7f, 0.95f}), UiShape::RoundedRect, radius + ring * 1.6f, ring);
    }
    quad({lip.x, lip.y - bevel * 0.35f, lip.width, lip.height}, shade({0.f, 0.f, 0.f, 0.28f * color.a}),
         UiShape::RoundedRect, radius);
    quad(lip, vec4(vec3(color) * 0.62f, color.a), UiShape::RoundedRect, radius, 0, fill);
    vec4 faceColor = pressed ? vec4(vec3(color) * 0.9f, color.a) : color;
    quad(face, faceColor, UiShape::RoundedRect, radius, 0, fill);
    if (!button) return;
    const float inset = std::max(1.f, 4.f * scale);
    const vec4 shine(1.f, 1.f, 1.f, (pressed ? 0.08f : 0.16f) * color.a);
    // Nearly full rounding alone also fits a pill, so the height is tested too: 200 x 60 with
    // radius 30 fails 60 > 120 and gets the strip, 100 x 94 with radius 50 gets the oval.
    if (radius * 2.f >= std::min(face.width, face.height) - 1.f && face.height > face.width * 0.6f) {
        // A round face: an oval of light in its upper half.
        quad({face.x + face.width * 0.16f, face.y + face.height * 0.5f, face.width * 0.68f,
              face.height * 0.42f},
             shine, UiShape::Ellipse, 0, 0, fill);
    } else {
        Rect gloss{face.x + inset, face.y + face.height * 0.52f, face.width - inset * 2.f,
                   face.height * 0.48f - inset};
        quad(gloss, shine, UiShape::RoundedRect, std::max(0.f, std::min(radius - inset, gloss.height * 0.5f)),
             0, fill);
    }
}

// The outline is the same text drawn first, widened and shifted down a little, so the letters
// cover its middle and it shows more below. Its alpha follows the text's, so both fade together.
void UiBatch::drawText(const Text& t, const RectLayout& layout) {
    const float pixels = static_cast<float>(t.fontSize) * std::fabs(layout.scale.y);
    const Rect r = layout.rect();
    if (t.outline > 0.f) {
        const float reach = t.outline * std::fabs(layout.scale.y);
        vec4 under = toVec4(t.outlineColor);
        under.a *= t.drawColor().a;
        text(t.text, {r.x, r.y - reach * 0.6f, r.width, r.height}, pixels, t.alignment, shade(under), t.bold,
             reach);
    }
    text(t.text, r, pixels, t.alignment, shade(toVec4(t.drawColor())), t.bold);
}

// Draws an object and then its children, which land on top of it. Transitions and buttons must be
// handled before the layout is mapped to pixels, because they change the placement, tint and grey
// that this object and its children use. An inactive object hides its whole subtree.
void UiBatch::visit(const GameObject& object) {
    if (!object.activeInHierarchy()) return;
    const bool outerClipped = clipped_;
    const Rect outerClip = clip_;
    const vec2 outerOffset = placeOffset_;
    const float outerScale = placeScale_;
    const vec4 outerTint = tint_;
    const float outerGrey = grey_;
    const std::size_t firstVertex = vertices_.size();
    Shown* shown = nullptr;
    if (!object.components().empty()) {
        if (const auto* tr = object.getComponent<UiTransition>(); tr && tr->enabled()) {
            auto it = std::find_if(shown_.begin(), shown_.end(),
                                   [&](const Shown& s) { return s.object.get() == &object; });
            if (it == shown_.end()) {
                Shown fresh;
                fresh.object = const_cast<GameObject*>(&object);  // a handle: read, never changed
                it = shown_.insert(shown_.end(), std::move(fresh));
            }
            it->since = tr->shownAt();
            shown = &*it;
            shown->build = builds_;
            shown->order = canvasOrder_;
            shown->leaveDuration = tr->leaveDuration;
            const RectLayout at = layoutOf(object);
            const vec2 centre = placeOffset_ + placeScale_ * at.rect().center();
            shown->centre = centre;
            if (tr->duration > 0.f && now_ - shown->since < static_cast<double>(tr->duration)) {
                const UiTransition::Pose pose =
                    tr->entrance(static_cast<float>(now_ - shown->since) / tr->duration);
                // The slide moves the placement first, and the zoom then has to turn about the
                // centre where the slide put it, or the panel would drift while it grows.
                placeOffset_ += placeScale_ * pose.offset * std::fabs(at.scale.x);
                zoomAbout(centre + placeScale_ * pose.offset * std::fabs(at.scale.x), pose.scale);
                tint_.a *= pose.alpha;
            }
        }
        for (const Button* b : object.getComponents<Button>()) {
            if (!b->enabled()) continue;
            const ButtonState state = b->visualState();
            const Image* target = b->targetGraphic ? b->targetGraphic.get() : object.getComponent<Image>();
            // Noted here and looked up when the image is drawn, so it reaches this object's own
            // image and those of its descendants, but not an image drawn earlier in the walk. If
            // two buttons share a target, the later one wins.
            if (target) tints_.push_back({target, toVec4(b->tintColor()), state});
            if (state == ButtonState::Pressed)  // pushed in: face and label with it
                zoomAbout(placeOffset_ + placeScale_ * layoutOf(object).rect().center(), 0.95f);
            if (state == ButtonState::Disabled) {
                // Grey takes the maximum and does not build up through nested disabled buttons,
                // while the alpha does: two levels give 0.7 x 0.7 = 0.49.
                grey_ = std::max(grey_, 0.85f);
                tint_.a *= 0.7f;
            }
        }
    }
    RectLayout layout = layoutOf(object);
    layout.offset = placeOffset_ + placeScale_ * layout.offset;
    layout.scale *= placeScale_;
    if (!object.components().empty()) {
        if (const auto* mask = object.getComponent<RectMask>(); mask && mask->enabled()) {
            Rect r = layout.rect();
            // A nested mask can narrow the outer clip but not widen it.
            setClip(true, clipped_ ? intersect(clip_, r) : r);
        }
        if (const Image* img = object.getComponent<Image>(); img && img->enabled()) {
            vec4 tint(1.f);
            std::optional<ButtonState> state;
            for (const Tint& t : tints_)
                if (t.image == img) {
                    tint = t.color;
                    state = t.state;
                }
            drawImage(*img, layout, tint, state);
        }
        if (const Text* txt = object.getComponent<Text>(); txt && txt->enabled()) drawText(*txt, layout);
    }
    for (const Transform* child : object.transform().children()) visit(child->gameObject());
    if (clipped_ != outerClipped || !(clip_ == outerClip)) setClip(outerClipped, outerClip);
    // Copies the finished vertices of the whole subtree, so the panel can still fade out after its
    // object is destroyed. The clips are not part of the copy.
    if (shown)
        shown->look.assign(vertices_.begin() + static_cast<std::ptrdiff_t>(firstVertex), vertices_.end());
    placeOffset_ = outerOffset;
    placeScale_ = outerScale;
    tint_ = outerTint;
    grey_ = outerGrey;
}

// Has to run before the visits of a build: it advances builds_, which visit() stamps on the panels
// it draws, and fixes now_ for the whole build.
void UiBatch::beginTransitions(World& world) {
    ++builds_;
    now_ = world.time().realTime();
    const std::uint64_t scene = world.scenes().sceneId();
    const bool sceneChanged = scene != scene_;
    scene_ = scene;
    // A panel up at the last build that is gone now leaves its last look behind to fade, unless a
    // new scene took the old one's place: then there is nothing of it left to see go.
    for (auto it = shown_.begin(); it != shown_.end();) {
        const GameObject* o = it->object.get();
        const bool up = o && o->activeInHierarchy() && o->getComponent<UiTransition>() &&
                        o->getComponent<UiTransition>()->enabled();
        if (up) {
            ++it;
            continue;
        }
        // Only a panel drawn in the build just before may fade: one stamped 7 that is gone in
        // build 8 qualifies, one stamped 5 does not. The look is moved out before the entry is
        // erased. A leaveDuration above 0 also keeps drawLeaving() from dividing by zero.
        if (!sceneChanged && it->build + 1 == builds_ && it->leaveDuration > 0.f && !it->look.empty())
            leaving_.push_back({now_, it->leaveDuration, it->order, it->centre, std::move(it->look)});
        it = shown_.erase(it);
    }
    if (sceneChanged) leaving_.clear();
    std::erase_if(leaving_,
                  [&](const Leaving& l) { return now_ - l.since >= static_cast<double>(l.duration); });
}

void UiBatch::drawLeaving(int upToOrder) {
    for (Leaving& l : leaving_) {
        if (l.order > upToOrder || l.look.empty()) continue;
        const float t = std::clamp(static_cast<float>(now_ - l.since) / l.duration, 0.f, 1.f);
        // Over its duration a leaving panel shrinks to 0.92 of its size about its centre, and its
        // alpha falls to 0.
        const float k = 1.f - 0.08f * evaluate(Ease::InQuad, t);
        const float fade = 1.f - evaluate(Ease::OutQuad, t);
        setClip(false, {});
        if (ranges_.empty()) ranges_.push_back(UiRange{vertices_.size(), 0, false, {}});
        for (std::size_t i = 0; i + 6 <= l.look.size(); i += 6) {
            const UiVertex& v0 = l.look[i];
            // Kinds 1 to 5 store half size, radius and border in pixels, which must shrink with
            // the quad. For text, fill.x is an atlas distance and has to stay as it is.
            const bool shapeInPixels = v0.shape.x > 0.5f && v0.shape.x < 5.5f;
            for (std::size_t j = i; j < i + 6; ++j) {
                UiVertex v = l.look[j];
                v.position = l.centre + (v.position - l.centre) * k;
                v.local *= k;
                if (shapeInPixels) {
                    v.shape = vec4(v.shape.x, vec3(v.shape.y, v.shape.z, v.shape.w) * k);
                    v.fill.x *= k;
                }
                v.color.a *= fade;
                vertices_.push_back(v);
            }
            ranges_.back().count += 6;
        }
    }
}

// Top right corner, sized by the shorter side but at least 48 pixels. At 1920 x 1080 the side is
// 108 and the margin 43.2, so it starts at (1768.8, 928.8). It depends on the screen size alone,
// so a click test can ask for the same rect.
Rect UiBatch::adCloseButton(vec2 screen) {
    float side = std::max(48.f, std::min(screen.x, screen.y) * 0.1f);
    float margin = side * 0.4f;
    return Rect{screen.x - margin - side, screen.y - margin - side, side, side};
}

// The primary network wins if both are showing; null means that no ad is up.
AdNetworkSim* UiBatch::showingAdNetwork(World& world) {
    if (auto* p = world.system<PrimaryAdNetwork>(); p && p->currentlyShowing()) return p;
    if (auto* s = world.system<SecondaryAdNetwork>(); s && s->currentlyShowing()) return s;
    return nullptr;
}

void UiBatch::drawAdOverlay(World& world, vec2 screen) {
    AdNetworkSim* network = showingAdNetwork(world);
    if (!network) return;
    ShowingAd ad = *network->currentlyShowing();
    setClip(false, {});
    float unit = std::min(screen.x, screen.y);
    quad({0, 0, screen.x, screen.y}, {0.08f, 0.09f, 0.12f, 0.97f});
    Rect panel{screen.x * 0.15f, screen.y * 0.2f, screen.x * 0.7f, screen.y * 0.6f};
    quad(panel, {0.18f, 0.2f, 0.26f, 1.f}, UiShape::RoundedRect, unit * 0.03f);
    text("Test ad", {panel.x, panel.center().y, panel.width, panel.height * 0.35f}, unit * 0.12f,
         TextAlignment::MiddleCenter, {1.f, 1.f, 1.f, 1.f}, true);
    std::string kind = ad.kind == AdKind::Rewarded ? "Rewarded video"
                       : ad.kind == AdKind::Video  ? "Video"
                                                   : "Interstitial";
    if (!ad.unitId.empty()) kind += "  \xC2\xB7  " + ad.unitId;
    text(kind, {panel.x, panel.center().y - panel.height * 0.15f, panel.width, panel.height * 0.15f},
         unit * 0.045f, TextAlignment::MiddleCenter, {0.8f, 0.85f, 0.9f, 1.f}, false);
    if (ad.rewarded) {
        // Rounded up, so 0.2 s left still reads 1 s and the reward counts as earned only once the
        // time is used up.
        int left = static_cast<int>(std::ceil(ad.remaining));
        std::string line = left > 0 ? "Reward in " + std::to_string(left) + " s" : "Reward earned";
        text(line, {panel.x, panel.y + panel.height * 0.08f, panel.width, panel.height * 0.2f}, unit * 0.06f,
             TextAlignment::MiddleCenter, {1.f, 0.82f, 0.3f, 1.f}, true);
    }
    Rect close = adCloseButton(screen);
    quad(close, {0.9f, 0.9f, 0.92f, 1.f}, UiShape::Ellipse);
    icon({close.x + close.width * 0.25f, close.y + close.height * 0.25f, close.width * 0.5f,
          close.height * 0.5f},
         "close", {0.1f, 0.1f, 0.12f, 1.f});
}

// Draws world-space canvases as flat, upright UI at the projected point of their origin, scaled by
// distance but not turned with the canvas.
void UiBatch::drawWorldCanvases(World& world) {
    const Camera* camera = Camera::main(world);
    if (!camera) return;
    struct Placed {
        const Canvas* canvas;
        vec3 at;  // pixels and depth
    };
    std::vector<Placed> placed;
    for (const Canvas* canvas : Canvas::rootCanvases(world)) {
        if (canvas->renderMode != RenderMode::WorldSpace) continue;
        const vec3 at = camera->worldToScreenPoint(canvas->transform().position());
        // This also keeps the depth away from zero for the division below.
        if (at.z <= camera->nearClip) continue;  // behind the eye or too close to read
        placed.push_back({canvas, at});
    }
    if (placed.empty()) return;
    // Far ones first, so nearer bars cover them; the stable sort keeps the canvas order at equal
    // depth.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.at.z > b.at.z; });
    // The camera's pixels may be counted on another screen size than this batch's.
    const vec2 cameraScreen = Camera::screenSize(world);
    const vec2 toBatch = screen_ / cameraScreen;
    // With a height of 1080 and a 60 degree field of view this is about 935. A canvas scaled 0.01
    // at depth 10 then gets about 0.94 pixels per unit.
    const float pixelsPerUnitAtOne = screen_.y / (2.f * std::tan(camera->fieldOfView * 0.5f * kDegToRad));
    for (const Placed& p : placed) {
        placeOffset_ = vec2(p.at) * toBatch;
        placeScale_ = pixelsPerUnitAtOne / p.at.z * std::fabs(p.canvas->transform().lossyScale().x);
        visit(p.canvas->gameObject());
    }
    // Screen canvases are laid out in screen pixels already, so they need the neutral placement
    // back.
    placeOffset_ = vec2(0.f);
    placeScale_ = 1.f;
    setClip(false, {});
}

void UiBatch::build(World& world, vec2 screen, std::string_view diagnostics) {
    vertices_.clear();
    ranges_.clear();
    // Tints hold plain pointers to images, which may be gone by the next build.
    tints_.clear();
    clipped_ = false;
    clip_ = {};
    screen_ = screen;
    beginTransitions(world);
    drawWorldCanvases(world);
    for (const Canvas* canvas : Canvas::rootCanvases(world)) {
        if (canvas->renderMode != RenderMode::ScreenSpaceOverlay) continue;
        drawLeaving(canvas->sortingOrder - 1);
        canvasOrder_ = canvas->sortingOrder;
        visit(canvas->gameObject());
    }
    drawLeaving(std::numeric_limits<int>::max());
    drawAdOverlay(world, screen);
    if (!diagnostics.empty()) {
        setClip(false, {});
        float px = std::max(14.f, screen.y * 0.025f);
        float w = measure(diagnostics, px, false);
        Rect box{8.f, screen.y - px * 1.6f - 8.f, w + px, px * 1.6f};
        quad(box, {0.f, 0.f, 0.f, 0.6f}, UiShape::RoundedRect, px * 0.3f);
        // The rect is 2 pixels wider than the measured text, so rounding cannot make the line
        // wrap.
        text(diagnostics, {box.x + px * 0.5f, box.y, w + 2.f, box.height}, px, TextAlignment::MiddleLeft,
             {0.6f, 1.f, 0.6f, 1.f}, false);
    }
}

}  // namespace eng::render
