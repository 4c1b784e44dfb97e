/*
 * Checks the rects that UI elements get on screen against values worked out by hand. Most tests
 * build a small UiWorld with a canvas, set anchors, pivot, size and scale on its elements, then
 * read rect(), which is in screen pixels from the bottom left with y going up. Other cases call
 * the canvas scale functions and the window fitting directly, without any elements. Sizes and
 * offsets are given in canvas units, so expected values are multiplied by the canvas's scale
 * factor wherever that isn't 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/ui/screen_fit.h"
#include "ui_fixture.h"

using eng::Rect;
using eng::RectTransform;
using eng::vec2;
using eng::vec3;

namespace {

// Compares field by field without stopping, so a failure shows each wrong side, labelled with the
// element's name. The tolerance is absolute, a thousandth of a unit.
void expectRect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

// Scales the position along with the size, which is right only because the canvas and the screen
// share their bottom-left origin.
Rect scaled(Rect r, float s) {
    return Rect{r.x * s, r.y * s, r.width * s, r.height * s};
}

}  // namespace

TEST(Layout, AnchorsPivotAndSizeAtTwoScreenSizes) {
    struct Element {
        const char* name;
        vec2 anchorMin, anchorMax, pivot, sizeDelta, position;
        // The expected rect in canvas units, from the canvas's size in canvas units.
        std::function<Rect(vec2)> expected;
    };
    const Element elements[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {200, 100},
         {0, 0},
         [](vec2 c) {
             return Rect{c.x / 2 - 100, c.y / 2 - 50, 200, 100};
         }},
        {"bottom left, pivot at its corner",
         {0, 0},
         {0, 0},
         {0, 0},
         {300, 150},
         {20, 10},
         [](vec2) {
             return Rect{20, 10, 300, 150};
         }},
        {"top right, pivot at its corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {100, 100},
         {-10, -10},
         [](vec2 c) {
             // The pivot is the element's own top right corner, held 10 units inside the canvas's:
             // 10 + 100 puts the left and bottom edges 110 units in.
             return Rect{c.x - 110, c.y - 110, 100, 100};
         }},
        {"band along the top",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {-40, 80},
         {0, 0},
         [](vec2 c) {
             // Between split anchors sizeDelta adds to the span: -40 leaves c.x - 40, and the
             // centred pivot shares the gap as 20 on each side. A pivot y of 1 hangs the 80 units
             // down from the top edge.
             return Rect{20, c.y - 80, c.x - 40, 80};
         }},
        {"pivot off centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.25f, 1},
         {400, 200},
         {0, 0},
         [](vec2 c) {
             // A quarter of the 400 units lies left of the anchor, hence 100, and with pivot y at
             // 1 the whole height of 200 lies below it.
             return Rect{c.x / 2 - 100, c.y / 2 - 200, 400, 200};
         }},
        {"fills the screen",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         [](vec2 c) {
             return Rect{0, 0, c.x, c.y};
         }},
    };
    struct ScreenCase {
        int width, height;
        float scale;  // screen pixels per reference pixel
    };
    // 16:9 scales exactly; the ultra-wide screen meets width and height half-way in log terms.
    const ScreenCase screens[] = {{1280, 720, 2.f / 3.f}, {2560, 1080, std::sqrt(4.f / 3.f)}};
    for (const ScreenCase& sc : screens) {
        uitest::UiWorld ui(sc.width, sc.height);
        eng::GameObject* canvas = ui.canvas("canvas");
        EXPECT_NEAR(canvas->getComponent<eng::Canvas>()->scaleFactor(), sc.scale, 1e-5f);
        // Undoes the scale to get the canvas's size in its own units: 1280 x 720 gives 1920 x
        // 1080, and 2560 x 1080 at about 1.155 gives roughly 2217 x 935.
        vec2 canvasSize = vec2(sc.width, sc.height) / sc.scale;
        for (const Element& e : elements) {
            eng::GameObject* go = ui.element(canvas, e.name, e.position, e.sizeDelta);
            auto* rt = go->getComponent<RectTransform>();
            rt->anchorMin = e.anchorMin;
            rt->anchorMax = e.anchorMax;
            rt->pivot = e.pivot;
            expectRect(rt->rect(), scaled(e.expected(canvasSize), sc.scale), e.name);
        }
    }
}

TEST(Layout, MatchFactorPicksWidthHeightOrTheLogMidpoint) {
    const vec2 reference(1920, 1080);
    EXPECT_FLOAT_EQ(eng::Canvas::scaleFactorFor({3840, 1080}, reference, 0.f), 2.f);
    EXPECT_FLOAT_EQ(eng::Canvas::scaleFactorFor({3840, 1080}, reference, 1.f), 1.f);
    // A plain average of 2 and 0.5 would be 1.25, so this case tells a blend of logarithms from a
    // linear one.
    EXPECT_FLOAT_EQ(eng::Canvas::scaleFactorFor({3840, 540}, reference, 0.5f), 1.f);  // 2x and 0.5x meet at 1
}

TEST(Layout, ChildrenFollowTheirParentAndItsScaleAroundThePivot) {
    uitest::UiWorld ui;  // 1920 x 1080: one pixel per canvas unit, centre (960, 540)
    eng::GameObject* canvas = ui.canvas("canvas");
    eng::GameObject* parent = ui.element(canvas, "parent", {0, 0}, {400, 200});
    parent->getComponent<RectTransform>()->pivot = vec2(0, 0);
    parent->transform().setLocalScale(vec3(2.f));
    eng::GameObject* corner = ui.element(parent, "corner", {0, 0}, {50, 50});
    auto* cornerRt = corner->getComponent<RectTransform>();
    // Pins the child's top right corner to the parent's. Before scaling it starts at 400 - 50 =
    // 350 and 200 - 50 = 150 from the parent's pivot; the parent's scale of 2 turns that into 700
    // and 300, and its size of 50 into 100.
    cornerRt->anchorMin = cornerRt->anchorMax = cornerRt->pivot = vec2(1, 1);
    eng::GameObject* knob = ui.element(canvas, "knob", {100, 0}, {100, 100});
    knob->transform().setLocalScale(vec3(1.25f, 1.25f, 1.f));

    // The parent doubles around its bottom-left pivot, and its child with it.
    expectRect(parent->getComponent<RectTransform>()->rect(), Rect{960, 540, 800, 400}, "parent");
    expectRect(cornerRt->rect(), Rect{960 + 700, 540 + 300, 100, 100}, "corner");
    // A centred pivot grows the rect evenly on every side.
    expectRect(knob->getComponent<RectTransform>()->rect(), Rect{1060 - 62.5f, 540 - 62.5f, 125, 125},
               "knob");
}

// Each step changes one thing and reads the child's rect again, with no frame run in between. The
// read before a change matters, since it is what leaves an old rect that could be returned by
// mistake. The steps build on each other, so their order can't be changed without new expected
// values.
TEST(Layout, CachedRectsFollowEveryChangeOnTheWayUp) {
    uitest::UiWorld ui;
    eng::GameObject* canvas = ui.canvas("canvas");
    eng::GameObject* parent = ui.element(canvas, "parent", {0, 0}, {400, 200});
    eng::GameObject* child = ui.element(parent, "child", {0, 0}, {0, 0});
    auto* parentRt = parent->getComponent<RectTransform>();
    auto* childRt = child->getComponent<RectTransform>();
    childRt->stretchToParent();
    expectRect(childRt->rect(), Rect{760, 440, 400, 200}, "first");

    parentRt->sizeDelta = vec2(200, 100);  // a field of the parent, no transform change
    expectRect(childRt->rect(), Rect{860, 490, 200, 100}, "parent resized");
    parent->transform().setLocalPosition(vec3(100, 0, 0));
    expectRect(childRt->rect(), Rect{960, 490, 200, 100}, "parent moved");
    // Halves the anchor span, so the width drops from 200 to 100 while the left edge stays at 960.
    childRt->anchorMax = vec2(0.5f, 1.f);  // a field of the child itself
    expectRect(childRt->rect(), Rect{960, 490, 100, 100}, "child re-anchored");
    ui.screen->width = 960;  // half the width: the canvas scale follows
    ui.screen->height = 540;
    // The scale falls from 1 to 0.5, which halves all four numbers of the previous rect.
    expectRect(childRt->rect(), Rect{480, 245, 50, 50}, "screen resized");
}

TEST(Layout, WorldSpaceCanvasLaysOutInItsOwnUnits) {
    uitest::UiWorld ui(1280, 720);
    eng::GameObject* bar = ui.world.createObject("health bar");
    auto* canvas = bar->addComponent<eng::Canvas>();
    canvas->renderMode = eng::RenderMode::WorldSpace;
    bar->addComponent<RectTransform>()->sizeDelta = vec2(2.f, 0.4f);
    bar->transform().setLocalPosition(vec3(50, 3, 20));  // placing it in the world moves nothing here
    eng::GameObject* fill = ui.element(bar, "fill", {0, 0}, {0, 0});
    auto* fillRt = fill->getComponent<RectTransform>();
    fillRt->stretchToParent();
    fillRt->anchorMax = vec2(0.5f, 1.f);
    // A screen canvas of this size would scale by 2/3; the world-space one ignores the screen.
    EXPECT_EQ(canvas->scaleFactor(), 1.f);
    // The 2 x 0.4 canvas is centred on its own origin, from -1 to 1 and -0.2 to 0.2, and the fill
    // covers its left half.
    expectRect(fillRt->rect(), Rect{-1.f, -0.2f, 1.f, 0.4f}, "fill");
}

TEST(Layout, ExpandFitsTheWholeReferenceOnEveryShape) {
    const vec2 reference(1920, 1080);
    struct Case {
        vec2 screen;
        float scale;
    };
    // The smaller of the two ratios wins: 1024 x 768 has 0.533 for the width and 0.711 for the
    // height, so it scales by 0.533.
    for (const Case c : {Case{{1920, 1080}, 1.f}, Case{{1024, 768}, 1024.f / 1920}, Case{{2560, 1080}, 1.f},
                         Case{{960, 1080}, 0.5f}}) {
        const float s = eng::Canvas::expandScaleFor(c.screen, reference);
        EXPECT_FLOAT_EQ(s, c.scale) << c.screen.x << "x" << c.screen.y;
        EXPECT_LE(reference.x * s, c.screen.x + 1e-3f);
        EXPECT_LE(reference.y * s, c.screen.y + 1e-3f);
    }
    uitest::UiWorld ui(2560, 1080);
    auto* canvas = ui.canvas("canvas")->getComponent<eng::Canvas>();
    // Matching half-way would give about 1.155 on this screen, so a result of 1 shows that the
    // mode is taken into account.
    canvas->screenMatchMode = eng::ScreenMatchMode::Expand;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.f) << "the wide screen only adds room at the sides";
}

// A window of any shape: inside 4:3 to 21:9 the whole of it, beyond that a centred band of the
// nearest shape the screens are laid out for.
TEST(ScreenFit, TheGameAreaOfWindowsOfEveryShape) {
    struct Case {
        vec2 window;
        Rect area;
    };
    // Too tall a window keeps its width: 720 wide allows 540 high at 4:3, and half of the 740 left
    // over puts y at 370. Too wide a one keeps its height: 2560 of 3840 are used, with 640 on each
    // side. Results are whole pixels, so 1333 wide gives 999 rather than 999.75, and a 1 x 1
    // window keeps a height of 1.
    const Case cases[] = {
        {{1280, 720}, {0, 0, 1280, 720}},
        {{1024, 768}, {0, 0, 1024, 768}},
        {{2560, 1080}, {0, 0, 2560, 1080}},
        {{720, 1280}, {0, 370, 720, 540}},
        {{720, 900}, {0, 180, 720, 540}},
        {{3840, 1080}, {640, 0, 2560, 1080}},
        {{1333, 1000}, {0, 1, 1333, 999}},  // a one-pixel band still moves the area
        {{1, 1}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        expectRect(eng::gameArea(c.window), c.area, "area");
        // fitScreen has to store the same area in the Screen's integer fields; the areas above are
        // whole numbers, so the casts below lose nothing.
        eng::Screen screen;
        eng::fitScreen(screen, static_cast<int>(c.window.x), static_cast<int>(c.window.y));
        EXPECT_EQ(screen.x, static_cast<int>(c.area.x)) << c.window.x << "x" << c.window.y;
        EXPECT_EQ(screen.y, static_cast<int>(c.area.y));
        EXPECT_EQ(screen.width, static_cast<int>(c.area.width));
        EXPECT_EQ(screen.height, static_cast<int>(c.area.height));
    }
}

TEST(ScreenFit, ASafeAreaKeepsClearOfTheEdgesAndOfTheNotchOnWideScreens) {
    struct Case {
        int width, height;
        float side, edge;  // pixels kept at the left and right, and at the top and bottom
    };
    // The edge equals 3% of the height on both screens, 21.6 of 720 and 32.4 of 1080. The wide
    // screen's sides keep a further 102.4, which is 4% of its width.
    for (const Case c : {Case{1280, 720, 21.6f, 21.6f}, Case{2560, 1080, 32.4f + 102.4f, 32.4f}}) {
        uitest::UiWorld ui(c.width, c.height);
        eng::GameObject* canvas = ui.canvas("canvas");
        eng::GameObject* safe = ui.element(canvas, "safe", {0, 0}, {0, 0});
        safe->getComponent<RectTransform>()->stretchToParent();
        safe->addComponent<eng::SafeArea>();
        eng::GameObject* corner = ui.element(canvas, "pause", {-10, -10}, {100, 100});
        corner->addComponent<eng::SafeArea>();
        auto* rt = corner->getComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = vec2(1, 1);
        const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
        expectRect(safe->getComponent<RectTransform>()->rect(),
                   Rect{c.side, c.edge, w - 2 * c.side, h - 2 * c.edge},
                   "a stretched element fills the safe area");
        const Rect r = rt->rect();
        const float s = canvas->getComponent<eng::Canvas>()->scaleFactor();
        // The safe margin is in pixels but the offset of 10 is in canvas units, so only the offset
        // is scaled: at 1280 x 720 the right edge lands at 1280 - 21.6 - 6.67, about 1251.7.
        EXPECT_NEAR(r.x + r.width, w - c.side - 10 * s, 1e-3f) << "a corner control keeps to the safe corner";
        EXPECT_NEAR(r.y + r.height, h - c.edge - 10 * s, 1e-3f);
    }
}
