#include "engine/nav/nav_mesh.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/nav/nav_mesh_impl.h"
#include "tests/engine/nav/nav_test_scenes.h"

namespace eng::nav {
namespace {

using test::addFloor;
using test::addWall;
using test::kNoRotation;
using test::RectXZ;

std::unique_ptr<NavMesh> buildOrFail(const InputGeometry& g, BuildSettings s = {}) {
    std::string error;
    auto mesh = NavMesh::build(g, s, &error);
    EXPECT_NE(mesh, nullptr) << error;
    return mesh;
}

TEST(NavMeshBuild, FailsWithReasonWhenNothingWalkableComesOut) {
    log::Capture quiet;
    InputGeometry onlyCrates;
    addWall(onlyCrates, {-2, 2, -2, 2});
    InputGeometry tooSteep;  // a 60 degree ramp with a 45 degree limit
    const glm::vec3 ramp[] = {{0, 0, 0}, {0, 0, 10}, {10, 17.3f, 10}, {10, 17.3f, 0}};
    const std::uint32_t quad[] = {0, 1, 2, 0, 2, 3};
    tooSteep.addTriangles(ramp, quad, true);
    BuildSettings zeroCell;
    zeroCell.cellSize = 0.f;

    struct Case {
        const char* name;
        InputGeometry geometry;
        BuildSettings settings;
    };
    const Case cases[] = {
        {"empty", InputGeometry{}, BuildSettings{}},
        {"only obstacles", onlyCrates, BuildSettings{}},
        {"too steep", tooSteep, BuildSettings{}},
        {"zero cell size", test::floorWithWall(), zeroCell},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(NavMesh::build(c.geometry, c.settings, &error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(NavMeshBuild, FloorWoundEitherWayIsWalkable) {
    const glm::vec3 v[] = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    const std::uint32_t up[] = {0, 2, 1, 0, 3, 2};    // normal +Y
    const std::uint32_t down[] = {0, 1, 2, 0, 2, 3};  // normal -Y
    for (const auto* idx : {up, down}) {
        InputGeometry g;
        g.addTriangles(v, std::span<const std::uint32_t>(idx, 6), true);
        auto mesh = buildOrFail(g);
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh->isOnMesh({0, 0, 0}, 0.3f));
    }
}

TEST(NavMeshPath, GoesAroundTheWall) {
    auto mesh = buildOrFail(test::floorWithWall());
    ASSERT_NE(mesh, nullptr);
    const glm::vec3 start{0, 0, -10}, end{0, 0, 10};
    std::vector<glm::vec3> corners;
    bool partial = true;
    ASSERT_TRUE(mesh->findPath(start, end, corners, &partial));
    EXPECT_FALSE(partial);
    ASSERT_GT(corners.size(), 2u);
    EXPECT_LT(glm::distance(corners.front(), start), 0.1f);
    EXPECT_LT(glm::distance(corners.back(), end), 0.1f);
    // Round an end of the wall: at least the two legs to a wall end and back.
    const float around = 2.f * std::hypot(15.f, 10.f);
    EXPECT_GT(test::pathLength(corners), around);
    EXPECT_LT(test::pathLength(corners), around + 4.f);
    for (const glm::vec3& c : corners) EXPECT_FALSE(test::kMiddleWall.contains(c, 0.3f));
    EXPECT_FALSE(test::pathEnters(corners, test::kMiddleWall, 0.3f));
}

// Main floor x in [-20, 5]; an island x in [10, 20] beyond a 5-unit hole.
InputGeometry floorAndIsland() {
    InputGeometry g;
    addFloor(g, -20, 5, -10, 10);
    addFloor(g, 10, 20, -10, 10);
    return g;
}

TEST(NavMeshPath, UnreachableOrOffMeshEnds) {
    auto mesh = buildOrFail(floorAndIsland());
    ASSERT_NE(mesh, nullptr);
    std::vector<glm::vec3> corners;
    bool partial = false;

    // The island is on the mesh but cut off: the path ends at the reachable point nearest to it.
    ASSERT_TRUE(mesh->findPath({-10, 0, 0}, {15, 0, 0}, corners, &partial));
    EXPECT_TRUE(partial);
    ASSERT_FALSE(corners.empty());
    const float cs = mesh->settings().cellSize;
    EXPECT_NEAR(corners.back().x, test::shrunkEdge(*mesh, 5.f), cs);
    EXPECT_NEAR(corners.back().z, 0.f, cs);

    struct Case {
        const char* name;
        glm::vec3 start, end;
    };
    const Case offMesh[] = {
        {"end in the hole", {-10, 0, 0}, {7.5f, 0, 0}},
        {"end beyond the arena", {-10, 0, 0}, {0, 0, 40}},
        {"start far off", {-60, 0, 0}, {0, 0, 0}},
        {"end far below", {-10, 0, 0}, {-10, -20, 0}},
    };
    for (const Case& c : offMesh) {
        corners.assign(3, glm::vec3(1.f));
        EXPECT_FALSE(mesh->findPath(c.start, c.end, corners, &partial)) << c.name;
        EXPECT_TRUE(corners.empty()) << c.name;
    }
}

TEST(NavMeshQuery, NearestPointReportsNothingWhereDetourSucceedsEmpty) {
    auto mesh = buildOrFail(floorAndIsland());
    ASSERT_NE(mesh, nullptr);

    const glm::vec3 far{-10, 30, 0};  // 30 above the floor, searched only 4 up and down
    const glm::vec3 ext{2, 4, 2};
    // Bare Detour answers "success" with no polygon here: the ref is the only honest signal.
    const NavMesh::Impl& raw = mesh->impl();
    dtPolyRef ref = 12345;
    float pt[3] = {};
    EXPECT_TRUE(dtStatusSucceed(raw.query->findNearestPoly(&far.x, &ext.x, &raw.filter, &ref, pt)));
    EXPECT_EQ(ref, 0u);
    EXPECT_FALSE(mesh->nearestPoint(far, ext).has_value());

    const auto near = mesh->nearestPoint({-10, 1.5f, 3}, ext);
    ASSERT_TRUE(near.has_value());
    EXPECT_NEAR(near->x, -10.f, 1e-3f);
    EXPECT_NEAR(near->y, 0.f, 0.25f);
    EXPECT_NEAR(near->z, 3.f, 1e-3f);
    // From over the hole, the nearest point is on the (eroded) edge of the main floor.
    const auto edge = mesh->nearestPoint({6.f, 0, 0}, ext);
    ASSERT_TRUE(edge.has_value());
    EXPECT_NEAR(edge->x, test::shrunkEdge(*mesh, 5.f), mesh->settings().cellSize);
}

TEST(NavMeshQuery, IsOnMesh) {
    InputGeometry g = floorAndIsland();
    addWall(g, {-16, -12, -4, 4}, 1.5f);
    // Floating slabs: one too low to pass under (bottom at 1.2), one high enough (bottom at 3).
    g.addBox({-6, 1.7f, 7}, {2, 0.5f, 2}, kNoRotation, false);
    g.addBox({-6, 3.5f, -7}, {2, 0.5f, 2}, kNoRotation, false);
    auto mesh = buildOrFail(g);
    ASSERT_NE(mesh, nullptr);
    struct Case {
        glm::vec3 p;
        float maxVertical;
        bool expected;
    };
    const Case cases[] = {
        {{-5, 0, 0}, 0.3f, true},       // on the floor
        {{-5, 0.8f, 0}, 1.f, true},     // above it, within reach
        {{-5, 0.8f, 0}, 0.5f, false},   // above it, out of reach
        {{-5, -0.8f, 0}, 0.5f, false},  // under it
        {{7.5f, 0, 0}, 1.f, false},     // over the hole
        {{15, 0, 0}, 0.3f, true},       // the island is mesh too, reachable or not
        {{-14, 1.5f, 0}, 0.5f, false},  // a crate top
        {{-14, 0, 0}, 0.5f, false},     // the floor under the crate
        {{-6, 0, 7}, 0.3f, false},      // under the low slab
        {{-6, 0, -7}, 0.3f, true},      // under the high one
    };
    for (const Case& c : cases)
        EXPECT_EQ(mesh->isOnMesh(c.p, c.maxVertical), c.expected)
            << c.p.x << "," << c.p.y << "," << c.p.z << " within " << c.maxVertical;
}

// A 10 x 10 box on the floor, low enough to stand on but too high to climb onto, and one tall
// enough for an agent to stand inside it if it were hollow.
TEST(NavMeshBuild, BoxTopsAndInsidesFollowWalkableTop) {
    struct Case {
        float height;
        bool walkableTop;
    };
    const Case cases[] = {{1.5f, false}, {1.5f, true}, {3.f, false}, {3.f, true}};
    for (const Case& c : cases) {
        InputGeometry g;
        addFloor(g, -20, 20, -20, 20);
        g.addBox({0, c.height / 2, 0}, {5, c.height / 2, 5}, kNoRotation, c.walkableTop);
        auto mesh = buildOrFail(g);
        ASSERT_NE(mesh, nullptr);
        const std::string what =
            "height " + std::to_string(c.height) + (c.walkableTop ? " walkable" : " crate");
        EXPECT_EQ(mesh->isOnMesh({0, c.height, 0}, 0.3f), c.walkableTop) << what;
        EXPECT_FALSE(mesh->isOnMesh({0, 0, 0}, 0.3f)) << what << ": floor inside the box";
        EXPECT_TRUE(mesh->isOnMesh({10, 0, 0}, 0.3f)) << what << ": floor beside the box";
        // A point above the box snaps nowhere on it unless its top is walkable.
        const auto snapped = mesh->nearestPoint({0, c.height + 0.5f, 0}, {1, 1, 1});
        EXPECT_EQ(snapped.has_value(), c.walkableTop) << what;
    }
}

TEST(NavMeshPath, CostlyAreaIsAvoidedWhenADetourExists) {
    // Lava strip z in [-2, 2] across the floor, except a gap of plain ground at x > 14.
    const RectXZ lava{-20.f, 14.f, -2.f, 2.f};
    InputGeometry g;
    addFloor(g, -20, 20, -20, 20);
    g.addBox({(lava.minX + lava.maxX) / 2, -0.25f, 0}, {(lava.maxX - lava.minX) / 2, 0.25f, 2}, kNoRotation,
             true, test::kLava);
    auto mesh = buildOrFail(g);
    ASSERT_NE(mesh, nullptr);
    EXPECT_FLOAT_EQ(mesh->areaCost(test::kLava), 1.f);

    struct Case {
        float cost;
        bool crossesLava;
    };
    for (const Case c : {Case{1.f, true}, Case{10.f, false}, Case{1.f, true}}) {
        mesh->setAreaCost(test::kLava, c.cost);
        std::vector<glm::vec3> corners;
        ASSERT_TRUE(mesh->findPath({0, 0, -10}, {0, 0, 10}, corners)) << c.cost;
        EXPECT_EQ(test::pathEnters(corners, lava, -0.1f), c.crossesLava) << "cost " << c.cost;
        if (c.crossesLava) EXPECT_NEAR(test::pathLength(corners), 20.f, 0.2f);
        else EXPECT_GT(test::pathLength(corners), 2.f * std::hypot(14.f, 8.f));
    }
}

}  // namespace
}  // namespace eng::nav
