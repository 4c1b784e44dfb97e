#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <vector>

#include "engine/input/touch_input.h"
#include "engine/render/desktop_input.h"

using namespace eng;
using render::DesktopControls;

namespace {

struct KeyPress {
    int key;
    bool down;
    bool shift = false;
};

struct Controls : ::testing::Test {
    TouchInput input;
    DesktopControls controls{input};
    void play(const std::vector<KeyPress>& keys) {
        for (const KeyPress& k : keys) controls.key(k.key, k.down, k.shift);
        input.sample();
    }
};

}  // namespace

TEST_F(Controls, KeysDriveTheSticks) {
    const float d = std::sqrt(0.5f);
    struct Case {
        const char* what;
        std::vector<KeyPress> keys;
        vec2 move;
        bool moveHeld;
        vec2 aim;
        bool aimHeld;
    };
    const Case cases[] = {
        {"D", {{SDLK_d, true}}, {1, 0}, true, {0, 0}, false},
        {"W and D: a full diagonal", {{SDLK_w, true}, {SDLK_d, true}}, {d, d}, true, {0, 0}, false},
        {"left and right cancel but hold",
         {{SDLK_LEFT, true}, {SDLK_RIGHT, true}},
         {0, 0},
         true,
         {0, 0},
         false},
        {"shift+up aims", {{SDLK_UP, true, true}}, {0, 0}, false, {0, 1}, true},
        {"J aims left while S drives", {{SDLK_j, true}, {SDLK_s, true}}, {0, -1}, true, {-1, 0}, true},
        {"an arrow keeps its stick when shift changes",
         {{SDLK_DOWN, true, true}, {SDLK_DOWN, false, false}},
         {0, 0},
         false,
         {0, 0},
         false},
        {"key repeat does not stack",
         {{SDLK_a, true}, {SDLK_a, true}, {SDLK_a, false}},
         {0, 0},
         false,
         {0, 0},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controls.releaseAll();
        input.sample();
        play(c.keys);
        StickState move = input.stick(TouchInput::kMoveStick), aim = input.stick(TouchInput::kAimStick);
        EXPECT_NEAR(move.value.x, c.move.x, 1e-5f);
        EXPECT_NEAR(move.value.y, c.move.y, 1e-5f);
        EXPECT_EQ(move.held, c.moveHeld);
        EXPECT_NEAR(aim.value.x, c.aim.x, 1e-5f);
        EXPECT_NEAR(aim.value.y, c.aim.y, 1e-5f);
        EXPECT_EQ(aim.held, c.aimHeld);
    }
}

// Letting go of the aim keys releases the aim stick (the game fires on release) and space is the
// fire key.
TEST_F(Controls, ReleasingAimAndSpaceReachTheGame) {
    play({{SDLK_l, true}, {SDLK_SPACE, true}});
    EXPECT_TRUE(input.stick(TouchInput::kAimStick).held);
    EXPECT_TRUE(input.keyDown(KeyCode::Space));
    play({{SDLK_l, false}, {SDLK_SPACE, false}});
    EXPECT_FALSE(input.stick(TouchInput::kAimStick).held);
    EXPECT_EQ(input.stick(TouchInput::kAimStick).value, vec2(0.f));
    EXPECT_TRUE(input.keyUp(KeyCode::Space));
}

// A resting gamepad (small jitter inside its dead zone) leaves the keyboard's stick alone; a push
// takes over and its release lets go.
TEST_F(Controls, GamepadDrivesPastItsDeadZoneOnly) {
    play({{SDLK_d, true}});
    controls.padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.05f);
    input.sample();
    EXPECT_EQ(input.stick(TouchInput::kMoveStick).value, vec2(1, 0));
    controls.padAxis(SDL_CONTROLLER_AXIS_RIGHTY, -0.9f);  // SDL's y grows downwards
    input.sample();
    EXPECT_TRUE(input.stick(TouchInput::kAimStick).held);
    EXPECT_NEAR(input.stick(TouchInput::kAimStick).value.y, 0.9f, 1e-5f);
    controls.padAxis(SDL_CONTROLLER_AXIS_RIGHTY, 0.f);
    input.sample();
    EXPECT_FALSE(input.stick(TouchInput::kAimStick).held);
    controls.padButton(SDL_CONTROLLER_BUTTON_A, true);
    input.sample();
    EXPECT_TRUE(input.keyDown(KeyCode::Space));
}

// The drive stick hidden on screen (the first level's tutorial hides it): neither its keys nor a
// gamepad move it, and one held as it is hidden lets go. Shown again, the next push drives.
TEST_F(Controls, KeysAndAGamepadDoNotMoveAStickHiddenOnScreen) {
    struct Source {
        const char* what;
        void (*push)(DesktopControls&);
    } sources[] = {
        {"W", [](DesktopControls& c) { c.key(SDLK_w, true, false); }},
        {"the up arrow", [](DesktopControls& c) { c.key(SDLK_UP, true, false); }},
        {"the left stick", [](DesktopControls& c) { c.padAxis(SDL_CONTROLLER_AXIS_LEFTY, -1.f); }},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.what);
        TouchInput in;
        DesktopControls desktop(in);
        in.addStickControl(TouchInput::kMoveStick);  // the HUD's drive stick...
        in.showStickControl(TouchInput::kMoveStick, true);
        s.push(desktop);
        in.sample();
        ASSERT_EQ(in.stick(TouchInput::kMoveStick).value, vec2(0, 1));

        in.showStickControl(TouchInput::kMoveStick, false);  // ...hidden while the push is held
        in.sample();
        EXPECT_FALSE(in.stick(TouchInput::kMoveStick).held);
        EXPECT_EQ(in.axisRaw("Vertical"), 0.f);
        desktop.releaseAll();
        s.push(desktop);
        in.sample();
        EXPECT_FALSE(in.stick(TouchInput::kMoveStick).held);

        in.showStickControl(TouchInput::kMoveStick, true);
        desktop.releaseAll();
        s.push(desktop);
        in.sample();
        EXPECT_EQ(in.stick(TouchInput::kMoveStick).value, vec2(0, 1));

        // Held all through a hiding: it drives again as soon as the stick is back.
        desktop.update();
        in.showStickControl(TouchInput::kMoveStick, false);
        desktop.update();
        in.sample();
        EXPECT_FALSE(in.stick(TouchInput::kMoveStick).held);
        in.showStickControl(TouchInput::kMoveStick, true);
        desktop.update();
        in.sample();
        EXPECT_TRUE(in.stick(TouchInput::kMoveStick).held);
        EXPECT_EQ(in.stick(TouchInput::kMoveStick).value, vec2(0, 1));
    }
}

TEST_F(Controls, MouseAndFingersBecomeTouchesWithTheOriginBottomLeft) {
    // A high-density window: 640 x 360 window units over 1280 x 720 pixels.
    vec2 p = DesktopControls::toScreen({10, 20}, {640, 360}, {1280, 720});
    EXPECT_EQ(p, vec2(20, 680));
    controls.mouseDown(p);
    controls.fingerDown(77, {100, 100});
    controls.fingerDown(78, {200, 100});
    input.sample();
    ASSERT_EQ(input.touchCount(), 3);
    ASSERT_NE(input.findTouch(0), nullptr);
    EXPECT_EQ(input.findTouch(0)->position, vec2(20, 680));
    controls.fingerUp(77);
    controls.fingerDown(79, {300, 100});  // reuses the freed id
    input.sample();
    input.sample();
    EXPECT_EQ(input.touchCount(), 3);
    ASSERT_NE(input.findTouch(1), nullptr);
    EXPECT_EQ(input.findTouch(1)->position, vec2(300, 100));
}
