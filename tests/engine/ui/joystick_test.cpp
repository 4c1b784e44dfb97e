/*
 * Plays touches, direct stick values and a script against one on-screen stick, then compares what
 * the input service reports with where the knob is drawn. Data runs from the finger through the
 * event system to the joystick component, from there to the input's "aim" stick, and back to the
 * knob, which is placed from the stick's value. Each touch helper steps one frame, but the stick's
 * value is read from the input's next sampling, so the tests step one more frame before they look
 * at it. The later tests cover who may hold the stick: hidden, destroyed, contested by a second
 * finger, or copied.
 */
#include <gtest/gtest.h>

#include "engine/input/input_script.h"
#include "engine/ui/virtual_controls.h"
#include "ui_fixture.h"

using eng::GameObject;
using eng::vec2;
using eng::vec3;
using eng::VirtualJoystick;

namespace {

// The aim stick: a 300 x 300 pad at the bottom right with a 100 x 100 knob, radius 100.
struct StickFixture {
    uitest::UiWorld ui;
    GameObject* pad;
    GameObject* knob;
    VirtualJoystick* stick;
    vec2 centre;
    explicit StickFixture(int width = 1920, int height = 1080) : ui(width, height) {
        GameObject* canvas = ui.canvas("hud");
        // At 1920 x 1080 the pad's centre lands at (960 + 600, 540 - 300) = (1560, 240).
        pad = ui.element(canvas, "ShootJoyStick", {600, -300}, {300, 300});
        knob = ui.element(pad, "ShootJoyStickNob", {0, 0}, {100, 100});
        stick = pad->addComponent<VirtualJoystick>();
        // This name ties the component to the input's stick of the same name; the tests read and
        // set that stick as "aim".
        stick->stickName = "aim";
        stick->knob = knob;
        stick->radius = 100.f;
        stick->heldScale = 1.25f;
        // Taken in screen pixels from the laid-out rect, so it is right at any screen size: (1560,
        // 240) at 1920 x 1080 and (1040, 160) at 1280 x 720.
        centre = eng::rectOf(*pad).center();
        ui.frame();
    }
    // The aim stick comes out on the mouse axes, while "move" comes out on "Horizontal" further
    // down.
    vec2 axes() const { return {ui.input->axisRaw("Mouse X"), ui.input->axisRaw("Mouse Y")}; }
    vec3 knobPosition() const { return knob->transform().localPosition(); }
    vec3 knobScale() const { return knob->transform().localScale(); }
};

}  // namespace

TEST(Joystick, DragGivesTheRawOffsetOverTheRadiusAndReleaseGivesExactlyZero) {
    struct Case {
        int width, height;
        vec2 offsetPixels;
        vec2 value;
    };
    const Case cases[] = {
        {1920, 1080, {30, 40}, {0.3f, 0.4f}},
        {1920, 1080, {4, 3}, {0.04f, 0.03f}},    // follows at once, below the drag threshold of a scroll view
        {1920, 1080, {0.5f, 0}, {0.005f, 0}},    // no dead zone: a tiny push is a tiny value
        {1920, 1080, {300, 400}, {0.6f, 0.8f}},  // clamped to length 1, direction kept
        {1280, 720, {60, 0}, {0.9f, 0}},         // 60 screen pixels are 90 reference pixels
    };
    for (const Case& c : cases) {
        // A new world for each case, so no touch or stick value carries over.
        StickFixture f(c.width, c.height);
        f.ui.down(f.centre);
        f.ui.moveTo(f.centre + c.offsetPixels);
        f.ui.frame();  // the stick state shows at the next sampling
        // Offset in reference pixels over the radius: (30, 40) / 100 = (0.3, 0.4). The push of
        // (300, 400) gives (3, 4), of length 5, and is divided by 5 to (0.6, 0.8).
        EXPECT_NEAR(f.axes().x, c.value.x, 1e-5f) << c.width;
        EXPECT_NEAR(f.axes().y, c.value.y, 1e-5f) << c.width;
        EXPECT_TRUE(f.ui.input->stick("aim").held);
        // The knob is placed at the clamped value times the radius, so it stops at (60, 80) for
        // the (300, 400) push instead of following the finger off the pad.
        EXPECT_NEAR(f.knobPosition().x, c.value.x * 100.f, 1e-3f);
        EXPECT_NEAR(f.knobPosition().y, c.value.y * 100.f, 1e-3f);
        EXPECT_EQ(f.knobScale(), vec3(1.25f, 1.25f, 1.f));

        f.ui.up();
        f.ui.frame();
        EXPECT_EQ(f.axes(), vec2(0.f));  // exactly
        EXPECT_FALSE(f.ui.input->stick("aim").held);
        EXPECT_EQ(f.knobPosition(), vec3(0.f));
        EXPECT_EQ(f.knobScale(), vec3(1.f));  // exactly 1: the release-to-fire latch relies on it
    }
}

TEST(Joystick, KnobMirrorsTheStickFromAnySource) {
    StickFixture f;
    EXPECT_EQ(f.knobScale().x, 1.f);
    f.ui.input->setStick("aim", vec2(0.5f, -0.25f), true);  // keyboard, gamepad or a script
    f.ui.frame();
    // (0.5, -0.25) times the radius of 100. No finger is involved, so the knob must read the
    // input's stick and not the touch.
    EXPECT_EQ(f.knobPosition(), vec3(50.f, -25.f, 0.f));
    EXPECT_EQ(f.knobScale().x, 1.25f);
    f.ui.input->setStick("aim", vec2(0.f), false);
    f.ui.frame();
    EXPECT_EQ(f.knobPosition(), vec3(0.f));
    EXPECT_EQ(f.knobScale().x, 1.f);
    f.ui.input->setStick("move", vec2(1.f, 0.f), true);  // the other stick leaves this knob alone
    f.ui.frame();
    EXPECT_EQ(f.knobScale().x, 1.f);
}

TEST(Joystick, PressOnTheKnobHoldsAndHidingTheStickLetsGo) {
    StickFixture f;
    ASSERT_EQ(f.ui.events->hitTest(f.centre), f.knob);  // the knob is over the pad
    // Still on the knob, which reaches 50 from the centre. The press has to get from the knob to
    // the component on its parent.
    f.ui.down(f.centre + vec2(10, 0));
    f.ui.frame();
    EXPECT_TRUE(f.ui.input->stick("aim").held);
    // No move was needed: the value is the distance from the pad's centre, 10 / 100, not from the
    // point where the finger landed.
    EXPECT_NEAR(f.axes().x, 0.1f, 1e-6f);
    // Hidden with the finger still down, so the release has to come from the hiding itself.
    f.pad->setActive(false);
    f.ui.frame();
    EXPECT_FALSE(f.ui.input->stick("aim").held);
    EXPECT_EQ(f.axes(), vec2(0.f));
    f.ui.up();  // the finger lifts later: nothing left to release
    f.pad->setActive(true);
    f.ui.frame();
    EXPECT_EQ(f.knobScale(), vec3(1.f));
}

TEST(Joystick, AHiddenStickTakesNoKeyOrScriptInputAndLetsGoOfAKeyHoldingIt) {
    struct Way {
        // Printed through SCOPED_TRACE, so a failure tells which of the three ways broke.
        const char* what;
        void (*hide)(StickFixture&, bool hidden);
    } ways[] = {
        {"its object hidden", [](StickFixture& f, bool h) { f.pad->setActive(!h); }},
        {"its canvas hidden",
         [](StickFixture& f, bool h) { f.pad->transform().parent()->gameObject().setActive(!h); }},
        {"the component switched off", [](StickFixture& f, bool h) { f.stick->setEnabled(!h); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        StickFixture f;
        f.ui.input->setStick("aim", vec2(0.5f, 0.f), true);  // a key held down
        f.ui.frame();
        ASSERT_TRUE(f.ui.input->stick("aim").held);

        way.hide(f, true);
        f.ui.frame();
        EXPECT_FALSE(f.ui.input->stick("aim").held);  // let go, though the key is still down
        EXPECT_EQ(f.axes(), vec2(0.f));
        f.ui.input->setStick("aim", vec2(0.f, 1.f), true);  // another key
        // A script is a second source beside the key, and neither may move the hidden stick.
        f.ui.input->setScript(eng::InputScript().holdStick("aim", vec2(-1.f, 0.f), 0.0));
        f.ui.frame();
        f.ui.frame();
        EXPECT_FALSE(f.ui.input->stick("aim").held);
        EXPECT_EQ(f.axes(), vec2(0.f));
        f.ui.input->setStick("move", vec2(1.f, 0.f), true);  // a stick with no on-screen control
        f.ui.frame();
        EXPECT_EQ(f.ui.input->axisRaw("Horizontal"), 1.f);

        // The script goes first, so that the (0, 1) expected below can only come from the key set
        // after the stick is shown again.
        f.ui.input->clearScript();
        way.hide(f, false);
        f.ui.input->setStick("aim", vec2(0.f, 1.f), true);
        f.ui.frame();
        EXPECT_TRUE(f.ui.input->stick("aim").held);
        EXPECT_EQ(f.axes(), vec2(0.f, 1.f));
        EXPECT_EQ(f.knobPosition(), vec3(0.f, 100.f, 0.f));
    }
}

TEST(Joystick, OnceTheHiddenStickIsDestroyedItsStickTakesInputAgain) {
    StickFixture f;
    f.pad->setActive(false);
    f.ui.frame();
    ASSERT_FALSE(f.ui.input->stickTakesInput("aim"));
    // Destroyed while still hidden: the block on "aim" has to go with the object, or the keyboard
    // could not use that stick again.
    f.ui.world.destroy(f.pad);
    f.ui.frame();
    EXPECT_TRUE(f.ui.input->stickTakesInput("aim"));
    f.ui.input->setStick("aim", vec2(0.f, 1.f), true);
    f.ui.frame();
    EXPECT_EQ(f.axes(), vec2(0.f, 1.f));
}

TEST(Joystick, ASecondFingerDoesNotTakeOverTheStick) {
    StickFixture f;
    // Finger 1 sets 50 / 100 = 0.5. Finger 2 then presses, moves and lifts on the same pad, and
    // must neither change that value nor release the stick. Had it taken over, x would have been
    // -0.5 and its lift would have let go.
    f.ui.down(f.centre + vec2(50, 0), 1);
    f.ui.down(f.centre + vec2(-50, 0), 2);
    f.ui.moveTo(f.centre + vec2(0, -50), 2);
    f.ui.up(2);
    f.ui.frame();
    EXPECT_NEAR(f.axes().x, 0.5f, 1e-6f);
    EXPECT_TRUE(f.ui.input->stick("aim").held);
}

TEST(Joystick, ACopyOfAHeldStickStartsUntouched) {
    StickFixture f;
    f.ui.down(f.centre);
    // The component knows of the finger as soon as the press is dispatched, without the extra
    // frame the input's stick needs.
    ASSERT_TRUE(f.stick->holding());
    GameObject* copy = f.ui.world.instantiate(*f.pad, &f.pad->transform().parent()->gameObject());
    auto* copied = copy->getComponent<VirtualJoystick>();
    EXPECT_FALSE(copied->holding());  // else it would wait for a finger that never lifts from it
    // The knob reference must point into the copy's own children; if it kept the original's knob,
    // dragging the copy would move the wrong one.
    EXPECT_EQ(copied->knob.get(), &copy->transform().child(0)->gameObject());
}
