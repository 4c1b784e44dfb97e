/*
 * Finds where a UI element lies by recursing up its parents to a root canvas, or to the bare
 * screen if there is none, then composing offset and scale on the way back down. layoutOf does the
 * work; RectTransform's rect and layout only read its result. Sizes stay in the element's own
 * units until RectLayout::rect scales them to output units.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen_fit.h"

namespace eng {

// For size (100, 40), pivot (0.5, 0), scale 2 and offset (300, 50), the corners land at (200, 50)
// and (400, 130), a rect of 200 x 80.
Rect RectLayout::rect() const {
    vec2 a = toOutput(-size * pivot);
    vec2 b = toOutput(size * (vec2(1.f) - pivot));
    vec2 lo = glm::min(a, b), hi = glm::max(a, b);  // a negative scale mirrors
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

namespace {

RectLayout canvasRoot(const Canvas& canvas) {
    RectLayout root;
    if (canvas.renderMode == RenderMode::ScreenSpaceOverlay) {
        vec2 screen = canvas.screenSize();
        float s = canvas.scaleFactor();
        // Divided by the scale factor so that size times scale covers the screen again: 1920 x
        // 1080 at factor 1.5 is 1280 x 720 units.
        root.size = screen / s;
        root.offset = screen * 0.5f;
        root.scale = vec2(s);
    } else {
        // Offset 0 and scale 1 stay, so the output origin is the canvas's own pivot.
        const auto* rt = canvas.getComponent<RectTransform>();
        root.size = rt ? rt->sizeDelta : canvas.referenceResolution;
        root.pivot = rt ? rt->pivot : vec2(0.5f);
    }
    return root;
}

// Above every canvas: the bare screen at one unit per pixel.
RectLayout bareScreen(const GameObject& object) {
    // Used for prototypes and for worlds without a Screen.
    vec2 screen(1280.f, 720.f);
    if (!object.isPrototype())
        if (const Screen* s = object.world().system<Screen>())
            screen = vec2(static_cast<float>(s->width), static_cast<float>(s->height));
    RectLayout root;
    root.size = screen;
    root.offset = screen * 0.5f;
    return root;
}

}  // namespace

RectLayout layoutOf(const GameObject& object) {
    if (const Canvas* c = object.getComponent<Canvas>(); c && c->isRoot()) return canvasRoot(*c);
    const Transform& t = object.transform();
    RectLayout parent = t.parent() ? layoutOf(t.parent()->gameObject()) : bareScreen(object);
    if (object.getComponent<SafeArea>()) {
        // Anchored in the parent's rect less the screen's safe insets.
        const Rect r = parent.rect();
        const Insets in = safeInsets(bareScreen(object).size);
        const vec2 lo(r.x + in.left, r.y + in.bottom);
        // The max gives an empty area, not a negative one, when the parent is smaller than the
        // insets.
        const vec2 hi(std::max(lo.x, r.x + r.width - in.right), std::max(lo.y, r.y + r.height - in.top));
        RectLayout safe;
        safe.offset = (lo + hi) * 0.5f;
        safe.scale = parent.scale;
        // Back from output units to the parent's. abs handles a mirrored parent, and the floor
        // avoids dividing by zero. The default centre pivot matches the offset above.
        safe.size = (hi - lo) / glm::max(glm::abs(parent.scale), vec2(1e-6f));
        parent = safe;
    }
    const auto* rt = object.getComponent<RectTransform>();
    if (!rt) {
        RectLayout l = parent;
        l.offset = parent.toOutput(vec2(t.localPosition()));
        l.scale = parent.scale * vec2(t.localScale());
        return l;
    }
    RectTransform::Cache& c = rt->cache_;
    // Anchors, pivot and sizeDelta are public fields that can change without notice, so their
    // values are compared. Comparing the parent's layout catches changes higher up, such as a
    // resized screen.
    if (c.valid && c.stamp == t.changeStamp() && c.parent == parent && c.anchorMin == rt->anchorMin &&
        c.anchorMax == rt->anchorMax && c.pivot == rt->pivot && c.sizeDelta == rt->sizeDelta)
        return c.layout;

    // Example: in a 1000 x 500 parent with a centred pivot, anchors (0, 0) to (1, 0), pivot (0.5,
    // 0), sizeDelta (-40, 60) and local position (0, 10) put the pivot at (0, -240) with size
    // (960, 60).
    vec2 parentMin = -parent.size * parent.pivot;
    vec2 anchorLo = parentMin + rt->anchorMin * parent.size;
    vec2 anchorHi = parentMin + rt->anchorMax * parent.size;
    vec2 pivotAt = anchorLo + (anchorHi - anchorLo) * rt->pivot + vec2(t.localPosition());
    RectLayout l;
    l.offset = parent.toOutput(pivotAt);
    l.scale = parent.scale * vec2(t.localScale());
    l.size = anchorHi - anchorLo + rt->sizeDelta;
    l.pivot = rt->pivot;

    c = RectTransform::Cache{true,      t.changeStamp(), rt->anchorMin, rt->anchorMax,
                             rt->pivot, rt->sizeDelta,   parent,        l};
    return l;
}

vec2 RectTransform::anchoredPosition() const {
    return vec2(transform().localPosition());
}

void RectTransform::setAnchoredPosition(vec2 p) {
    vec3 local = transform().localPosition();
    transform().setLocalPosition(vec3(p, local.z));
}

// The local position is kept, so an element moved off zero gets the parent's size but stays
// shifted.
void RectTransform::stretchToParent() {
    anchorMin = vec2(0.f);
    anchorMax = vec2(1.f);
    sizeDelta = vec2(0.f);
}

Rect RectTransform::rect() const {
    return layoutOf(gameObject()).rect();
}
RectLayout RectTransform::layout() const {
    return layoutOf(gameObject());
}

Canvas* RectTransform::canvas() const {
    Canvas* outer = nullptr;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>()) outer = c;
    return outer;
}

}  // namespace eng
