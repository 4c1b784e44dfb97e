// The icon set, drawn as signed distance fields from a few shapes each. Icon space is -1..1 on
// both axes with y up; distances are negative inside.
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/math.h"
#include "engine/render/font.h"

namespace eng::render {

namespace {

// Atlas pixels along each side of an icon's picture. The 52 inner pixels leave a 6 pixel margin on
// each side, equal to Font::kPadding, so the distance falloff of a shape reaching the edge still
// fits.
constexpr int kCell = 64;
constexpr float kHalfInner = 26.f;  // icon units to pixels: -1..1 covers 52 of the 64 pixels

using Sdf = std::function<float(vec2)>;

float circle(vec2 p, vec2 c, float r) {
    return glm::length(p - c) - r;
}
// half is the outer size, rounding included: the core shrinks by round and the distance then grows
// by it. With half 0.18 and round 0.06 the core ends at 0.12 and the edge is still at 0.18.
float box(vec2 p, vec2 c, vec2 half, float round = 0.f) {
    vec2 d = glm::abs(p - c) - half + vec2(round);
    return glm::length(glm::max(d, vec2(0.f))) + std::min(std::max(d.x, d.y), 0.f) - round;
}
float segment(vec2 p, vec2 a, vec2 b, float r) {
    vec2 pa = p - a, ba = b - a;
    // The nearest point on the line as a fraction from a to b, clamped so the ends become round
    // caps. The two points must differ, or this divides by zero.
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
    return glm::length(pa - ba * h) - r;
}
// A convex polygon, corners counter-clockwise.
float polygon(vec2 p, std::initializer_list<vec2> corners) {
    std::vector<vec2> v(corners);
    // Distances stay squared through the loop, so one square root at the end is enough.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.f;
    // j trails i by one corner and starts at the last, which closes the outline.
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        vec2 e = v[j] - v[i], w = p - v[i];
        vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
        d = std::min(d, glm::dot(b, b));
        // Tests whether this edge crosses the horizontal line through p on one particular side of
        // it. Each crossing flips the sign, so an odd number leaves it negative, meaning inside.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
float star(vec2 p, float outer, float inner) {
    std::vector<vec2> pts;
    float best = 1e9f;
    // Union of the five triangles from the centre through each point's two inner neighbours.
    for (int k = 0; k < 5; ++k) {
        // The first tip points straight up and the others follow every 72 degrees, with inner
        // corners 36 degrees to either side of each tip.
        float a = kPi * 0.5f + static_cast<float>(k) * 2.f * kPi / 5.f;
        float l = a - kPi / 5.f, r = a + kPi / 5.f;
        vec2 tip(std::cos(a) * outer, std::sin(a) * outer);
        vec2 il(std::cos(l) * inner, std::sin(l) * inner), ir(std::cos(r) * inner, std::sin(r) * inner);
        best = std::min(best, polygon(p, {vec2(0.f), il, tip, ir}));
    }
    return best;
}
float unite(float a, float b) {
    return std::min(a, b);
}
// Keeps what is inside a and outside b. Where a is -0.2 and b is -0.1, the result is 0.1, so the
// point is now outside.
float cut(float a, float b) {
    return std::max(a, -b);
}

float speaker(vec2 p) {
    return unite(box(p, {-0.62f, 0.f}, {0.16f, 0.22f}),
                 polygon(p, {{-0.5f, -0.22f}, {-0.1f, -0.6f}, {-0.1f, 0.6f}, {-0.5f, 0.22f}}));
}
float arc(vec2 p, float r, float thickness) {
    // Taking the absolute distance to a circle turns it into a ring: radius 0.42 with thickness
    // 0.07 covers 0.35 to 0.49 from the centre.
    float ring = std::fabs(circle(p, {-0.1f, 0.f}, r)) - thickness;
    return std::max(ring, -(p.x + 0.0f));  // the right half only
}
float note(vec2 p) {
    float heads = unite(circle(p, {-0.45f, -0.5f}, 0.22f), circle(p, {0.45f, -0.35f}, 0.22f));
    // Each stem overlaps the right side of its head, and the beam runs from the left stem's outer
    // edge at -0.33 to the right one's at 0.69.
    float stems = unite(box(p, {-0.27f, 0.05f}, {0.06f, 0.55f}), box(p, {0.63f, 0.2f}, {0.06f, 0.55f}));
    float beam = polygon(p, {{-0.33f, 0.5f}, {0.69f, 0.65f}, {0.69f, 0.85f}, {-0.33f, 0.7f}});
    return unite(heads, unite(stems, beam));
}
float slash(vec2 p) {
    return segment(p, {-0.8f, -0.8f}, {0.8f, 0.8f}, 0.09f);
}

// The one table behind both the baked icons and names(), so adding an entry here is enough to make
// an icon available and listed. It is built on the first call and its order is the order of
// names().
const std::vector<std::pair<std::string, Sdf>>& recipes() {
    static const std::vector<std::pair<std::string, Sdf>> list = {
        {"pause",
         [](vec2 p) {
             return unite(box(p, {-0.35f, 0}, {0.18f, 0.7f}, 0.06f),
                          box(p, {0.35f, 0}, {0.18f, 0.7f}, 0.06f));
         }},
        {"play",
         [](vec2 p) {
             return polygon(p, {{-0.5f, -0.7f}, {0.7f, 0.f}, {-0.5f, 0.7f}});
         }},
        {"star", [](vec2 p) { return star(p - vec2(0, -0.08f), 1.0f, 0.42f); }},
        {"coin",
         [](vec2 p) {
             return unite(std::fabs(circle(p, {0, 0}, 0.85f)) - 0.1f, box(p, {0, 0}, {0.12f, 0.45f}, 0.05f));
         }},
        {"sound_on",
         [](vec2 p) { return unite(speaker(p), unite(arc(p, 0.42f, 0.07f), arc(p, 0.72f, 0.07f))); }},
        {"sound_off",
         [](vec2 p) {
             return unite(speaker(p), unite(segment(p, {0.2f, -0.35f}, {0.8f, 0.35f}, 0.08f),
                                            segment(p, {0.2f, 0.35f}, {0.8f, -0.35f}, 0.08f)));
         }},
        {"music_on", [](vec2 p) { return note(p); }},
        {"music_off",
         [](vec2 p) {
             // The cut is wider than the slash, 0.14 against 0.09, which leaves a clear gap of
             // 0.05 along both sides of the stroke.
             return unite(cut(note(p), segment(p, {-0.8f, -0.8f}, {0.8f, 0.8f}, 0.14f)), slash(p));
         }},
        {"shell",
         [](vec2 p) {
             return unite(box(p, {0, -0.25f}, {0.3f, 0.55f}, 0.04f),
                          polygon(p, {{-0.3f, 0.3f}, {0.3f, 0.3f}, {0.f, 0.95f}}));
         }},
        {"tank",
         [](vec2 p) {
             float hull = box(p, {0, -0.35f}, {0.85f, 0.22f}, 0.12f);
             float turret = box(p, {-0.1f, 0.05f}, {0.38f, 0.2f}, 0.1f);
             float barrel = box(p, {0.55f, 0.1f}, {0.4f, 0.06f});
             return unite(hull, unite(turret, barrel));
         }},
        {"hand",
         [](vec2 p) {
             float finger = box(p, {-0.1f, 0.35f}, {0.14f, 0.5f}, 0.13f);
             float palm = box(p, {0.12f, -0.35f}, {0.45f, 0.4f}, 0.2f);
             float thumb = segment(p, {-0.32f, -0.25f}, {-0.62f, 0.05f}, 0.13f);
             return unite(finger, unite(palm, thumb));
         }},
        {"close",
         [](vec2 p) {
             return unite(segment(p, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.13f),
                          segment(p, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.13f));
         }},
        {"lock",
         [](vec2 p) {
             return unite(
                 box(p, {0, -0.3f}, {0.6f, 0.45f}, 0.1f),
                 cut(std::fabs(circle(p, {0, 0.25f}, 0.38f)) - 0.1f, box(p, {0, -0.2f}, {1.f, 0.4f})));
         }},
        {"gear",
         [](vec2 p) {
             float a = std::atan2(p.y, p.x);
             // Eight teeth, since the cosine repeats eight times around. Tripling and clamping it
             // flattens tips and gaps, so the radius switches between 0.84 and 0.60 with short
             // slopes. The whole number of repeats also hides the jump of atan2 at the negative x
             // axis.
             float teeth = 0.72f + 0.12f * std::clamp(std::cos(a * 8.f) * 3.f, -1.f, 1.f);
             return cut(glm::length(p) - teeth, circle(p, {0, 0}, 0.3f));
         }},
    };
    return list;
}

// Samples the shape into a cell with the same distance encoding as the font glyphs, so one shader
// threshold suits both.
AtlasGlyph bakeIcon(Atlas& atlas, const Sdf& sdf) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kCell) * kCell);
    const float perPixel = 128.f / static_cast<float>(Font::kPadding);
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            // Samples at pixel centres, and flips y because row 0 is the top: the first pixel is
            // at about (-1.21, 1.21).
            vec2 p((static_cast<float>(x) + 0.5f - kCell * 0.5f) / kHalfInner,
                   (kCell * 0.5f - static_cast<float>(y) - 0.5f) / kHalfInner);
            // Subtracted because inside is negative here but must be stored as larger. A point 0.1
            // units outside is 2.6 pixels away, which takes off about 55 and stores 72.
            float v = 128.f - sdf(p) * kHalfInner * perPixel;
            px[static_cast<std::size_t>(y) * kCell + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(std::clamp(v, 0.f, 255.f));
        }
    AtlasGlyph g;
    int ax = 0, ay = 0;
    // With no room left the glyph keeps zero width and height, so it covers no area.
    if (!atlas.place(kCell, kCell, ax, ay)) return g;
    atlas.blit(ax, ay, kCell, kCell, px.data());
    constexpr float inv = 1.f / Atlas::kSize;
    g.u0 = static_cast<float>(ax) * inv;
    g.v0 = static_cast<float>(ay) * inv;
    g.u1 = static_cast<float>(ax + kCell) * inv;
    g.v1 = static_cast<float>(ay + kCell) * inv;
    // In icon units the picture spans the inner square plus the padding around it.
    g.width = g.height = kCell / kHalfInner;
    return g;
}

}  // namespace

IconSet::IconSet(Atlas& atlas) {
    for (const auto& [name, sdf] : recipes()) icons_[name] = bakeIcon(atlas, sdf);
    unknown_ = bakeIcon(atlas, [](vec2 p) { return std::fabs(circle(p, {0, 0}, 0.7f)) - 0.15f; });
}

const AtlasGlyph& IconSet::icon(std::string_view name) const {
    // The map is keyed by std::string, hence the temporary. The map is filled only in the
    // constructor, so the returned reference lasts as long as the IconSet.
    auto it = icons_.find(std::string(name));
    return it == icons_.end() ? unknown_ : it->second;
}

const std::vector<std::string>& IconSet::names() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> n;
        for (const auto& r : recipes()) n.push_back(r.first);
        return n;
    }();
    return list;
}

}  // namespace eng::render
