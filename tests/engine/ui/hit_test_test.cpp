/*
 * Builds a scene of overlapping elements on two screen canvases and a world-space one, then checks
 * which element a touch at a given point lands on. The scene is built anew for each test, so one
 * test's changes do not reach the other. Points are given as offsets from the screen centre, and
 * results are compared by element name.
 */
#include <gtest/gtest.h>

#include "ui_fixture.h"

using eng::GameObject;
using eng::vec2;

namespace {

// 1920 x 1080, one pixel per canvas unit; positions are from the screen centre.
struct HitTest : ::testing::Test {
    uitest::UiWorld ui;
    vec2 centre{960, 540};

    void SetUp() override {
        // Created first but sorted higher: its popup is over everything of the lower canvas.
        GameObject* high = ui.canvas("high", 5);
        // Spans -225 to -175 across and 75 to 125 up, wholly over "a" of the lower canvas, so only
        // the canvas order decides between them.
        ui.element(high, "popup", {-200, 100}, {50, 50});

        GameObject* low = ui.canvas("low", 0);
        GameObject* panel = ui.element(low, "panel", {0, 0}, {800, 600});
        ui.element(panel, "a", {-100, 0}, {300, 300});
        // Spans -50 to 250 across while "a" spans -250 to 50, so both cover the centre.
        GameObject* b = ui.element(panel, "b", {100, 0}, {300, 300});  // later sibling, overlaps a
        ui.element(b, "b child", {0, 0}, {100, 100});

        ui.element(panel, "no raycast", {300, 220}, {100, 100})->getComponent<eng::Image>()->raycastTarget =
            false;
        ui.element(panel, "inactive", {-300, 220}, {100, 100})->setActive(false);
        ui.element(panel, "image off", {0, 220}, {100, 100})->getComponent<eng::Image>()->setEnabled(false);
        GameObject* group = ui.element(panel, "group", {300, -220}, {100, 100}, false);
        group->addComponent<eng::CanvasGroup>()->blocksRaycasts = false;
        ui.element(group, "in group", {0, 0}, {100, 100});
        GameObject* mask = ui.element(panel, "mask", {-300, -220}, {100, 100}, false);
        mask->addComponent<eng::RectMask>();
        // Twice as wide as its mask: it spans -400 to -200 while the mask shows -350 to -250, so a
        // touch at -380 is on the element but outside the mask.
        ui.element(mask, "masked", {0, 0}, {200, 60});

        // A world-space canvas takes no touches, however large and high.
        GameObject* world = ui.canvas("world", 100);
        // With order 100 and an image over the whole screen, this canvas would win each case below
        // if it took touches.
        world->getComponent<eng::Canvas>()->renderMode = eng::RenderMode::WorldSpace;
        world->addComponent<eng::RectTransform>()->sizeDelta = vec2(10000, 10000);
        ui.element(world, "world image", {0, 0}, {10000, 10000});
    }
    std::string hitName(vec2 fromCentre) {
        GameObject* hit = ui.events->hitTest(centre + fromCentre);
        return hit ? hit->name() : "nothing";
    }
};

}  // namespace

TEST_F(HitTest, TheTopmostElementThatTakesTouchesWins) {
    struct Case {
        vec2 at;
        const char* expected;
        const char* why;
    };
    const Case cases[] = {
        {{-200, 0}, "a", "only a is there"},
        {{0, 0}, "b", "the later sibling is over the earlier one"},
        {{100, 0}, "b child", "a child is over its parent"},
        {{-200, 100}, "popup", "the higher canvas is over the lower, though created first"},
        {{300, 220}, "panel", "an element without raycastTarget lets the touch through"},
        {{-300, 220}, "panel", "an inactive element lets the touch through"},
        {{0, 220}, "panel", "a switched-off image lets the touch through"},
        {{300, -220}, "panel", "a canvas group that does not block lets its subtree's touches through"},
        {{-300, -220}, "masked", "inside the mask"},
        {{-380, -220}, "panel", "outside the mask, though on the masked element"},
        {{700, 450}, "nothing", "off the panel"},
    };
    for (const Case& c : cases) EXPECT_EQ(hitName(c.at), c.expected) << c.why;
}

// Nothing runs between a change and the next hit test, so an order or visibility remembered from
// before would give the wrong name.
TEST_F(HitTest, HidingACanvasOrChangingOrderTakesEffectAtOnce) {
    ui.world.find("high")->getComponent<eng::Canvas>()->setEnabled(false);
    EXPECT_EQ(hitName({-200, 100}), "a");
    ui.world.find("high")->getComponent<eng::Canvas>()->setEnabled(true);
    // Now below the other canvas's 0, so "a" covers the popup.
    ui.world.find("high")->getComponent<eng::Canvas>()->sortingOrder = -1;
    EXPECT_EQ(hitName({-200, 100}), "a");
    // With the canvas above it gone, the popup takes the touch even at order -1.
    ui.world.find("low")->setActive(false);
    EXPECT_EQ(hitName({-200, 100}), "popup");
}
