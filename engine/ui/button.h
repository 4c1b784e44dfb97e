// A push button: a click is a press and a release of the same touch on the same button while it is
// interactable. It plays no sound and changes no colour itself: the renderer tints targetGraphic by
// visualState() and draws the state's look (pressed: pushed in; disabled: greyed; focused: ringed).
#pragma once

#include <span>
#include <string_view>

#include "engine/core/component.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"

namespace eng {

struct ColorBlock {
    Color normalColor{1.f, 1.f, 1.f, 1.f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    template <class V>
    void fields(V& v) {
        v("normalColor", normalColor);
        v("pressedColor", pressedColor);
        v("disabledColor", disabledColor);
    }
};

enum class ButtonState { Normal, Pressed, Disabled, Focused };

// Interactable: its flag set, its object shown and no canvas group above switching interaction off.
// A release elsewhere, or a drag that a scroll view takes over, clicks nothing.
class Button final : public Component, public PointerHandler {
    ENG_COMPONENT(Button)
public:
    bool interactable = true;
    Ref<Image> targetGraphic;
    ColorBlock colors;
    CallList onClick;

    template <class V>
    void fields(V& v) {
        v("interactable", interactable);
        v("targetGraphic", targetGraphic);
        v("colors", colors);
        v("onClick", onClick);
    }
    template <class V>
    static void methods(V& v) {
        v("setInteractable", &Button::setInteractable);
    }

    void setInteractable(bool on) { interactable = on; }
    bool isInteractable() const;
    // Pressed while the pressing touch is over the button; Disabled when not interactable, or while
    // it only looks so (looksDisabled: an arrow at the end of its road that still clicks); Focused
    // while the game's choice of the event system's current selection.
    ButtonState visualState() const;
    bool looksDisabled = false;
    void setLooksDisabled(bool on) { looksDisabled = on; }
    Color tintColor() const;

    bool takesPress() const override { return true; }
    void pointerDown(const PointerEventData& e) override;
    void pointerMove(const PointerEventData& e) override;
    void pointerUp(const PointerEventData& e) override;
    void pointerClick(const PointerEventData& e) override;
    void onDisable() override { live_.reset(); }

private:
    bool isOver(const PointerEventData& e) const;
    struct Live {
        int pressTouch = -1;     // the touch that pressed it while interactable, or -1
        int releasedTouch = -1;  // that touch, just released
        bool pressOver = false;
    };
    Transient<Live> live_;
};

}  // namespace eng
