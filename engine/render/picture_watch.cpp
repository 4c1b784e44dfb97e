/*
 * Decides whether a frame needs drawing by building the lists it would be drawn from and comparing
 * them with copies kept from the last picture that differed. Plain size and position tests run
 * first, then the scene, the clip ranges and the vertices. An opaque backdrop takes the scene out
 * of the comparison and moves the start of the vertex comparison up to its own quad. The copies
 * are replaced only when a difference is found, so small changes cannot add up unseen.
 */
#include "engine/render/picture_watch.h"

#include <algorithm>
#include <cstring>

namespace eng::render {

namespace {

// Compared byte for byte, so they must hold no padding whose bytes are left undefined.
static_assert(sizeof(MeshInstance) == 32 * sizeof(float));
// A matching size shows that the floats fill the whole record. A bool added to one of these
// structs would bring padding bytes and break its assertion.
static_assert(sizeof(CasterInstance) == 16 * sizeof(float));
static_assert(sizeof(BillboardInstance) == 8 * sizeof(float));
static_assert(sizeof(LineVertex) == 7 * sizeof(float));
static_assert(sizeof(UiVertex) == 18 * sizeof(float));

// The empty test guards memcmp, which must not be given the null pointer an empty vector may hold.
// Bytes are stricter than ==: 0.0 and -0.0 differ here, which at worst costs a needless redraw.
template <class T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// A NaN differs from itself, so a scene holding one in these fields reads as changed on every
// comparison.
bool sameScene(const SceneDrawList& a, const SceneDrawList& b) {
    if (a.hasCamera != b.hasCamera || a.view != b.view || a.projection != b.projection ||
        a.cameraPosition != b.cameraPosition || a.cameraRight != b.cameraRight || a.cameraUp != b.cameraUp ||
        a.clearColor != b.clearColor || a.lightDirection != b.lightDirection ||
        a.lightColor != b.lightColor || a.ambient != b.ambient || a.ambientGround != b.ambientGround ||
        a.shadows != b.shadows || a.shadow.viewProjection != b.shadow.viewProjection ||
        a.hasSky != b.hasSky || a.skyColor != b.skyColor || a.horizonColor != b.horizonColor ||
        a.groundColor != b.groundColor || a.fogStart != b.fogStart || a.fogEnd != b.fogEnd ||
        a.fogMax != b.fogMax || a.textureNames != b.textureNames)
        return false;
    if (a.batches.size() != b.batches.size()) return false;
    // Batches are matched by position, so the same batches in another order count as a change.
    for (std::size_t i = 0; i < a.batches.size(); ++i) {
        const MeshBatch &x = a.batches[i], &y = b.batches[i];
        if (x.mesh != y.mesh || x.texture != y.texture || x.transparent != y.transparent ||
            !sameBytes(x.instances, y.instances))
            return false;
    }
    if (a.casters.size() != b.casters.size()) return false;
    for (std::size_t i = 0; i < a.casters.size(); ++i)
        if (a.casters[i].mesh != b.casters[i].mesh ||
            !sameBytes(a.casters[i].instances, b.casters[i].instances))
            return false;
    return sameBytes(a.particles, b.particles) && sameBytes(a.lines, b.lines);
}

// The four-iterator form of std::equal also answers false when the lengths differ.
bool sameRanges(const std::vector<UiRange>& a, const std::vector<UiRange>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const UiRange& x, const UiRange& y) {
        return x.first == y.first && x.count == y.count && x.clipped == y.clipped && x.clip == y.clip;
    });
}

// Where the last quad that hides everything beneath it starts (a plain, opaque, unclipped rect over
// the whole screen, such as a menu's backdrop), or kNoCover. What lies beneath it, the 3D scene
// included, is not in the picture, however it moves.
constexpr std::size_t kNoCover = static_cast<std::size_t>(-1);

// Returns an index into the whole vertex list. The search runs to the end instead of stopping at
// the first match, because later quads are drawn over earlier ones and the last cover hides the
// most.
std::size_t coverStart(const UiBatch& ui, vec2 screen) {
    constexpr std::size_t kQuad = 6;  // two triangles
    const std::vector<UiVertex>& v = ui.vertices();
    std::size_t cover = kNoCover;
    for (const UiRange& range : ui.ranges()) {
        if (range.clipped) continue;
        for (std::size_t q = range.first; q + kQuad <= range.first + range.count; q += kQuad) {
            const UiVertex& first = v[q];
            if (first.shape.x != static_cast<float>(UiShape::Solid) || first.fill.x != 0.f ||
                first.fill.y != 0.f || first.color.a < 1.f)
                continue;
            vec2 lo = first.position, hi = first.position;
            // The box around the six corners stands for the quad. On an 800 x 600 screen, corners
            // from (0, 0) to (800, 600) cover it, while a right edge at 799 does not.
            for (std::size_t k = q; k < q + kQuad; ++k) {
                lo = glm::min(lo, v[k].position);
                hi = glm::max(hi, v[k].position);
            }
            if (lo.x <= 0.f && lo.y <= 0.f && hi.x >= screen.x && hi.y >= screen.y) cover = q;
        }
    }
    return cover;
}

// Compares from different starts: 30 vertices from 12 and 24 from 6 both leave 18 to compare.
// Neither start may exceed its size, as the unsigned subtraction would wrap.
template <class T>
bool sameTail(const std::vector<T>& a, std::size_t fromA, const std::vector<T>& b, std::size_t fromB) {
    const std::size_t n = a.size() - fromA;
    return b.size() - fromB == n && (n == 0 || std::memcmp(&a[fromA], &b[fromB], n * sizeof(T)) == 0);
}

}  // namespace

PictureWatch::PictureWatch(const RendererSettings& settings)
    : ui_(settings.regularFont, settings.boldFont, settings.pictureFolder, false) {}

PictureWatch::~PictureWatch() = default;

bool PictureWatch::changed(World& world, int width, int height, std::string_view diagnostics,
                           glm::ivec2 origin) {
    // The same viewport the renderer lays the picture out for.
    const vec2 screen(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
    buildSceneDrawList(world, screen, scene_);
    ui_.build(world, screen, diagnostics);
    const std::size_t cover = coverStart(ui_, screen);
    const bool covered = cover != kNoCover;
    const std::size_t from = covered ? cover : 0;
    // Under a cover the scene is not compared at all. The covered flag itself must match, so a
    // backdrop that appears or goes away counts as a change.
    if (width == shownWidth_ && height == shownHeight_ && origin == shownOrigin_ &&
        covered == shownCovered_ && (covered || sameScene(scene_, shownScene_)) &&
        sameRanges(ui_.ranges(), shownRanges_) && sameTail(ui_.vertices(), from, shownVertices_, shownFrom_))
        return false;
    // Assignment keeps the copies' storage, so a moving picture costs no allocation.
    shownScene_ = scene_;
    shownVertices_ = ui_.vertices();
    shownRanges_ = ui_.ranges();
    shownFrom_ = from;
    shownCovered_ = covered;
    shownWidth_ = width;
    shownHeight_ = height;
    shownOrigin_ = origin;
    return true;
}

}  // namespace eng::render
