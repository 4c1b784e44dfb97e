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
    return (view.min()[axis] - box.min()[axis]) / range;
}

void ScrollRect::setNormalizedPosition(int axis, float v) {
    if (!content) return;
    if (!dragging_) v = glm::clamp(v, 0.f, 1.f);
    Rect view = rectOf(*viewportObject());
    Rect box = rectOf(*content);
    float range = box.size()[axis] - view.size()[axis];
    if (range <= 0.f) return;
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
            velocity_[axis] = 0.f;
        }
    }
}

void ScrollRect::beginDrag(const PointerEventData& e) {
    if (!content || dragging_) return;
    dragging_ = true;
    dragTouch_ = e.touchId;
    dragStartPointer_ = e.pressPosition;  // the content stays under the finger from where it touched
    dragStartContent_ = vec2(content->transform().localPosition());
    velocity_ = vec2(0.f);
}

void ScrollRect::drag(const PointerEventData& e) {
    if (!dragging_ || e.touchId != dragTouch_ || !content) return;
    vec2 moved = (e.position - dragStartPointer_) / contentParentScale();
    vec3 p = content->transform().localPosition();
    vec2 before(p);
    if (horizontal) p.x = dragStartContent_.x + moved.x;
    if (vertical) p.y = dragStartContent_.y + moved.y;
    content->transform().setLocalPosition(p);
    float dt = world().time().unscaledDeltaTime();
    if (dt > 0.f) velocity_ = (vec2(p) - before) / dt;
    lastDragFrame_ = world().time().frameCount();
}

void ScrollRect::endDrag(const PointerEventData& e) {
    if (!dragging_ || e.touchId != dragTouch_) return;
    dragging_ = false;
    dragTouch_ = -1;
    // A finger that stood still before letting go throws nothing.
    if (!inertia || world().time().frameCount() > lastDragFrame_ + 1) velocity_ = vec2(0.f);
    clampIntoRange();
}

void ScrollRect::onDisable() {
    dragging_ = false;
    dragTouch_ = -1;
    velocity_ = vec2(0.f);
}

void ScrollRect::lateUpdate() {
    if (dragging_ || !content || velocity_ == vec2(0.f)) return;
    float dt = world().time().unscaledDeltaTime();
    if (!inertia || dt <= 0.f) return;
    vec3 p = content->transform().localPosition();
    if (horizontal) p.x += velocity_.x * dt;
    if (vertical) p.y += velocity_.y * dt;
    content->transform().setLocalPosition(p);
    velocity_ *= std::pow(decelerationRate, dt);
    if (glm::length(velocity_) < 1.f) velocity_ = vec2(0.f);
    clampIntoRange();
}

}  // namespace eng
