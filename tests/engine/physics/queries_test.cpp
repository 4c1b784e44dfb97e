#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_bodies.h"

namespace eng::phys {
namespace {

using namespace test;

constexpr std::uint32_t bit(int layer) {
    return 1u << layer;
}

// Colliders strung along +X from the origin, each on its own layer where it matters. Queries over
// masks with few bodies test them one by one and the rest go through the broadphase: `padding`
// adds that many far-away bodies to each layer so that the same cases run the second way too.
struct Line {
    // Along X the zone spans 2.5 to 3.5, the crate 5.5 to 6.5 and the ball 9 to 11, with the wall
    // at 15. The disabled body spans 0.5 to 1.5, where it would be the nearest hit if it took
    // part.
    PhysicsWorld w;
    BodyId zone, crate, ball, wall, hidden;

    explicit Line(int padding = 0) {
        // Padding sits around z = 1000, a separate row per layer with 3 units between centres, so
        // it fills up the masks without coming near a query.
        for (int i = 0; i < padding; ++i)
            for (int layer : {1, 2, 3})
                w.addBody(box({3.f * i, 0, 1000.f + 5.f * layer}, glm::vec3(0.5f), BodyKind::Static, layer));
        zone = w.addBody(withUser(trigger(box({3, 0, 0}, glm::vec3(0.5f), BodyKind::Static, 1)), 100));
        crate = w.addBody(withUser(box({6, 0, 0}, glm::vec3(0.5f), BodyKind::Kinematic, 1), 101));
        ball = w.addBody(withUser(sphere({10, 0, 0}, 1.f, BodyKind::Dynamic, 2), 102));
        auto quad = std::make_shared<TriangleMesh>();
        quad->vertices = {{15, -5, -5}, {15, 5, -5}, {15, 5, 5}, {15, -5, 5}};
        // This winding faces +X, away from the rays that start near the origin. The ray test still
        // expects the normal to be -1 in x, so a mesh must be hit from behind and report a normal
        // turned toward the ray.
        quad->indices = {0, 1, 2, 0, 2, 3};
        BodyDesc wallDesc = meshBody(quad);
        wallDesc.layer = 3;
        wall = w.addBody(withUser(wallDesc, 103));
        hidden = w.addBody(box({1, 0, 0}, glm::vec3(0.5f), BodyKind::Static, 1));
        w.setEnabled(hidden, false);
        // Without gravity the ball stays at x = 10 when a test steps the world.
        w.setGravity({0, 0, 0});
    }
};

// Enough to take every one-layer mask past the body-by-body path.
constexpr int kBroadphasePadding = 20;

// Distances are in world units whatever the length of the direction: a direction of 0.001 still
// finds the ball at 9, and one of length 2 starting at x = 7 reports 2. A zero direction or an
// empty mask finds nothing.
TEST(PhysicsQueries, RayHitsNearestColliderOnItsMask) {
    for (int padding : {0, kBroadphasePadding}) {
        SCOPED_TRACE(padding ? "through the broadphase" : "body by body");
        Line l(padding);
        struct Case {
            const char* name;
            glm::vec3 origin, direction;
            float maxDistance;
            std::uint32_t mask;
            bool triggers;
            BodyId expect;  // 0: no hit
            float distance;
        };
        // The crate's near face is at 5.5, so a reach of 5.4 misses it and 5.6 hits it. Where
        // triggers are excluded the ray passes through the zone at 2.5.
        const Case cases[] = {
            {"nearest solid", {0, 0, 0}, {1, 0, 0}, 100, bit(1) | bit(2) | bit(3), false, l.crate, 5.5f},
            {"trigger when asked", {0, 0, 0}, {1, 0, 0}, 100, bit(1) | bit(2), true, l.zone, 2.5f},
            {"other layers ignored", {0, 0, 0}, {1, 0, 0}, 100, bit(2) | bit(3), true, l.ball, 9.f},
            {"mesh", {0, 0, 0}, {1, 0, 0}, 100, bit(3), true, l.wall, 15.f},
            {"direction not unit length", {0, 0, 0}, {0.001f, 0, 0}, 100, bit(2), true, l.ball, 9.f},
            {"short of the target", {0, 0, 0}, {1, 0, 0}, 5.4f, bit(1), false, 0, 0},
            {"just reaching", {0, 0, 0}, {1, 0, 0}, 5.6f, bit(1), false, l.crate, 5.5f},
            {"from between", {7, 0, 0}, {2, 0, 0}, 100, kAllLayers, true, l.ball, 2.f},
            {"pointing away", {0, 0, 0}, {-1, 0, 0}, 100, kAllLayers, true, 0, 0},
            {"zero direction", {0, 0, 0}, {0, 0, 0}, 100, kAllLayers, true, 0, 0},
            {"empty mask", {0, 0, 0}, {1, 0, 0}, 100, 0, true, 0, 0},
            {"infinite reach", {0, 0, 0}, {1, 0, 0}, 1e30f, bit(3), true, l.wall, 15.f},
        };
        for (const Case& c : cases) {
            const std::optional<RayHit> hit =
                l.w.raycast(c.origin, c.direction, c.maxDistance, c.mask, c.triggers);
            if (c.expect == 0) {
                EXPECT_FALSE(hit.has_value()) << c.name;
                continue;
            }
            ASSERT_TRUE(hit.has_value()) << c.name;
            EXPECT_EQ(hit->body, c.expect) << c.name;
            EXPECT_EQ(hit->user, l.w.user(c.expect)) << c.name;
            EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.name;
            EXPECT_NEAR(hit->point.x, c.origin.x + c.distance, 1e-3f) << c.name;
            // The rays that hit travel toward +X and strike a side facing them, so one expected
            // normal serves box, ball and mesh.
            EXPECT_NEAR(hit->normal.x, -1.f, 1e-3f) << c.name;
        }
    }
}

TEST(PhysicsQueries, QueriesSeeTeleportsAndEnableBeforeTheNextStep) {
    for (int padding : {0, kBroadphasePadding}) {
        SCOPED_TRACE(padding ? "through the broadphase" : "body by body");
        Line l(padding);
        // Stepping once first means that the later changes are made to a world that has already
        // simulated, and the queries must not answer from the poses of that step.
        l.w.step(kDt);
        // The ball has radius 1, so at x = 4 its near side is 3 from the ray's origin.
        l.w.setPose(l.ball, {{4, 0, 0}});
        auto hit = l.w.raycast({0, 0, 0}, {1, 0, 0}, 100, bit(2));
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(hit->distance, 3.f, 1e-3f);
        EXPECT_TRUE(l.w.checkSphere({4, 0, 0}, 0.1f, bit(2)));

        l.w.setEnabled(l.hidden, true);
        hit = l.w.raycast({0, 0, 0}, {1, 0, 0}, 100, bit(1));
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->body, l.hidden);
        l.w.setEnabled(l.hidden, false);
        // Triggers are excluded here because the zone, on the same layer, lies in front of the
        // crate.
        hit = l.w.raycast({0, 0, 0}, {1, 0, 0}, 100, bit(1), false);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->body, l.crate);

        // A body that changes layer answers to its new layer only; removing one leaves the others.
        l.w.setLayer(l.ball, 1);
        // At x = 4 a small sphere can meet nothing but the ball, as the zone ends at 3.5 and the
        // crate starts at 5.5. The answer therefore depends on the ball's layer alone.
        EXPECT_FALSE(l.w.checkSphere({4, 0, 0}, 0.1f, bit(2)));
        EXPECT_TRUE(l.w.checkSphere({4, 0, 0}, 0.1f, bit(1)));
        l.w.removeBody(l.zone);
        l.w.removeBody(l.ball);
        EXPECT_FALSE(l.w.checkSphere({4, 0, 0}, 0.1f, bit(1)));
        EXPECT_FALSE(l.w.checkSphere({3, 0, 0}, 0.1f, bit(1)));
        // Triggers need no exclusion this time: with the zone removed, the crate is the nearest
        // body left on layer 1.
        hit = l.w.raycast({0, 0, 0}, {1, 0, 0}, 100, bit(1));
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->body, l.crate);
    }
}

TEST(PhysicsQueries, SphereOverlapFiltersByMaskAndTriggers) {
    for (int padding : {0, kBroadphasePadding}) {
        SCOPED_TRACE(padding ? "through the broadphase" : "body by body");
        Line l(padding);
        struct Case {
            const char* name;
            glm::vec3 center;
            float radius;
            std::uint32_t mask;
            bool triggers;
            std::vector<BodyId> expect;
        };
        // From x = 6 the ball's surface is 3 away and the zone's is 2.5, so a radius of 3.2
        // reaches both, and the trigger flag or the mask decides what is reported. The sphere in
        // the gap covers 7 to 8 and misses the crate's end at 6.5 and the ball's start at 9.
        const Case cases[] = {
            {"inside the trigger", {3, 0, 0}, 0.1f, kAllLayers, true, {l.zone}},
            {"trigger skipped", {3, 0, 0}, 0.1f, kAllLayers, false, {}},
            {"reaches box and ball", {6, 0, 0}, 3.2f, kAllLayers, false, {l.crate, l.ball}},
            {"and the trigger too", {6, 0, 0}, 3.6f, kAllLayers, true, {l.zone, l.crate, l.ball}},
            {"mask keeps the ball only", {6, 0, 0}, 3.2f, bit(2), true, {l.ball}},
            {"touching the mesh", {14.8f, 0, 0}, 0.3f, bit(3), true, {l.wall}},
            {"mesh on another layer", {14.8f, 0, 0}, 0.3f, bit(1) | bit(2), true, {}},
            {"in the gap", {7.5f, 0, 0}, 0.5f, kAllLayers, true, {}},
            {"disabled body", {1, 0, 0}, 0.2f, kAllLayers, true, {}},
        };
        for (const Case& c : cases) {
            const BodyId sentinel = 12345;
            // Starting with an entry already in the vector shows that overlapSphere adds to it and
            // does not clear it.
            std::vector<BodyId> out{sentinel};
            l.w.overlapSphere(c.center, c.radius, c.mask, out, c.triggers);
            ASSERT_FALSE(out.empty()) << c.name;
            EXPECT_EQ(out.front(), sentinel) << c.name << ": results are appended";
            std::vector<BodyId> got(out.begin() + 1, out.end());
            std::vector<BodyId> want = c.expect;
            // The order of the results is left open, so both lists are sorted. A body reported
            // twice would still fail, because duplicates remain.
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got, want) << c.name;
            EXPECT_EQ(l.w.checkSphere(c.center, c.radius, c.mask, c.triggers), !want.empty()) << c.name;
        }
    }
}

// Turned and off-centre boxes and balls on one layer, asked the same random rays and spheres once
// body by body and once through the broadphase: both ways must agree on what is hit, where and
// facing which way.
TEST(PhysicsQueries, TurnedAndOffCentreShapesAnswerAlikeBothWays) {
    // few holds just the six test bodies, while many holds the same six plus padding on their
    // layer. ids records them in the order added, so a position in the list means the same body in
    // both worlds.
    struct World {
        PhysicsWorld w;
        std::vector<BodyId> ids;
    } few, many;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-1.f, 1.f), size(0.2f, 1.5f);
    std::vector<glm::vec3> centres;
    std::vector<BodyDesc> descs;
    for (int i = 0; i < 6; ++i) {
        // Bodies 2 and 5 are balls and the others boxes. The odd ones have an off-centre shape,
        // and number 4 is a trigger, so that each of these features is met by the rays.
        BodyDesc d = i % 3 == 2 ? sphere({}, size(rng), BodyKind::Kinematic, 1)
                                : box({}, {size(rng), size(rng), size(rng)}, BodyKind::Kinematic, 1);
        d.pose.position = {8.f * unit(rng), 2.f * unit(rng), 8.f * unit(rng)};
        // Normalised because the surface check below undoes the rotation with the conjugate, which
        // equals the inverse only for unit quaternions.
        d.pose.rotation = glm::normalize(glm::quat(unit(rng), unit(rng), unit(rng), unit(rng)));
        if (i % 2 == 1) d.shape.center = {unit(rng), unit(rng), unit(rng)};
        if (i == 4) d.isTrigger = true;
        centres.push_back(d.pose.position);
        descs.push_back(d);
        few.ids.push_back(few.w.addBody(d));
        many.ids.push_back(many.w.addBody(d));
    }
    for (int i = 0; i < kBroadphasePadding; ++i)
        many.w.addBody(box({3.f * i, 0, 1000.f}, glm::vec3(0.5f), BodyKind::Static, 1));
    // Ids need not match between the two worlds, so a hit is translated into the body's place in
    // ids before comparing.
    auto index = [](const World& w, BodyId id) {
        return static_cast<int>(std::find(w.ids.begin(), w.ids.end(), id) - w.ids.begin());
    };
    int hits = 0, touches = 0;
    for (int c = 0; c < 3000; ++c) {
        const glm::vec3 from{10.f * unit(rng), 3.f * unit(rng), 10.f * unit(rng)};
        // Toward a body, give or take a couple of units: some graze it, some miss, some start inside.
        const glm::vec3 aim = centres[static_cast<std::size_t>(c) % centres.size()] +
                              2.f * glm::vec3(unit(rng), unit(rng), unit(rng));
        const glm::vec3 dir = aim - from;
        // Ranges from 2 to 42, so some rays stop short of a body that lies on their line.
        const float reach = 2.f + 20.f * (unit(rng) + 1.f);
        const bool triggers = c % 2 == 0;
        const std::string what = "case " + std::to_string(c);
        const auto a = few.w.raycast(from, dir, reach, bit(1), triggers);
        const auto b = many.w.raycast(from, dir, reach, bit(1), triggers);
        ASSERT_EQ(a.has_value(), b.has_value()) << what;
        if (a) {
            ++hits;
            EXPECT_EQ(index(few, a->body), index(many, b->body)) << what;
            EXPECT_NEAR(a->distance, b->distance, 2e-3f) << what;
            EXPECT_LT(glm::distance(a->point, b->point), 2e-3f) << what;
            EXPECT_LT(glm::distance(a->normal, b->normal), 1e-2f) << what;
            // And the point lies on the body's surface.
            const BodyDesc& d = descs[static_cast<std::size_t>(index(few, a->body))];
            // Takes the hit point into the shape's own frame: subtract the position, undo the
            // rotation, then subtract the shape's centre, which is the reverse of how the shape is
            // placed.
            const glm::vec3 local =
                glm::conjugate(d.pose.rotation) * (a->point - d.pose.position) - d.shape.center;
            const glm::vec3 h = d.shape.halfExtents;
            // Gives 1 on the surface, less inside and more outside. For a box the largest ratio of
            // coordinate to half extent counts: with half extents (1, 0.5, 2), the point (1, 0.2,
            // 0) gives max(1, 0.4, 0) = 1.
            const float onSurface =
                d.shape.type == ShapeType::Sphere
                    ? glm::length(local) / d.shape.radius
                    : std::max({std::abs(local.x) / h.x, std::abs(local.y) / h.y, std::abs(local.z) / h.z});
            EXPECT_NEAR(onSurface, 1.f, 2e-3f) << what;
        }
        // Between 0.1 and 6.1, from a sphere that barely touches to one that can cover several
        // bodies.
        const float radius = 0.1f + 3.f * (unit(rng) + 1.f);
        const bool touched = few.w.checkSphere(from, radius, bit(1), triggers);
        EXPECT_EQ(touched, many.w.checkSphere(from, radius, bit(1), triggers)) << what;
        touches += touched;
    }
    // Both outcomes came up often enough to mean something.
    EXPECT_GT(hits, 300);
    // Out of 3000 cases more than 300 must also miss, so agreement on finding nothing is tested as
    // well as agreement on hits.
    EXPECT_LT(hits, 2700);
    EXPECT_GT(touches, 300);
    EXPECT_LT(touches, 2700);
}

}  // namespace
}  // namespace eng::phys
