#include "engine/render/ui_batch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/graphics/camera.h"
#include "engine/services/primary_ad_network.h"
#include "engine/services/secondary_ad_network.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"

namespace eng::render {

namespace {

vec4 toVec4(Color c) {
    return {c.r, c.g, c.b, c.a};
}

Rect intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

float fillCode(FillMethod m) {
    switch (m) {
    case FillMethod::Horizontal: return 1.f;
    case FillMethod::Vertical: return 2.f;
    case FillMethod::Radial360: return 3.f;
    }
    return 0.f;
}

}  // namespace

UiBatch::UiBatch(const std::string& regularFont, const std::string& boldFont) {
    regular_ = Font::load(regularFont, atlas_);
    bold_ = Font::load(boldFont, atlas_);
    if (regular_ && !bold_) log::warn("render: no bold font; bold text uses the regular one");
    icons_ = std::make_unique<IconSet>(atlas_);
}

UiBatch::~UiBatch() = default;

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
        if (last.clipped == clipped && (!clipped || last.clip == clip)) return;
    }
    ranges_.push_back(UiRange{vertices_.size(), 0, clipped, clip});
    clipped_ = clipped;
    clip_ = clip;
}

void UiBatch::emit(Rect r, vec2 localHalf, vec2 uv0, vec2 uv1, vec4 color, vec4 shape, vec4 fill) {
    if (ranges_.empty()) ranges_.push_back(UiRange{vertices_.size(), 0, clipped_, clip_});
    const vec2 lo = r.min(), hi = r.max();
    const vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    const vec2 locals[4] = {-localHalf, {localHalf.x, -localHalf.y}, localHalf, {-localHalf.x, localHalf.y}};
    // uv0 is the picture's top left: the top corners take v0.
    const vec2 uvs[4] = {{uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}, {uv0.x, uv0.y}};
    for (int k : {0, 1, 2, 0, 2, 3}) vertices_.push_back({corners[k], locals[k], color, uvs[k], shape, fill});
    ranges_.back().count += 6;
}

void UiBatch::quad(Rect r, vec4 color, UiShape shape, float radius, float border, vec4 fill) {
    if (r.width <= 0.f || r.height <= 0.f || color.a <= 0.002f) return;
    vec2 half = r.size() * 0.5f;
    radius = std::min(radius, std::min(half.x, half.y));
    fill.x = border;
    // One pixel of margin so the shader's smoothing at the edge is not cut off.
    Rect outer{r.x - 1.f, r.y - 1.f, r.width + 2.f, r.height + 2.f};
    bool exact = shape == UiShape::Solid && border <= 0.f && fill.y == 0.f;
    emit(exact ? r : outer, exact ? half : half + vec2(1.f), vec2(0.f), vec2(0.f), color,
         vec4(static_cast<float>(shape), half, radius), fill);
}

void UiBatch::icon(Rect r, std::string_view name, vec4 color, vec4 fill) {
    if (r.width <= 0.f || r.height <= 0.f || color.a <= 0.002f) return;
    const AtlasGlyph& g = icons_->icon(name);
    float side = std::min(r.width, r.height);  // icons keep their aspect, centred
    vec2 c = r.center();
    vec2 half(side * 0.5f);
    vec2 picture = half * g.width * 0.5f;  // the baked picture runs past the icon square by its padding
    Rect q{c.x - picture.x, c.y - picture.y, picture.x * 2.f, picture.y * 2.f};
    fill.x = 0.f;
    emit(q, picture, {g.u0, g.v0}, {g.u1, g.v1}, color,
         vec4(static_cast<float>(UiShape::Distance), half, 0.f), fill);
}

float UiBatch::measure(std::string_view s, float pixels, bool bold) {
    Font* f = bold && bold_ ? bold_.get() : regular_.get();
    if (!f) return 0.f;
    float k = pixels / Font::kBakePixels, w = 0.f;
    std::uint32_t prev = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::uint32_t cp = nextCodepoint(s, i);
        if (prev) w += f->kerning(prev, cp) * k;
        w += f->glyph(cp).advance * k;
        prev = cp;
    }
    return w;
}

void UiBatch::text(std::string_view s, Rect r, float pixels, TextAlignment align, vec4 color, bool bold) {
    Font* f = bold && bold_ ? bold_.get() : regular_.get();
    if (!f || s.empty() || pixels <= 0.5f || color.a <= 0.002f) return;
    const float k = pixels / Font::kBakePixels;

    // Lines: explicit breaks, and word wrap where a line would leave the rect.
    struct Line {
        std::size_t begin, end;
        float width;
    };
    std::vector<Line> lines;
    {
        std::size_t begin = 0, lastSpace = std::string_view::npos;
        float width = 0.f, widthAtSpace = 0.f;
        std::uint32_t prev = 0;
        for (std::size_t i = 0; i < s.size();) {
            std::size_t at = i;
            std::uint32_t cp = nextCodepoint(s, i);
            if (cp == '\n') {
                lines.push_back({begin, at, width});
                begin = i;
                width = 0.f;
                prev = 0;
                lastSpace = std::string_view::npos;
                continue;
            }
            float adv = (prev ? f->kerning(prev, cp) * k : 0.f) + f->glyph(cp).advance * k;
            if (cp == ' ') {
                lastSpace = at;
                widthAtSpace = width;
            }
            if (width + adv > r.width + 0.5f && lastSpace != std::string_view::npos && cp != ' ') {
                lines.push_back({begin, lastSpace, widthAtSpace});
                begin = lastSpace + 1;
                i = begin;
                width = 0.f;
                prev = 0;
                lastSpace = std::string_view::npos;
                continue;
            }
            width += adv;
            prev = cp;
        }
        lines.push_back({begin, s.size(), width});
    }

    const float lineHeight = f->lineHeight() * k;
    const float block =
        f->ascent() * k + f->descent() * k + lineHeight * static_cast<float>(lines.size() - 1);
    const int column = static_cast<int>(align) % 3, row = static_cast<int>(align) / 3;
    float top = row == 0 ? r.y + r.height : row == 1 ? r.center().y + block * 0.5f : r.y + block;
    const vec4 shape(static_cast<float>(UiShape::Distance), 0.f, 0.f, 0.f);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float x = column == 0   ? r.x
                  : column == 1 ? r.x + (r.width - line.width) * 0.5f
                                : r.x + r.width - line.width;
        float baseline = top - f->ascent() * k - lineHeight * static_cast<float>(li);
        std::uint32_t prev = 0;
        for (std::size_t i = line.begin; i < line.end;) {
            std::uint32_t cp = nextCodepoint(s, i);
            if (prev) x += f->kerning(prev, cp) * k;
            const AtlasGlyph& g = f->glyph(cp);
            if (g.width > 0.f) {
                Rect q{x + g.left * k, baseline + (g.top - g.height) * k, g.width * k, g.height * k};
                emit(q, q.size() * 0.5f, {g.u0, g.v0}, {g.u1, g.v1}, color, shape, vec4(0.f));
            }
            x += g.advance * k;
            prev = cp;
        }
    }
}

void UiBatch::drawImage(const Image& image, const RectLayout& layout, vec4 tint) {
    Rect r = layout.rect();
    vec4 color = toVec4(image.drawColor()) * tint;
    const Sprite* sprite = image.sprite.ptr;
    if (sprite) color *= toVec4(sprite->color);
    vec4 fill(0.f);
    if (image.imageType == ImageType::Filled)
        fill =
            vec4(0.f, fillCode(image.fillMethod), image.fillAmount(), static_cast<float>(image.fillOrigin));
    if (fill.y != 0.f && fill.z <= 0.f) return;
    float scale = std::fabs(layout.scale.x);
    if (!sprite) {
        quad(r, color, UiShape::Solid, 0, 0, fill);
        return;
    }
    float border = sprite->border * scale;
    switch (sprite->shape) {
    case SpriteShape::Rect:
    case SpriteShape::Texture:
        quad(r, color, border > 0.f ? UiShape::RoundedRect : UiShape::Solid, 0, border, fill);
        break;
    case SpriteShape::RoundedRect:
        quad(r, color, UiShape::RoundedRect, sprite->cornerRadius * scale, border, fill);
        break;
    case SpriteShape::Circle: quad(r, color, UiShape::Ellipse, 0, border, fill); break;
    case SpriteShape::Ring:
        quad(r, color, UiShape::Ring, 0, border > 0.f ? border : std::min(r.width, r.height) * 0.1f, fill);
        break;
    case SpriteShape::Triangle: quad(r, color, UiShape::Triangle, 0, border, fill); break;
    case SpriteShape::Star: quad(r, color, UiShape::Star, 0, border, fill); break;
    case SpriteShape::Icon: icon(r, sprite->icon, color, fill); break;
    }
}

void UiBatch::drawText(const Text& t, const RectLayout& layout) {
    text(t.text, layout.rect(), static_cast<float>(t.fontSize) * std::fabs(layout.scale.y), t.alignment,
         toVec4(t.drawColor()), t.bold);
}

void UiBatch::visit(const GameObject& object, float scale) {
    if (!object.activeInHierarchy()) return;
    bool outerClipped = clipped_;
    Rect outerClip = clip_;
    RectLayout layout = layoutOf(object);
    layout.offset = placeOffset_ + placeScale_ * layout.offset;
    layout.scale *= placeScale_;
    bool hasComponents = !object.components().empty();
    if (hasComponents) {
        for (const Button* b : object.getComponents<Button>()) {
            if (!b->enabled()) continue;
            const Image* target = b->targetGraphic ? b->targetGraphic.get() : object.getComponent<Image>();
            if (target) tints_.push_back({target, toVec4(b->tintColor())});
        }
        if (const auto* mask = object.getComponent<RectMask>(); mask && mask->enabled()) {
            Rect r = layout.rect();
            setClip(true, clipped_ ? intersect(clip_, r) : r);
        }
        if (const Image* img = object.getComponent<Image>(); img && img->enabled()) {
            vec4 tint(1.f);
            for (const Tint& t : tints_)
                if (t.image == img) tint = t.color;
            drawImage(*img, layout, tint);
        }
        if (const Text* txt = object.getComponent<Text>(); txt && txt->enabled()) drawText(*txt, layout);
    }
    for (const Transform* child : object.transform().children()) visit(child->gameObject(), scale);
    if (clipped_ != outerClipped || !(clip_ == outerClip)) setClip(outerClipped, outerClip);
}

Rect UiBatch::adCloseButton(vec2 screen) {
    float side = std::max(48.f, std::min(screen.x, screen.y) * 0.1f);
    float margin = side * 0.4f;
    return Rect{screen.x - margin - side, screen.y - margin - side, side, side};
}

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
        if (at.z <= camera->nearClip) continue;  // behind the eye or too close to read
        placed.push_back({canvas, at});
    }
    if (placed.empty()) return;
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.at.z > b.at.z; });
    // The camera's pixels may be counted on another screen size than this batch's.
    const vec2 cameraScreen = Camera::screenSize(world);
    const vec2 toBatch = screen_ / cameraScreen;
    const float pixelsPerUnitAtOne = screen_.y / (2.f * std::tan(camera->fieldOfView * 0.5f * kDegToRad));
    for (const Placed& p : placed) {
        placeOffset_ = vec2(p.at) * toBatch;
        placeScale_ = pixelsPerUnitAtOne / p.at.z * std::fabs(p.canvas->transform().lossyScale().x);
        visit(p.canvas->gameObject(), placeScale_);
    }
    placeOffset_ = vec2(0.f);
    placeScale_ = 1.f;
    setClip(false, {});
}

void UiBatch::build(World& world, vec2 screen, std::string_view diagnostics) {
    vertices_.clear();
    ranges_.clear();
    tints_.clear();
    clipped_ = false;
    clip_ = {};
    screen_ = screen;
    drawWorldCanvases(world);
    for (const Canvas* canvas : Canvas::rootCanvases(world)) {
        if (canvas->renderMode != RenderMode::ScreenSpaceOverlay) continue;
        visit(canvas->gameObject(), canvas->scaleFactor());
    }
    drawAdOverlay(world, screen);
    if (!diagnostics.empty()) {
        setClip(false, {});
        float px = std::max(14.f, screen.y * 0.025f);
        float w = measure(diagnostics, px, false);
        Rect box{8.f, screen.y - px * 1.6f - 8.f, w + px, px * 1.6f};
        quad(box, {0.f, 0.f, 0.f, 0.6f}, UiShape::RoundedRect, px * 0.3f);
        text(diagnostics, {box.x + px * 0.5f, box.y, w + 2.f, box.height}, px, TextAlignment::MiddleLeft,
             {0.6f, 1.f, 0.6f, 1.f}, false);
    }
}

}  // namespace eng::render
