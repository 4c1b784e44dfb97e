// The desktop's keyboard, mouse, touch screen and gamepad, fed into the touch-input service as the
// phone's fingers and on-screen sticks would be, so a stick hidden on screen ignores them as it
// ignores a finger. Keys: WASD or the arrows drive the "move" stick; IJKL or shift with the arrows
// aim the "aim" stick, and letting go of the last aim key releases it (which fires). The mouse is
// touch 0; fingers are touches 1 and up. Screen points have their origin at the bottom left, in
// drawable pixels. A key held while its stick was hidden drives it once the stick shows again.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/key_code.h"
#include "engine/platform/platform.h"

namespace eng {
class TouchInput;
}

namespace eng::render {

class DesktopControls {
public:
    explicit DesktopControls(TouchInput& input) : input_(&input) {}

    // Feeds one of the platform's input events to the calls below; window events are the front
    // end's, except a lost focus or gamepad, which lets go of everything.
    void handle(const platform::Event& e);

    // `shift` is whether a shift key was held as the key went down.
    void key(KeyCode key, bool down, bool shift);
    // Sticks in -1..1 with y up, triggers in 0..1.
    void padAxis(platform::PadAxis axis, float value);
    void padButton(platform::PadButton button, bool down);

    void mouseDown(vec2 screenPoint);
    void mouseMove(vec2 screenPoint);
    void mouseUp();
    // `finger` is the platform's finger id; `screenPoint` in pixels.
    void fingerDown(std::int64_t finger, vec2 screenPoint);
    void fingerMove(std::int64_t finger, vec2 screenPoint);
    void fingerUp(std::int64_t finger);
    // The window lost focus: every key, touch and stick lets go.
    void releaseAll();
    // Once a frame, after the events: a stick shown on screen again takes the keys and the pad
    // push still held for it, as a finger kept on the glass would.
    void update();

    static constexpr float kPadDeadZone = 0.25f;

private:
    enum Dir { Left, Right, Up, Down };
    struct StickKeys {
        bool dirs[4] = {};
        bool held() const { return dirs[0] || dirs[1] || dirs[2] || dirs[3]; }
        vec2 value() const;
    };
    struct HeldArrow {
        KeyCode key;
        bool aim;
    };
    void applyKeys(bool aim);
    void applyPad(bool aim);
    int fingerTouchId(std::int64_t finger, bool create);

    TouchInput* input_;
    StickKeys moveKeys_, aimKeys_;
    std::vector<HeldArrow> arrows_;               // which stick each held arrow key went to
    vec2 padSticks_[2] = {vec2(0.f), vec2(0.f)};  // move, aim
    bool padHeld_[2] = {false, false};
    bool tookInput_[2] = {true, true};  // whether each stick took input at the last update
    bool mouseDown_ = false;
    std::vector<std::int64_t> fingers_;  // touch id 1 + index; -1 marks a free slot
};

}  // namespace eng::render
