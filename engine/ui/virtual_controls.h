// On-screen controls of the touch-input service. A VirtualJoystick is a drawn stick: a touch that
// presses it holds the stick, its offset from the stick's centre divided by `radius` (clamped to
// length 1, raw: no smoothing, no dead zone) is the stick value, and letting go sets exactly 0 and
// not held. Every frame the event system mirrors the service's stick state, whatever its source
// (touch, keyboard, gamepad, script), onto the knob: local position value x radius, local scale
// exactly 1 at rest and heldScale while held. A VirtualKey holds a key while a touch presses it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/input/key_code.h"
#include "engine/ui/pointer_events.h"

namespace eng {

class TouchInput;
class World;

class VirtualJoystick final : public Component, public PointerHandler {
    ENG_COMPONENT(VirtualJoystick)
public:
    std::string stickName = "move";  // "move" or "aim"
    Ref<GameObject> knob;            // a child with a RectTransform, at (0, 0) at rest
    float radius = 100.f;            // in the stick's own units (reference pixels on an unscaled canvas)
    float heldScale = 1.25f;

    template <class V>
    void fields(V& v) {
        v("stickName", stickName);
        v("knob", knob);
        v("radius", radius);
        v("heldScale", heldScale);
    }

    // The stick value a touch at this screen position gives.
    vec2 valueAt(vec2 screenPosition) const;
    // Puts the knob where the service's stick state says; the event system calls it every frame.
    void syncKnob();
    bool holding() const { return touch_ >= 0; }

    // Shown and enabled joysticks of a world, in the order they were enabled.
    static std::vector<VirtualJoystick*> enabledJoysticks(const World& world);

    bool takesPress() const override { return true; }
    bool takesDrag() const override { return true; }
    bool dragsAtOnce() const override { return true; }
    void pointerDown(const PointerEventData& e) override;
    void drag(const PointerEventData& e) override;
    void pointerUp(const PointerEventData& e) override;
    void onEnable() override;
    void onDisable() override;  // a hidden stick lets go
    ~VirtualJoystick() override;

private:
    TouchInput* input() const;
    int touch_ = -1;
};

class VirtualKey final : public Component, public PointerHandler {
    ENG_COMPONENT(VirtualKey)
public:
    KeyCode key = KeyCode::None;

    template <class V>
    void fields(V& v) {
        v("key", key);
    }

    bool takesPress() const override { return true; }
    void pointerDown(const PointerEventData& e) override;
    void pointerUp(const PointerEventData& e) override;
    void onDisable() override;

private:
    void release();
    std::vector<int> touches_;
    KeyCode pressed_ = KeyCode::None;
};

}  // namespace eng
