/*
 * Counts the touches holding the object and passes down, up and click on to the calls bound by
 * content.
 */
#include "engine/ui/pointer_events.h"

namespace eng {

void PointerEvents::pointerDown(const PointerEventData&) {
    ++live_.held;
    onPointerDown.invoke();
}

void PointerEvents::pointerUp(const PointerEventData&) {
    // Disabling resets the count, so after re-enabling an up can arrive with nothing counted.
    if (live_.held > 0) --live_.held;
    onPointerUp.invoke();
}

void PointerEvents::pointerClick(const PointerEventData&) {
    onPointerClick.invoke();
}

}  // namespace eng
