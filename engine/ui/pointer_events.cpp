#include "engine/ui/pointer_events.h"

namespace eng {

void PointerEvents::pointerDown(const PointerEventData&) {
    ++held_;
    onPointerDown.invoke();
}

void PointerEvents::pointerUp(const PointerEventData&) {
    if (held_ > 0) --held_;
    onPointerUp.invoke();
}

void PointerEvents::pointerClick(const PointerEventData&) { onPointerClick.invoke(); }

}  // namespace eng
