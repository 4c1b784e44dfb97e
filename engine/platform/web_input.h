// What the web platform makes of the browser's keys and gamepads, apart from the browser calls so
// that it builds and is tested everywhere: a key by its physical place (KeyboardEvent.code, such
// as "KeyW" or "ArrowLeft", the same key whatever the keyboard's layout), and a gamepad's sampled
// state (the Gamepad API's standard layout) turned into the platform's pad events as it changes.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/input/key_code.h"
#include "engine/platform/platform.h"

namespace eng::platform::web {

// None for a key the engine has no code for.
KeyCode keyFromCode(std::string_view code);

// Whether the page keeps a key's press from the browser as well as giving it to the game: the keys
// that would scroll the page or move its focus while playing (arrows, space, tab) and F3 (the
// game's frame counter, the browser's search). Every other key also does what the browser does
// with it (F5 reloads, F11 is full screen, F12 opens the tools), and so does any key with Ctrl,
// Alt or Meta held (the browser's shortcuts).
bool keepFromBrowser(KeyCode key, bool withModifier);

// One gamepad as sampled, on the standard layout: axes 0-3 are the left stick's x and y, then the
// right's, with y growing towards the player; buttons 0-3 are the face buttons from the bottom
// one (A) round, 4-5 the shoulders, 6-7 the analog triggers, 8 back, 9 start.
struct PadSample {
    bool connected = false;
    std::array<double, 4> axes{};
    std::array<double, 10> buttons{};  // 0 released to 1 fully pressed
    std::array<bool, 10> pressed{};
};

// Follows one gamepad from sample to sample.
class PadTracker {
public:
    // Appends an event for each change since the last sample: connected, each axis that moved
    // (sticks with y up, triggers 0-1), each button pressed or let go, disconnected (which
    // releases everything held, so nothing is reported for its last state).
    void update(const PadSample& sample, std::vector<Event>& out);
    bool connected() const { return last_.connected; }

private:
    PadSample last_;
};

}  // namespace eng::platform::web
