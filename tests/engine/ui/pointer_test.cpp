/*
 * Plays whole touches through the event system and checks which component reacts: a button that
 * clicks, an area that reports down, up and click, and a virtual key that holds a keyboard key. A
 * press goes to the topmost element under the finger and from there to the component that handles
 * it, and the release is judged against that press. The fixture's touch helpers step one frame
 * each, so events have been delivered when they return. Input state such as keys needs one more
 * frame. Fingers are told apart by their ids.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/virtual_controls.h"
#include "ui_fixture.h"

using eng::Button;
using eng::ButtonState;
using eng::GameObject;
using eng::vec2;

namespace {

// A button "ok" of 200 x 100 in the middle of a 1920 x 1080 screen, with a label over it.
struct ButtonFixture {
    // The members below initialise one another in the order they are declared: the canvas needs
    // the world, the button its object, the label its parent. Reordering them would use a member
    // before it is set.
    uitest::UiWorld ui;
    GameObject* canvas = ui.canvas("canvas");
    GameObject* ok = ui.element(canvas, "ok", {0, 0}, {200, 100});
    Button* button = ok->addComponent<Button>();
    // Built without an image; the text added in the constructor is what makes the label something
    // a touch can hit.
    GameObject* label = ui.element(ok, "label", {0, 0}, {150, 50}, false);
    int clicks = 0;
    ButtonFixture() {
        label->addComponent<eng::Text>()->text = "OK";
        // The listener keeps `this`, so the fixture must stay where it was built and not be copied
        // or moved.
        button->onClick.addListener([this] { ++clicks; });
    }
};

// The button covers 860 to 1060 by 490 to 590 and the label 885 to 1035 by 515 to 565. kOn
// therefore lies on the label, kOnEdge on the button's own image 10 pixels inside its corner, and
// kOff outside both.
const vec2 kOn(960, 540), kOnEdge(1050, 580), kOff(1300, 540);

}  // namespace

TEST(ButtonClick, OnlyAPressAndReleaseOnTheSameInteractableButtonClicks) {
    struct Case {
        const char* name;
        std::function<void(ButtonFixture&)> play;
        int clicks;
    };
    const Case cases[] = {
        {"tap", [](ButtonFixture& f) { f.ui.tap(kOn); }, 1},
        {"tap on the label over it",
         [](ButtonFixture& f) {
             // (1050 - 80, 580 - 20) = (970, 560), just under the label's top edge. A failed
             // ASSERT here leaves only this lambda; the click count is still checked afterwards.
             ASSERT_EQ(f.ui.events->hitTest(kOnEdge - vec2(80, 20)), f.label);
             f.ui.tap(kOnEdge - vec2(80, 20));
         },
         1},
        {"slide within the button",
         [](ButtonFixture& f) {
             f.ui.down(kOn);
             // The finger goes from the label to the bare image. The element under it changes, but
             // both belong to the same button, so it is still a click.
             f.ui.moveTo(kOnEdge);
             f.ui.up();
         },
         1},
        {"released outside",
         [](ButtonFixture& f) {
             f.ui.down(kOn);
             f.ui.moveTo(kOff);
             f.ui.up();
         },
         0},
        {"pressed outside, released on it",
         [](ButtonFixture& f) {
             f.ui.down(kOff);
             f.ui.moveTo(kOn);
             f.ui.up();
         },
         0},
        {"not interactable",
         [](ButtonFixture& f) {
             f.button->interactable = false;
             f.ui.tap(kOn);
         },
         0},
        {"made non-interactable while pressed",
         [](ButtonFixture& f) {
             f.ui.down(kOn);
             // Interaction is asked for again at the release, so switching it off in between is
             // enough to lose the click.
             f.button->interactable = false;
             f.ui.up();
         },
         0},
        {"made interactable while pressed",
         [](ButtonFixture& f) {
             f.button->interactable = false;
             // The press found the button switched off and did not take hold of it, so enabling it
             // before the release comes too late.
             f.ui.down(kOn);
             f.button->interactable = true;
             f.ui.up();
         },
         0},
        {"canvas group switches interaction off",
         [](ButtonFixture& f) {
             // The group sits on the canvas, two steps above the label, and switches off the
             // buttons below it while the button's own flag stays true.
             f.canvas->addComponent<eng::CanvasGroup>()->interactable = false;
             f.ui.tap(kOn);
         },
         0},
        {"canceled touch",
         [](ButtonFixture& f) {
             f.ui.down(kOn);
             // There is no fixture helper for a cancel, so the frame that delivers it is stepped
             // by hand.
             f.ui.input->touchCancel(0);
             f.ui.frame();
         },
         0},
        {"two taps",
         [](ButtonFixture& f) {
             f.ui.tap(kOn);
             f.ui.tap(kOn);
         },
         2},
    };
    for (const Case& c : cases) {
        ButtonFixture f;
        c.play(f);
        EXPECT_EQ(f.clicks, c.clicks) << c.name;
    }
}

TEST(ButtonClick, VisualStateFollowsThePressingTouch) {
    ButtonFixture f;
    f.ui.frame();
    EXPECT_EQ(f.button->visualState(), ButtonState::Normal);
    f.ui.down(kOn);
    EXPECT_EQ(f.button->visualState(), ButtonState::Pressed);
    EXPECT_EQ(f.button->tintColor(), f.button->colors.pressedColor);
    f.ui.moveTo(kOff);
    EXPECT_EQ(f.button->visualState(), ButtonState::Normal);
    // The button still owns the touch while the finger is away, so coming back presses it again
    // without a new touch.
    f.ui.moveTo(kOn);
    EXPECT_EQ(f.button->visualState(), ButtonState::Pressed);
    f.ui.up();
    EXPECT_EQ(f.button->visualState(), ButtonState::Normal);
    f.button->interactable = false;
    // No frame is stepped after the flag changes; the state has to be right as soon as it is read.
    EXPECT_EQ(f.button->visualState(), ButtonState::Disabled);
    EXPECT_EQ(f.button->tintColor(), f.button->colors.disabledColor);
}

TEST(ButtonClick, TheClickHandlerSeesThePressedButtonAsTheSelection) {
    ButtonFixture f;
    GameObject* other = f.ui.element(f.canvas, "other", {400, 0}, {100, 100});
    other->addComponent<Button>();
    GameObject* seen = nullptr;
    // Read inside the handler, because the selection has to be made before the click is raised and
    // not after it.
    f.button->onClick.addListener([&] { seen = f.ui.events->currentSelectedGameObject(); });
    f.ui.tap(kOn);
    EXPECT_EQ(seen, f.ok);
    f.ui.tap(vec2(1360, 540));
    EXPECT_EQ(f.ui.events->currentSelectedGameObject(), other);
    // (1600, 840) lies on no element, and a press on nothing clears the selection.
    f.ui.tap(kOff + vec2(300, 300));  // nothing there
    EXPECT_EQ(f.ui.events->currentSelectedGameObject(), nullptr);
}

TEST(PointerEventsArea, DownAndUpReachTheAreaWhileAnotherFingerUsesAButton) {
    ButtonFixture f;
    GameObject* fire = f.ui.element(f.canvas, "fire", {700, -300}, {200, 200});
    auto* area = fire->addComponent<eng::PointerEvents>();
    std::vector<std::string> log;
    area->onPointerDown.addListener([&] { log.push_back("down"); });
    area->onPointerUp.addListener([&] { log.push_back("up"); });
    area->onPointerClick.addListener([&] { log.push_back("click"); });

    // The area's centre: (960 + 700, 540 - 300).
    const vec2 onFire(1660, 240);
    f.ui.down(onFire, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"down"}));
    EXPECT_EQ(area->heldCount(), 1);
    // The area counts only its own fingers, so the tap leaves the count at 1 and adds nothing to
    // the log.
    f.ui.tap(kOn, 2);  // a second finger on the button meanwhile
    EXPECT_EQ(f.clicks, 1);
    EXPECT_EQ(area->heldCount(), 1);
    f.ui.moveTo(onFire + vec2(300, 0), 1);  // slides off the area: up, but no click
    f.ui.up(1);
    // One up for the whole touch: sliding off and lifting must not report it twice.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(area->heldCount(), 0);
    f.ui.tap(onFire, 3);
    // For a tap that ends on the area, the up comes before the click.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "down", "up", "click"}));
}

TEST(PointerEventsArea, OverUiCoversTheWholeTouchThatBeganOnIt) {
    ButtonFixture f;
    f.ui.down(kOn, 4);
    f.ui.moveTo(kOff, 4);  // dragged off onto the arena
    // Where the touch began decides: on the UI, it counts as over it for as long as it lasts,
    // wherever it goes.
    EXPECT_TRUE(f.ui.events->isPointerOverUi(4));
    f.ui.down(kOff, 5);  // began on the arena
    EXPECT_FALSE(f.ui.events->isPointerOverUi(5));
    f.ui.moveTo(kOn, 5);
    // A touch that began elsewhere is judged by where it is now, so the answer turns true when it
    // reaches the button.
    EXPECT_TRUE(f.ui.events->isPointerOverUi(5));
    f.ui.up(4);  // the frame it ends, the game still asks
    // The helper's frame is the one in which the touch is reported as ended; it can still be
    // looked up then.
    EXPECT_EQ(f.ui.input->findTouch(4)->phase, eng::TouchPhase::Ended);
    EXPECT_TRUE(f.ui.events->isPointerOverUi(4));
}

TEST(VirtualKeyButton, HoldsItsKeyWhileTouched) {
    ButtonFixture f;
    GameObject* left = f.ui.element(f.canvas, "left", {-700, 0}, {100, 100});
    left->addComponent<eng::VirtualKey>()->key = eng::KeyCode::LeftArrow;
    // (960 - 700, 540), the centre of the key's element.
    f.ui.down(vec2(260, 540));
    f.ui.frame();  // the press shows at the next sampling
    EXPECT_TRUE(f.ui.input->key(eng::KeyCode::LeftArrow));
    f.ui.up();
    f.ui.frame();
    // The release edge and the key's being up show in the same frame, one after the finger lifted.
    EXPECT_TRUE(f.ui.input->keyUp(eng::KeyCode::LeftArrow));
    EXPECT_FALSE(f.ui.input->key(eng::KeyCode::LeftArrow));
}
