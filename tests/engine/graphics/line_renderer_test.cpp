/*
 * Tests how a line renderer stores its points and turns them into world positions. The first test
 * resizes and overwrites the point list, reading it back after each change; the second gives the
 * object a pose and scale and compares the output with useWorldSpace on and then off.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/graphics/line_renderer.h"
#include "test_util.h"

using eng::LineRenderer;
using eng::vec3;
using gfx_test::near;

TEST(LineRenderer, ResizingKeepsTheFirstPositionsAndOutOfRangeWritesAreRefused) {
    eng::World world;
    auto* line = world.createObject("Aim")->addComponent<LineRenderer>();
    line->setPositionCount(3);
    for (int i = 0; i < 3; ++i) line->setPosition(i, vec3(static_cast<float>(i + 1)));
    line->setPositionCount(5);
    EXPECT_EQ(line->positions(), (std::vector<vec3>{vec3(1), vec3(2), vec3(3), vec3(0), vec3(0)}));
    line->setPositionCount(2);
    EXPECT_EQ(line->positions(), (std::vector<vec3>{vec3(1), vec3(2)}));

    eng::log::Capture log;
    // With a count of 2 the valid indices are 0 and 1, so an index equal to the count is logged
    // and does not grow the list.
    line->setPosition(2, vec3(9));
    EXPECT_EQ(log.count("LineRenderer on 'Aim': setPosition index 2 out of range (count 2)"), 1);
    EXPECT_EQ(line->positionCount(), 2);

    const vec3 path[] = {{0, 0, 0}, {0, 0, 4}, {3, 0, 4}};
    line->setPositions(path);
    EXPECT_EQ(line->positionCount(), 3);
    EXPECT_EQ(line->getPosition(2), vec3(3, 0, 4));
}

TEST(LineRenderer, LocalSpacePositionsMoveWithTheObject) {
    eng::World world;
    eng::GameObject* o = world.createObject("Trail");
    o->transform().setPose({10, 0, 0}, eng::eulerToQuat({0, 90, 0}));
    o->transform().setLocalScale(vec3(2));
    auto* line = o->addComponent<LineRenderer>();
    const vec3 path[] = {{0, 0, 0}, {1, 0, 0}};
    line->setPositions(path);
    std::vector<vec3> out;
    line->worldPositions(out);
    EXPECT_EQ(out, (std::vector<vec3>{{0, 0, 0}, {1, 0, 0}}));  // world space by default
    line->useWorldSpace = false;
    line->worldPositions(out);
    ASSERT_EQ(out.size(), 2u);
    // Local points are scaled, then turned, then moved: (1, 0, 0) becomes (2, 0, 0), then (0, 0,
    // -2), then (10, 0, -2).
    EXPECT_TRUE(near(out[0], {10, 0, 0}));
    EXPECT_TRUE(near(out[1], {10, 0, -2}));  // +X turned a quarter about +Y points along -Z
}
