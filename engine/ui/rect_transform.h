// Rect layout of UI elements: anchors, pivot and size inside the parent's rect; the anchored position
// is the Transform's local x and y, the local scale scales around the pivot, rotation is ignored.
// rect() is in screen pixels, origin bottom left (world-space canvas: its own units), and cached.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class Canvas;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    vec2 min() const { return {x, y}; }
    vec2 max() const { return {x + width, y + height}; }
    vec2 size() const { return {width, height}; }
    vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

// Where an element sits: its own units (origin at its pivot) map to the canvas's output units
// (screen pixels, or world-space canvas units) by out = offset + scale * local.
struct RectLayout {
    vec2 offset{0.f};
    vec2 scale{1.f};
    vec2 size{0.f};  // in its own units, before scaling
    vec2 pivot{0.5f};
    vec2 toOutput(vec2 local) const { return offset + scale * local; }
    Rect rect() const;
    bool operator==(const RectLayout&) const = default;
};

class RectTransform final : public Component {
    ENG_COMPONENT(RectTransform)
public:
    vec2 anchorMin{0.5f};
    vec2 anchorMax{0.5f};
    vec2 pivot{0.5f};
    vec2 sizeDelta{100.f};

    template <class V>
    void fields(V& v) {
        v("anchorMin", anchorMin);
        v("anchorMax", anchorMax);
        v("pivot", pivot);
        v("sizeDelta", sizeDelta);
    }

    vec2 anchoredPosition() const;
    void setAnchoredPosition(vec2 p);
    // Anchors at the parent's corners and no size delta: fills the parent.
    void stretchToParent();

    Rect rect() const;
    RectLayout layout() const;
    Canvas* canvas() const;  // the outermost canvas above (or on) this object, or null

private:
    friend RectLayout layoutOf(const GameObject& object);
    struct Cache {
        bool valid = false;
        std::uint64_t stamp = 0;
        vec2 anchorMin{0.f}, anchorMax{0.f}, pivot{0.f}, sizeDelta{0.f};
        RectLayout parent;
        RectLayout layout;
    };
    mutable Cache cache_;
};

// The layout of any object under a canvas. An object without a RectTransform fills its parent, moved
// by its local position and scaled by its local scale; a canvas is the root: the whole screen, at the
// canvas's scale factor (screen space), or its own rect in its own units (world space).
RectLayout layoutOf(const GameObject& object);
inline Rect rectOf(const GameObject& object) {
    return layoutOf(object).rect();
}

}  // namespace eng
