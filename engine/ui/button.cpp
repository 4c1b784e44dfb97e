/*
 * Turns pointer events into a button's look and its clicks. A press claims the button for one
 * touch, moves of that touch update whether it is still over, and its release arms the click that
 * pointerClick then fires. The look is worked out on demand from this state.
 */
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"

namespace eng {

bool Button::isInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::interactableAt(gameObject());
}

ButtonState Button::visualState() const {
    // Tested first, so a button disabled in mid-press stops looking pressed.
    if (!isInteractable() || looksDisabled) return ButtonState::Disabled;
    if (live_.pressTouch >= 0 && live_.pressOver) return ButtonState::Pressed;
    if (const auto* events = world().system<EventSystem>();
        events && !events->selectedByTouch() && events->currentSelectedGameObject() == &gameObject())
        return ButtonState::Focused;
    return ButtonState::Normal;
}

Color Button::tintColor() const {
    switch (visualState()) {
    case ButtonState::Pressed: return colors.pressedColor;
    case ButtonState::Disabled: return colors.disabledColor;
    case ButtonState::Normal:
    case ButtonState::Focused: break;
    }
    return colors.normalColor;
}

bool Button::isOver(const PointerEventData& e) const {
    return e.over && (e.over == &gameObject() || e.over->transform().isChildOf(transform()));
}

void Button::pointerDown(const PointerEventData& e) {
    // The first touch keeps the button: while touch 2 holds it, a press by touch 3 is ignored.
    // Touch ids must not be negative, since -1 means none.
    if (live_.pressTouch >= 0 || !isInteractable()) return;
    live_.pressTouch = e.touchId;
    live_.pressOver = true;
}

void Button::pointerMove(const PointerEventData& e) {
    if (e.touchId == live_.pressTouch) live_.pressOver = isOver(e);
}

void Button::pointerUp(const PointerEventData& e) {
    if (e.touchId != live_.pressTouch) return;
    live_.pressTouch = -1;
    live_.pressOver = false;
    live_.releasedTouch = e.touchId;  // the event system follows with the click when it counts
}

void Button::pointerClick(const PointerEventData& e) {
    bool armed = e.touchId == live_.releasedTouch;
    // Cleared before onClick runs, so one release gives at most one click.
    live_.releasedTouch = -1;
    if (armed && isInteractable()) onClick.invoke();
}

}  // namespace eng
