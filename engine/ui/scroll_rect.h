// A scroll view. Its normalized position runs from 0 (left or bottom end) to 1 (right or top end); it
// may leave 0..1 only while a finger drags the content past an end and is put back when the drag ends.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/pointer_events.h"

namespace eng {

// Dragging moves `content` inside `viewport` (this object when unset) along the enabled axes. With
// inertia the content glides on after a drag, slowing by decelerationRate per second of real time,
// and stops at the ends.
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
    bool dragging() const { return live_.dragging; }
    vec2 velocity() const { return live_.velocity; }  // of the content, in its parent's units per second
    void stopMovement() { live_.velocity = vec2(0.f); }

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

    struct Live {
        bool dragging = false;
        int dragTouch = -1;
        vec2 dragStartPointer{0.f};
        vec2 dragStartContent{0.f};
        vec2 velocity{0.f};
        std::uint64_t lastDragFrame = 0;
    };
    Transient<Live> live_;
};

}  // namespace eng
