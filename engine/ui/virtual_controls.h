// On-screen controls of the touch-input service: a drawn stick and a key button. The stick value is
// raw (offset / radius, at most length 1, no smoothing or dead zone) and exactly 0 once let go; the
// knob shows a local scale of exactly 1 at rest and heldScale while held, whatever held the stick.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/input/key_code.h"
#include "engine/ui/pointer_events.h"

namespace eng {

class TouchInput;
class World;

// A touch that presses the stick holds it; letting go sets exactly 0 and not held. Every frame the
// event system mirrors the service's stick state (touch, keyboard, gamepad or script) onto the knob:
// local position value x radius, local scale 1 or heldScale. The stick is the service stick's
// on-screen control: while it is hidden (and no other control of that stick is shown) the service
// stick rests and keys, a gamepad or a script cannot move it.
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
    bool holding() const { return live_.touch >= 0; }

    // Shown and enabled joysticks of a world, in the order they were enabled.
    static std::vector<VirtualJoystick*> enabledJoysticks(const World& world);

    bool takesPress() const override { return true; }
    bool takesDrag() const override { return true; }
    bool dragsAtOnce() const override { return true; }
    void pointerDown(const PointerEventData& e) override;
    void drag(const PointerEventData& e) override;
    void pointerUp(const PointerEventData& e) override;
    void awake() override;
    void onEnable() override;
    void onDisable() override;  // a hidden stick lets go
    void onDestroy() override;
    ~VirtualJoystick() override;

private:
    TouchInput* input() const;
    // Brings the service's count of this stick's on-screen controls in line: this one counted under
    // the current stickName, shown or hidden, or not at all once it goes away.
    void control(bool exists, bool shown);
    struct Live {
        int touch = -1;
        std::string controls;  // the service stick this one is counted as a control of
        bool counted = false, shown = false;
    };
    Transient<Live> live_;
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
    struct Live {
        std::vector<int> touches;
        KeyCode pressed = KeyCode::None;
    };
    Transient<Live> live_;
};

}  // namespace eng
