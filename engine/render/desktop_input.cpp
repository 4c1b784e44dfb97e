#include "engine/render/desktop_input.h"

#include <SDL.h>

#include <algorithm>

#include "engine/input/touch_input.h"

namespace eng::render {

namespace {

constexpr std::string_view kStickNames[2] = {TouchInput::kMoveStick, TouchInput::kAimStick};

}  // namespace

vec2 DesktopControls::StickKeys::value() const {
    vec2 v(static_cast<float>(dirs[Right]) - static_cast<float>(dirs[Left]),
           static_cast<float>(dirs[Up]) - static_cast<float>(dirs[Down]));
    float len = glm::length(v);
    return len > 1.f ? v / len : v;  // a diagonal is a full push, like a stick at its rim
}

KeyCode DesktopControls::keyFromSdl(int k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_AC_BACK: return KeyCode::Escape;  // a phone's back button
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    default: return KeyCode::None;
    }
}

void DesktopControls::applyKeys(bool aim) {
    const StickKeys& k = aim ? aimKeys_ : moveKeys_;
    input_->setStick(kStickNames[aim ? 1 : 0], k.value(), k.held());
}

void DesktopControls::key(int sdlKey, bool down, bool shift) {
    KeyCode code = keyFromSdl(sdlKey);
    if (code != KeyCode::None) {
        if (down) input_->pressKey(code);
        else input_->releaseKey(code);
    }
    int dir = -1;
    bool aim = false;
    switch (sdlKey) {
    case SDLK_a: dir = Left; break;
    case SDLK_d: dir = Right; break;
    case SDLK_w: dir = Up; break;
    case SDLK_s: dir = Down; break;
    case SDLK_j: dir = Left, aim = true; break;
    case SDLK_l: dir = Right, aim = true; break;
    case SDLK_i: dir = Up, aim = true; break;
    case SDLK_k: dir = Down, aim = true; break;
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:
    case SDLK_DOWN: {
        dir = sdlKey == SDLK_LEFT ? Left : sdlKey == SDLK_RIGHT ? Right : sdlKey == SDLK_UP ? Up : Down;
        // An arrow keeps the stick it chose when it went down, whatever shift does meanwhile.
        auto it = std::find_if(arrows_.begin(), arrows_.end(),
                               [&](const HeldArrow& h) { return h.sdlKey == sdlKey; });
        if (down) {
            if (it != arrows_.end()) return;  // key repeat
            aim = shift;
            arrows_.push_back({sdlKey, aim});
        } else {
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
        if (takes && !tookInput_[i]) {
            const bool aim = i == 1;
            if ((aim ? aimKeys_ : moveKeys_).held()) applyKeys(aim);
            if (padHeld_[i]) applyPad(aim);
        }
        tookInput_[i] = takes;
    }
}

void DesktopControls::padAxis(int axis, float value) {
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        padSticks_[0].x = value;
        applyPad(false);
        break;
    case SDL_CONTROLLER_AXIS_LEFTY:
        padSticks_[0].y = -value;
        applyPad(false);
        break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        padSticks_[1].x = value;
        applyPad(true);
        break;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        padSticks_[1].y = -value;
        applyPad(true);
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
        bool held = value > 0.5f;
        if (held != input_->key(KeyCode::Space)) {
            if (held) input_->pressKey(KeyCode::Space);
            else input_->releaseKey(KeyCode::Space);
        }
        break;
    }
    default: break;
    }
}

void DesktopControls::padButton(int button, bool down) {
    KeyCode code = KeyCode::None;
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: code = KeyCode::Space; break;
    case SDL_CONTROLLER_BUTTON_B: code = KeyCode::Escape; break;
    case SDL_CONTROLLER_BUTTON_START: code = KeyCode::Escape; break;
    case SDL_CONTROLLER_BUTTON_X: code = KeyCode::Return; break;
    default: return;
    }
    if (down) input_->pressKey(code);
    else input_->releaseKey(code);
}

void DesktopControls::mouseDown(vec2 p) {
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
    fingers_[static_cast<std::size_t>(id - 1)] = -1;
}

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

vec2 DesktopControls::toScreen(vec2 p, vec2 windowSize, vec2 pixelSize) {
    vec2 scale(windowSize.x > 0.f ? pixelSize.x / windowSize.x : 1.f,
               windowSize.y > 0.f ? pixelSize.y / windowSize.y : 1.f);
    return {p.x * scale.x, pixelSize.y - p.y * scale.y};
}

}  // namespace eng::render
