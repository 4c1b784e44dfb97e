#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace eng {

bool Button::isInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::interactableAt(gameObject());
}

ButtonState Button::visualState() const {
    if (!isInteractable()) return ButtonState::Disabled;
    return pressTouch_ >= 0 && pressOver_ ? ButtonState::Pressed : ButtonState::Normal;
}

Color Button::tintColor() const {
    switch (visualState()) {
        case ButtonState::Pressed: return colors.pressedColor;
        case ButtonState::Disabled: return colors.disabledColor;
        case ButtonState::Normal: break;
    }
    return colors.normalColor;
}

bool Button::isOver(const PointerEventData& e) const {
    return e.over && (e.over == &gameObject() || e.over->transform().isChildOf(transform()));
}

void Button::pointerDown(const PointerEventData& e) {
    if (pressTouch_ >= 0 || !isInteractable()) return;
    pressTouch_ = e.touchId;
    pressOver_ = true;
}

void Button::pointerMove(const PointerEventData& e) {
    if (e.touchId == pressTouch_) pressOver_ = isOver(e);
}

void Button::pointerUp(const PointerEventData& e) {
    if (e.touchId != pressTouch_) return;
    pressTouch_ = -1;
    pressOver_ = false;
    releasedTouch_ = e.touchId;  // the event system follows with the click when it counts
}

void Button::pointerClick(const PointerEventData& e) {
    bool armed = e.touchId == releasedTouch_;
    releasedTouch_ = -1;
    if (armed && isInteractable()) onClick.invoke();
}

}  // namespace eng
