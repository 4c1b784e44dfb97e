/*
 * Turns drag events and leftover speed into changes of the content's local position. beginDrag
 * records where finger and content started, drag places the content from those records, and
 * endDrag leaves a speed that lateUpdate spends frame by frame. Rectangles and pointers are in
 * output pixels, while local positions and velocity are in the units of the content's parent, so
 * contentParentScale converts between them.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"

namespace eng {

GameObject* ScrollRect::viewportObject() const {
    GameObject* v = viewport.get();
    return v ? v : &gameObject();
}

vec2 ScrollRect::contentParentScale() const {
    const Transform* parent = content ? content->transform().parent() : nullptr;
    vec2 s = parent ? layoutOf(parent->gameObject()).scale : vec2(1.f);
    for (int axis = 0; axis < 2; ++axis)
        if (std::abs(s[axis]) < 1e-6f) s[axis] = 1e-6f;  // a collapsed parent: keep the arithmetic finite
    return s;
}

float ScrollRect::normalizedPosition(int axis) const {
    if (!content) return 0.f;
    Rect view = rectOf(*viewportObject());
    Rect box = rectOf(*content);
    float range = box.size()[axis] - view.size()[axis];
    if (range <= 0.f) return 0.f;
    // With a view of 0..100 and content of -20..280 the range is 200 and the result (0 + 20) / 200
    // = 0.1.
    return (view.min()[axis] - box.min()[axis]) / range;
}

void ScrollRect::setNormalizedPosition(int axis, float v) {
    if (!content) return;
    if (!live_.dragging) v = glm::clamp(v, 0.f, 1.f);
    Rect view = rectOf(*viewportObject());
    Rect box = rectOf(*content);
    float range = box.size()[axis] - view.size()[axis];
    if (range <= 0.f) return;
    // Inverts normalizedPosition: with a view starting at 0, a range of 200 and content starting
    // at -20, v = 0.5 gives 0 - 100 + 20 = -80, which puts the content's start at -100.
    float shift = view.min()[axis] - v * range - box.min()[axis];  // in output units (pixels)
    vec3 p = content->transform().localPosition();
    p[axis] += shift / contentParentScale()[axis];
    content->transform().setLocalPosition(p);
}

void ScrollRect::clampIntoRange() {
    for (int axis = 0; axis < 2; ++axis) {
        float n = normalizedPosition(axis);
        if (n < 0.f || n > 1.f) {
            setNormalizedPosition(axis, n);  // not dragging: clamps
            live_.velocity[axis] = 0.f;
        }
    }
}

void ScrollRect::beginDrag(const PointerEventData& e) {
    if (!content || live_.dragging) return;
    live_.dragging = true;
    live_.dragTouch = e.touchId;
    live_.dragStartPointer = e.pressPosition;  // the content stays under the finger from where it touched
    live_.dragStartContent = vec2(content->transform().localPosition());
    live_.velocity = vec2(0.f);
}

void ScrollRect::drag(const PointerEventData& e) {
    if (!live_.dragging || e.touchId != live_.dragTouch || !content) return;
    // Measured from the start of the drag, not from the last event, so rounding does not build up
    // and the content keeps its place under the finger.
    vec2 moved = (e.position - live_.dragStartPointer) / contentParentScale();
    vec3 p = content->transform().localPosition();
    vec2 before(p);
    if (horizontal) p.x = live_.dragStartContent.x + moved.x;
    if (vertical) p.y = live_.dragStartContent.y + moved.y;
    content->transform().setLocalPosition(p);
    float dt = world().time().unscaledDeltaTime();
    // A disabled axis did not move, so its velocity comes out as 0. A zero time step keeps the
    // previous velocity instead of dividing by it.
    if (dt > 0.f) live_.velocity = (vec2(p) - before) / dt;
    live_.lastDragFrame = world().time().frameCount();
}

void ScrollRect::endDrag(const PointerEventData& e) {
    if (!live_.dragging || e.touchId != live_.dragTouch) return;
    // Must be cleared before clampIntoRange, because setNormalizedPosition leaves values outside
    // 0..1 alone while dragging.
    live_.dragging = false;
    live_.dragTouch = -1;
    // A finger that stood still before letting go throws nothing.
    if (!inertia || world().time().frameCount() > live_.lastDragFrame + 1) live_.velocity = vec2(0.f);
    clampIntoRange();
}

void ScrollRect::onDisable() {
    // Ends a drag in progress; the rest of that touch's events then find no drag and are ignored.
    live_.reset();
}

void ScrollRect::lateUpdate() {
    if (live_.dragging || !content || live_.velocity == vec2(0.f)) return;
    float dt = world().time().unscaledDeltaTime();
    if (!inertia || dt <= 0.f) return;
    vec3 p = content->transform().localPosition();
    if (horizontal) p.x += live_.velocity.x * dt;
    if (vertical) p.y += live_.velocity.y * dt;
    content->transform().setLocalPosition(p);
    // The power makes the slowdown independent of frame rate: at 0.135, two half-second steps each
    // keep about 0.367, together the same 0.135 as one full second.
    live_.velocity *= std::pow(decelerationRate, dt);
    // Repeated multiplication only approaches zero, so a slow glide is cut off here and the early
    // return above can take over.
    if (glm::length(live_.velocity) < 1.f) live_.velocity = vec2(0.f);
    clampIntoRange();
}

}  // namespace eng
