/*
 * Turns platform events into key, touch and stick calls on TouchInput. handle() sends each event
 * to its method; keys are passed on and also kept as direction flags, pad axes are kept as two
 * vectors, and a change to either sends that stick's whole value to the service. Keyboard and pad
 * share the sticks, so the one that changed last sets the value. update() has to run after the
 * events, to resend held input to a stick that has just begun to take it.
 */
#include "engine/render/desktop_input.h"

#include <algorithm>

#include "engine/input/touch_input.h"

namespace eng::render {

namespace {

// Move is 0 and aim is 1, the same order as in padSticks_, padHeld_ and tookInput_.
constexpr std::string_view kStickNames[2] = {TouchInput::kMoveStick, TouchInput::kAimStick};

}  // namespace

vec2 DesktopControls::StickKeys::value() const {
    // Opposite keys cancel out. W with D gives (1, 1), of length 1.41, which is scaled to about
    // (0.71, 0.71).
    vec2 v(static_cast<float>(dirs[Right]) - static_cast<float>(dirs[Left]),
           static_cast<float>(dirs[Up]) - static_cast<float>(dirs[Down]));
    float len = glm::length(v);
    return len > 1.f ? v / len : v;  // a diagonal is a full push, like a stick at its rim
}

void DesktopControls::applyKeys(bool aim) {
    const StickKeys& k = aim ? aimKeys_ : moveKeys_;
    // Held is passed apart from the value: with A and D both down the value is zero, yet the stick
    // isn't let go.
    input_->setStick(kStickNames[aim ? 1 : 0], k.value(), k.held());
}

void DesktopControls::handle(const platform::Event& e) {
    using platform::EventKind;
    switch (e.kind) {
    case EventKind::KeyDown:
        if (!e.repeat) key(e.key, true, e.shift);
        break;
    case EventKind::KeyUp: key(e.key, false, e.shift); break;
    case EventKind::PointerDown: mouseDown(e.point); break;
    case EventKind::PointerMove: mouseMove(e.point); break;
    case EventKind::PointerUp: mouseUp(); break;
    case EventKind::TouchDown: fingerDown(e.touch, e.point); break;
    case EventKind::TouchMove: fingerMove(e.touch, e.point); break;
    case EventKind::TouchUp: fingerUp(e.touch); break;
    case EventKind::PadAxis: padAxis(e.axis, e.value); break;
    case EventKind::PadButtonDown: padButton(e.button, true); break;
    case EventKind::PadButtonUp: padButton(e.button, false); break;
    case EventKind::FocusLost:
    case EventKind::PadDisconnected: releaseAll(); break;
    default: break;
    }
}

void DesktopControls::key(KeyCode code, bool down, bool shift) {
    if (code != KeyCode::None) {
        if (down) input_->pressKey(code);
        else input_->releaseKey(code);
    }
    // An index into StickKeys::dirs. Keys that steer no stick return in the default case, so -1
    // never gets as far as the array.
    int dir = -1;
    bool aim = false;
    switch (code) {
    case KeyCode::A: dir = Left; break;
    case KeyCode::D: dir = Right; break;
    case KeyCode::W: dir = Up; break;
    case KeyCode::S: dir = Down; break;
    case KeyCode::J: dir = Left, aim = true; break;
    case KeyCode::L: dir = Right, aim = true; break;
    case KeyCode::I: dir = Up, aim = true; break;
    case KeyCode::K: dir = Down, aim = true; break;
    case KeyCode::LeftArrow:
    case KeyCode::RightArrow:
    case KeyCode::UpArrow:
    case KeyCode::DownArrow: {
        dir = code == KeyCode::LeftArrow    ? Left
              : code == KeyCode::RightArrow ? Right
              : code == KeyCode::UpArrow    ? Up
                                            : Down;
        // An arrow keeps the stick it chose when it went down, whatever shift does meanwhile.
        auto it =
            std::find_if(arrows_.begin(), arrows_.end(), [&](const HeldArrow& h) { return h.key == code; });
        if (down) {
            if (it != arrows_.end()) return;  // key repeat
            aim = shift;
            arrows_.push_back({code, aim});
        } else {
            // A release with no recorded press is dropped, such as one that arrives after
            // releaseAll() has emptied arrows_. Otherwise the recorded stick is used: an arrow
            // pressed with shift still clears its aim flag if shift went up first.
            if (it == arrows_.end()) return;
            aim = it->aim;
            arrows_.erase(it);
        }
        break;
    }
    default: return;
    }
    StickKeys& keys = aim ? aimKeys_ : moveKeys_;
    if (keys.dirs[dir] == down) return;  // key repeat
    keys.dirs[dir] = down;
    applyKeys(aim);
}

void DesktopControls::applyPad(bool aim) {
    const int i = aim ? 1 : 0;
    vec2 v = padSticks_[i];
    float len = glm::length(v);
    bool held = len > kPadDeadZone;
    if (!held && !padHeld_[i]) return;  // resting: leave the stick to the keyboard
    padHeld_[i] = held;
    if (!held) v = vec2(0.f);
    else if (len > 1.f) v /= len;
    input_->setStick(kStickNames[i], v, held);
}

void DesktopControls::update() {
    for (int i = 0; i < 2; ++i) {
        const bool takes = input_->stickTakesInput(kStickNames[i]);
        // Acts only on the change from not taking input to taking it, so a stick that stays shown
        // isn't sent its value again each frame. The pad goes second, so its push replaces the
        // keys' when both are held.
        if (takes && !tookInput_[i]) {
            const bool aim = i == 1;
            if ((aim ? aimKeys_ : moveKeys_).held()) applyKeys(aim);
            if (padHeld_[i]) applyPad(aim);
        }
        tookInput_[i] = takes;
    }
}

void DesktopControls::padAxis(platform::PadAxis axis, float value) {
    using platform::PadAxis;
    switch (axis) {
    case PadAxis::LeftX:
        // An event carries one axis, so the other keeps its last value and the stick is always
        // sent as a pair.
        padSticks_[0].x = value;
        applyPad(false);
        break;
    case PadAxis::LeftY:
        padSticks_[0].y = value;
        applyPad(false);
        break;
    case PadAxis::RightX:
        padSticks_[1].x = value;
        applyPad(true);
        break;
    case PadAxis::RightY:
        padSticks_[1].y = value;
        applyPad(true);
        break;
    case PadAxis::RightTrigger: {
        bool held = value > 0.5f;
        // Compared with the service's own key state, so a run of values such as 0.6, 0.7 and 0.8
        // doesn't press the key again while it is down.
        if (held != input_->key(KeyCode::Space)) {
            if (held) input_->pressKey(KeyCode::Space);
            else input_->releaseKey(KeyCode::Space);
        }
        break;
    }
    default: break;
    }
}

// These go straight to the service as keys, not through key(), so they never touch the direction
// flags.
void DesktopControls::padButton(platform::PadButton button, bool down) {
    using platform::PadButton;
    KeyCode code = KeyCode::None;
    switch (button) {
    case PadButton::A: code = KeyCode::Space; break;
    case PadButton::B: code = KeyCode::Escape; break;
    case PadButton::Start: code = KeyCode::Escape; break;
    case PadButton::X: code = KeyCode::Return; break;
    default: return;
    }
    if (down) input_->pressKey(code);
    else input_->releaseKey(code);
}

void DesktopControls::mouseDown(vec2 p) {
    // Only one press is tracked, so a second mouse button going down doesn't start touch 0 twice.
    if (mouseDown_) return;
    mouseDown_ = true;
    input_->touchDown(0, p);
}

void DesktopControls::mouseMove(vec2 p) {
    if (mouseDown_) input_->touchMove(0, p);
}

void DesktopControls::mouseUp() {
    if (!mouseDown_) return;
    mouseDown_ = false;
    input_->touchUp(0);
}

// Looks for the finger first and for a free slot only if it is new. With fingers_ holding {7, -1,
// 9}, finger 9 is touch 3 and a new finger takes touch 2. Id 0 is left to the mouse, and -1 can't
// serve as a finger id since it marks a free slot.
int DesktopControls::fingerTouchId(std::int64_t finger, bool create) {
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == finger) return static_cast<int>(i) + 1;
    if (!create) return -1;
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == -1) {
            fingers_[i] = finger;
            return static_cast<int>(i) + 1;
        }
    fingers_.push_back(finger);
    return static_cast<int>(fingers_.size());
}

void DesktopControls::fingerDown(std::int64_t finger, vec2 p) {
    // A repeated down for a finger already on the glass is ignored, so it keeps its touch.
    if (fingerTouchId(finger, false) >= 0) return;
    input_->touchDown(fingerTouchId(finger, true), p);
}

void DesktopControls::fingerMove(std::int64_t finger, vec2 p) {
    int id = fingerTouchId(finger, false);
    if (id >= 0) input_->touchMove(id, p);
}

void DesktopControls::fingerUp(std::int64_t finger) {
    int id = fingerTouchId(finger, false);
    if (id < 0) return;
    input_->touchUp(id);
    // The slot is marked free rather than erased, since erasing would shift the touch ids of the
    // fingers after it.
    fingers_[static_cast<std::size_t>(id - 1)] = -1;
}

// The records here are cleared along with the service, so that a late key, mouse or finger release
// finds nothing to let go. tookInput_ stays, as it tells whether a stick takes input, not what is
// held.
void DesktopControls::releaseAll() {
    input_->releaseAll();
    moveKeys_ = {};
    aimKeys_ = {};
    arrows_.clear();
    padSticks_[0] = padSticks_[1] = vec2(0.f);
    padHeld_[0] = padHeld_[1] = false;
    mouseDown_ = false;
    fingers_.clear();
}

}  // namespace eng::render
