#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/input/touch_input.h"
#include "engine/render/desktop_input.h"

using namespace eng;
using platform::PadAxis;
using platform::PadButton;
using render::DesktopControls;

namespace {

struct KeyPress {
    KeyCode key;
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
        {"D", {{KeyCode::D, true}}, {1, 0}, true, {0, 0}, false},
        {"W and D: a full diagonal", {{KeyCode::W, true}, {KeyCode::D, true}}, {d, d}, true, {0, 0}, false},
        {"left and right cancel but hold",
         {{KeyCode::LeftArrow, true}, {KeyCode::RightArrow, true}},
         {0, 0},
         true,
         {0, 0},
         false},
        {"shift+up aims", {{KeyCode::UpArrow, true, true}}, {0, 0}, false, {0, 1}, true},
        {"J aims left while S drives",
         {{KeyCode::J, true}, {KeyCode::S, true}},
         {0, -1},
         true,
         {-1, 0},
         true},
        {"an arrow keeps its stick when shift changes",
         {{KeyCode::DownArrow, true, true}, {KeyCode::DownArrow, false, false}},
         {0, 0},
         false,
         {0, 0},
         false},
        {"key repeat does not stack",
         {{KeyCode::A, true}, {KeyCode::A, true}, {KeyCode::A, false}},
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
    play({{KeyCode::L, true}, {KeyCode::Space, true}});
    EXPECT_TRUE(input.stick(TouchInput::kAimStick).held);
    EXPECT_TRUE(input.keyDown(KeyCode::Space));
    play({{KeyCode::L, false}, {KeyCode::Space, false}});
    EXPECT_FALSE(input.stick(TouchInput::kAimStick).held);
    EXPECT_EQ(input.stick(TouchInput::kAimStick).value, vec2(0.f));
    EXPECT_TRUE(input.keyUp(KeyCode::Space));
}

// A resting gamepad (small jitter inside its dead zone) leaves the keyboard's stick alone; a push
// takes over and its release lets go.
TEST_F(Controls, GamepadDrivesPastItsDeadZoneOnly) {
    play({{KeyCode::D, true}});
    controls.padAxis(PadAxis::LeftX, 0.05f);
    input.sample();
    EXPECT_EQ(input.stick(TouchInput::kMoveStick).value, vec2(1, 0));
    controls.padAxis(PadAxis::RightY, 0.9f);
    input.sample();
    EXPECT_TRUE(input.stick(TouchInput::kAimStick).held);
    EXPECT_NEAR(input.stick(TouchInput::kAimStick).value.y, 0.9f, 1e-5f);
    controls.padAxis(PadAxis::RightY, 0.f);
    input.sample();
    EXPECT_FALSE(input.stick(TouchInput::kAimStick).held);
    controls.padButton(PadButton::A, true);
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
        {"W", [](DesktopControls& c) { c.key(KeyCode::W, true, false); }},
        {"the up arrow", [](DesktopControls& c) { c.key(KeyCode::UpArrow, true, false); }},
        {"the left stick", [](DesktopControls& c) { c.padAxis(PadAxis::LeftY, 1.f); }},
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
    vec2 p = platform::toScreenPixels({10, 20}, {640, 360}, {1280, 720});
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

// The platform's events reach the same controls. A lost focus or gamepad lets go of everything, and
// the repeats of a key still held after it (the key went down before) do not push the stick again.
TEST_F(Controls, PlatformEventsDriveTheControlsAndALostFocusOrPadLetsGo) {
    using platform::EventKind;
    auto event = [](EventKind kind) {
        platform::Event e;
        e.kind = kind;
        return e;
    };
    for (EventKind letGo : {EventKind::FocusLost, EventKind::PadDisconnected}) {
        SCOPED_TRACE(letGo == EventKind::FocusLost ? "focus lost" : "gamepad gone");
        platform::Event w = event(EventKind::KeyDown);
        w.key = KeyCode::W;
        platform::Event aim = event(EventKind::PadAxis);
        aim.axis = PadAxis::RightX;
        aim.value = 1.f;
        platform::Event press = event(EventKind::PointerDown);
        press.point = {5, 6};
        for (const platform::Event& e : {w, aim, press}) controls.handle(e);
        input.sample();
        EXPECT_EQ(input.stick(TouchInput::kMoveStick).value, vec2(0, 1));
        EXPECT_EQ(input.stick(TouchInput::kAimStick).value, vec2(1, 0));
        ASSERT_NE(input.findTouch(0), nullptr);
        EXPECT_EQ(input.findTouch(0)->position, vec2(5, 6));

        controls.handle(event(letGo));
        w.repeat = true;
        controls.handle(w);
        input.sample();
        EXPECT_FALSE(input.stick(TouchInput::kMoveStick).held);
        EXPECT_FALSE(input.stick(TouchInput::kAimStick).held);
        EXPECT_FALSE(input.key(KeyCode::W));
        input.sample();
        EXPECT_EQ(input.touchCount(), 0);
    }
}
