// A scroll view: dragging moves `content` inside `viewport` (this object when unset) along the
// enabled axes. The normalized position runs from 0 (left or bottom end) to 1 (right or top end);
// it may leave 0..1 while a finger drags the content past an end, and is put back into 0..1 when
// the drag ends and whenever it is set while nobody drags. With inertia the content glides on
// after a drag, slowing by decelerationRate per second of real time, and stops at the ends.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/pointer_events.h"

namespace eng {

class ScrollRect final : public Component, public PointerHandler {
    ENG_COMPONENT(ScrollRect)
public:
    Ref<GameObject> content;
    Ref<GameObject> viewport;
    bool horizontal = true;
    bool vertical = false;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second

    template <class V>
    void fields(V& v) {
        v("content", content);
        v("viewport", viewport);
        v("horizontal", horizontal);
        v("vertical", vertical);
        v("inertia", inertia);
        v("decelerationRate", decelerationRate);
    }
    template <class V>
    static void methods(V& v) {
        v("setHorizontalNormalizedPosition", &ScrollRect::setHorizontalNormalizedPosition);
        v("setVerticalNormalizedPosition", &ScrollRect::setVerticalNormalizedPosition);
    }

    // 0 when the content is no wider (higher) than the viewport.
    float horizontalNormalizedPosition() const { return normalizedPosition(0); }
    float verticalNormalizedPosition() const { return normalizedPosition(1); }
    void setHorizontalNormalizedPosition(float v) { setNormalizedPosition(0, v); }
    void setVerticalNormalizedPosition(float v) { setNormalizedPosition(1, v); }
    bool dragging() const { return dragging_; }
    vec2 velocity() const { return velocity_; }  // of the content, in its parent's units per second
    void stopMovement() { velocity_ = vec2(0.f); }

    bool takesDrag() const override { return true; }
    void beginDrag(const PointerEventData& e) override;
    void drag(const PointerEventData& e) override;
    void endDrag(const PointerEventData& e) override;
    void lateUpdate() override;
    void onDisable() override;

private:
    float normalizedPosition(int axis) const;
    void setNormalizedPosition(int axis, float v);
    void clampIntoRange();
    GameObject* viewportObject() const;
    vec2 contentParentScale() const;

    bool dragging_ = false;
    int dragTouch_ = -1;
    vec2 dragStartPointer_{0.f};
    vec2 dragStartContent_{0.f};
    vec2 velocity_{0.f};
    std::uint64_t lastDragFrame_ = 0;
};

}  // namespace eng
