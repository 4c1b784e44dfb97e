#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/button.h"
#include "engine/ui/scroll_rect.h"
#include "ui_fixture.h"

using eng::GameObject;
using eng::ScrollRect;
using eng::vec2;

namespace {

// A 1000 x 400 viewport in the middle of the canvas over a 3000 x 400 map: 2000 units to scroll.
struct MapFixture {
    uitest::UiWorld ui;
    GameObject* canvas;
    GameObject* view;
    GameObject* map;
    GameObject* level;
    ScrollRect* scroll;
    int clicks = 0;
    explicit MapFixture(int width = 1920, int height = 1080) : ui(width, height) {
        canvas = ui.canvas("canvas");
        view = ui.element(canvas, "view", {0, 0}, {1000, 400});
        view->addComponent<eng::RectMask>();
        map = ui.element(view, "map", {0, 0}, {3000, 400}, false);
        auto* rt = map->getComponent<eng::RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = vec2(0, 0.5f);
        level = ui.element(map, "level 1", {0, 0}, {100, 100});
        level->getComponent<eng::RectTransform>()->anchorMin =
            level->getComponent<eng::RectTransform>()->anchorMax = vec2(0.1f, 0.5f);
        level->addComponent<eng::Button>()->onClick.addListener([this] { ++clicks; });
        scroll = view->addComponent<ScrollRect>();
        scroll->content = map;
        scroll->inertia = false;
        ui.frame();
    }
    float mapX() const { return map->transform().localPosition().x; }
};

}  // namespace

TEST(ScrollView, NormalizedPositionRunsFromTheLeftEndToTheRightEnd) {
    MapFixture f;
    EXPECT_FLOAT_EQ(f.scroll->horizontalNormalizedPosition(), 0.f);
    struct Case {
        float set, read, mapX;
    };
    const Case cases[] = {{0.5f, 0.5f, -1000.f},
                          {1.f, 1.f, -2000.f},
                          {0.25f, 0.25f, -500.f},
                          {1.5f, 1.f, -2000.f},
                          {-0.2f, 0.f, 0.f}};
    for (const Case& c : cases) {
        f.scroll->setHorizontalNormalizedPosition(c.set);
        EXPECT_NEAR(f.scroll->horizontalNormalizedPosition(), c.read, 1e-5f) << "set " << c.set;
        EXPECT_NEAR(f.mapX(), c.mapX, 1e-2f) << "set " << c.set;
    }
}

TEST(ScrollView, DraggingMovesTheMapPastTheEndsUntilLetGo) {
    MapFixture f(1280, 720);  // two thirds: a finger's 100 pixels are 150 canvas units
    const vec2 start(640, 360);
    f.ui.down(start);
    f.ui.moveTo(start - vec2(5, 0));  // within the drag threshold: nothing moves yet
    EXPECT_FLOAT_EQ(f.mapX(), 0.f);
    f.ui.moveTo(start - vec2(200, 0));
    EXPECT_NEAR(f.mapX(), -300.f, 1e-2f);
    EXPECT_NEAR(f.scroll->horizontalNormalizedPosition(), 0.15f, 1e-5f);
    EXPECT_TRUE(f.scroll->dragging());
    f.ui.moveTo(start + vec2(200, 0));  // past the left end
    EXPECT_NEAR(f.scroll->horizontalNormalizedPosition(), -0.15f, 1e-5f);
    f.scroll->setHorizontalNormalizedPosition(-0.1f);  // outside 0..1 is allowed while dragging
    EXPECT_NEAR(f.scroll->horizontalNormalizedPosition(), -0.1f, 1e-5f);
    f.ui.up();
    EXPECT_FALSE(f.scroll->dragging());
    EXPECT_FLOAT_EQ(f.scroll->horizontalNormalizedPosition(), 0.f);
    EXPECT_EQ(f.clicks, 0);
}

TEST(ScrollView, ATapOnAButtonOnTheMapClicksButADragThatStartsThereScrolls) {
    MapFixture f;
    const vec2 onLevel(460 + 300, 540);  // 0.1 of the map's width from the viewport's left edge
    ASSERT_EQ(f.ui.events->hitTest(onLevel), f.level);
    f.ui.tap(onLevel);
    EXPECT_EQ(f.clicks, 1);
    f.ui.down(onLevel);
    f.ui.moveTo(onLevel - vec2(300, 0));
    f.ui.moveTo(onLevel);  // back over the button before letting go
    f.ui.up();
    EXPECT_EQ(f.clicks, 1);  // the drag took the touch from the button
    EXPECT_FLOAT_EQ(f.mapX(), 0.f);
}

TEST(ScrollView, InertiaGlidesOnSlowingDownAndStopsAtTheEnd) {
    struct Case {
        float pixelsPerFrame;  // of the finger, at 60 frames a second, for five frames
        int stillFrames;       // the finger rests before it lifts
        float expected;        // where the map comes to rest
    };
    // Released at 0.525: 10 pixels a frame throw 600 units a second, which glide 600 / ln(1 / 0.135)
    // units further; 40 a frame would glide past the right end; a finger at rest throws nothing.
    const float glide = 600.f / std::log(1.f / 0.135f) / 2000.f;
    const Case cases[] = {{10.f, 0, 0.525f + glide}, {40.f, 0, 1.f}, {10.f, 3, 0.525f}};
    for (const Case& c : cases) {
        MapFixture f;
        f.scroll->inertia = true;
        f.scroll->setHorizontalNormalizedPosition(0.5f);
        const vec2 start(960, 540);
        f.ui.down(start);
        for (int i = 1; i <= 5; ++i) f.ui.moveTo(start - vec2(c.pixelsPerFrame * static_cast<float>(i), 0));
        for (int i = 0; i < c.stillFrames; ++i) f.ui.frame();
        f.ui.up();
        for (int i = 0; i < 600; ++i) f.ui.frame();
        EXPECT_NEAR(f.scroll->horizontalNormalizedPosition(), c.expected, 0.005f) << c.pixelsPerFrame;
        EXPECT_EQ(f.scroll->velocity(), vec2(0.f)) << c.pixelsPerFrame;
    }
}
