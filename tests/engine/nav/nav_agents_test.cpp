/*
 * Walks simulated agents over small generated navigation meshes and checks how they move, brake,
 * turn, avoid each other and report their state. A test builds input geometry, turns it into a
 * mesh with mustBuild, constructs an AgentSystem on that mesh, adds agents and gives them
 * destinations, then calls update in fixed steps and reads positions, velocities and arrival back.
 * The mesh is declared before the agents that use it, so it outlives them. Single-agent runs
 * mostly go through simulate, which condenses a walk into a Trace; crowd tests step the system
 * themselves because they watch many agents at once. Limits carry small tolerances, since motion
 * is sampled once per step.
 */
#include "engine/nav/nav_agents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tests/engine/nav/nav_test_scenes.h"

namespace eng::nav {
namespace {

using test::addFloor;
using test::addWall;
using test::RectXZ;

// Loops that count steps rely on this being a thirtieth of a second: 15 updates are half a second,
// 120 are four. Changing it changes how long those tests run.
constexpr float kDt = 1.f / 30.f;

// Height is left out, so the limits on speed and acceleration apply to motion in the ground plane
// only.
float flatSpeed(glm::vec3 v) {
    return std::hypot(v.x, v.z);
}
float flatDistance(glm::vec3 a, glm::vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
// Smallest angle between two headings in degrees, whichever way they wrap. For 170 and -170: 340 +
// 540 = 880, modulo 360 is 160, minus 180 is -20, so the result is 20. The 540 keeps the argument
// of fmod from going negative, which holds as long as a - b is at least -540.
float angleDiff(float a, float b) {
    float d = std::fmod(a - b + 540.f, 360.f) - 180.f;
    return std::abs(d);
}

// Returns null after recording a failure, because the fatal ASSERT macros can't be used in a
// function that returns a value. Callers therefore have to assert on the result before they
// dereference it.
std::unique_ptr<NavMesh> mustBuild(const InputGeometry& g) {
    std::string error;
    auto mesh = NavMesh::build(g, BuildSettings{}, &error);
    EXPECT_NE(mesh, nullptr) << error;
    return mesh;
}

// What one agent did while it was simulated.
struct Trace {
    // Negative means the agent has not arrived. A real arrival is at least one step long, so tests
    // can check for a value above zero.
    float arrivalTime = -1.f;
    float topSpeed = 0.f;
    float topAcceleration = 0.f;
    bool touchedWall = false;
};

// Steps the whole system, not just the agent with this id, for the full time even after arrival.
// What the caller reads afterwards is thus the settled state, and an agent that drifts on after
// arriving is noticed.
Trace simulate(AgentSystem& agents, int id, float seconds, const RectXZ* wall = nullptr,
               float wallGrow = 0.f) {
    Trace r;
    // Taken before the first update so that the very first step counts towards the acceleration,
    // also when the agent is already moving.
    glm::vec3 lastVel = agents.velocity(id);
    for (float t = 0.f; t < seconds; t += kDt) {
        agents.update(kDt);
        const glm::vec3 v = agents.velocity(id);
        r.topSpeed = std::max(r.topSpeed, flatSpeed(v));
        // The difference is taken between velocity vectors, not speeds, so turning at constant
        // speed counts as acceleration too.
        r.topAcceleration = std::max(r.topAcceleration, flatSpeed(v - lastVel) / kDt);
        lastVel = v;
        if (wall && wall->contains(agents.position(id), wallGrow)) r.touchedWall = true;
        // Only the first arrival is kept. The update has already run at this point, so the time is
        // that of the end of the step.
        if (r.arrivalTime < 0.f && agents.arrived(id)) r.arrivalTime = t + kDt;
    }
    return r;
}

TEST(NavAgents, ReachPointBehindWallAndStopWithinStoppingDistance) {
    auto mesh = mustBuild(test::floorWithWall());
    ASSERT_NE(mesh, nullptr);
    struct Case {
        float stoppingDistance, speed, acceleration;
    };
    // The last case brakes from 6 u/s at 2 u/s^2: coasting to a halt would take 9 units.
    const Case cases[] = {{0.f, 3.5f, 8.f}, {2.5f, 3.5f, 8.f}, {1.f, 6.f, 2.f}};
    for (const Case& c : cases) {
        // Names the case in failure messages, as all cases share the same checks.
        const std::string what = "stop " + std::to_string(c.stoppingDistance) + " speed " +
                                 std::to_string(c.speed) + " accel " + std::to_string(c.acceleration);
        AgentSystem agents(*mesh);
        AgentParams p;
        p.speed = c.speed;
        p.acceleration = c.acceleration;
        p.stoppingDistance = c.stoppingDistance;
        const int id = agents.add({0, 0, -10}, p);
        ASSERT_GE(id, 0);
        const glm::vec3 goal{0, 0, 10};
        ASSERT_TRUE(agents.setDestination(id, goal));
        EXPECT_TRUE(agents.hasPath(id)) << "planned at once";

        // The 30 seconds exceed the longest arrival time accepted below, 37 / 3.5 + 8 or about
        // 18.6 seconds, so a slow agent is reported as late and not as missing.
        const Trace run = simulate(agents, id, 30.f, &test::kMiddleWall, p.radius * 0.5f);
        EXPECT_GT(run.arrivalTime, 0.f)
            << what << ": never arrived, at " << agents.position(id).x << "," << agents.position(id).z;
        // About 37 units round the wall.
        EXPECT_LT(run.arrivalTime, 37.f / c.speed + 8.f) << what;
        EXPECT_FALSE(run.touchedWall) << what;
        EXPECT_LE(run.topSpeed, c.speed * 1.01f) << what;
        EXPECT_LE(run.topAcceleration, c.acceleration * 1.01f) << what;

        // With a stopping distance of 0 the agent still counts as arrived within a small radius,
        // taken here as 0.1. The final distance must then be at most 0.12; for a stopping distance
        // of 2.5 it must lie between 1.25 and 2.52.
        const float radius = c.stoppingDistance > 0.f ? c.stoppingDistance : 0.1f;
        const float d = flatDistance(agents.position(id), goal);
        EXPECT_LE(d, radius + 0.02f) << what;
        if (c.stoppingDistance > 0.f) {
            EXPECT_GE(d, 0.5f * radius) << what << ": ran on past the stopping distance";
        }
        EXPECT_LT(flatSpeed(agents.velocity(id)), 0.01f) << what;
        EXPECT_TRUE(agents.arrived(id)) << what;
        // Arriving keeps the path, in contrast to stop(), after which hasPath is false.
        EXPECT_TRUE(agents.hasPath(id)) << what;
        // No corner is left on the last stretch, so the distance along the path equals the
        // straight one.
        EXPECT_NEAR(agents.remainingDistance(id), d, 0.05f) << what;
    }
}

TEST(NavAgents, ZeroTimeStepMovesNothing) {
    auto mesh = mustBuild(test::floorWithWall());
    ASSERT_NE(mesh, nullptr);
    AgentSystem agents(*mesh);
    // Two agents overlapping: they are pushed apart by displacement, which a zero step must not do.
    const int a = agents.add({5, 0, -10}, {});
    const int b = agents.add({5.3f, 0, -10}, {});
    const int walker = agents.add({-5, 0, -10}, {});
    ASSERT_TRUE(a >= 0 && b >= 0 && walker >= 0);
    ASSERT_TRUE(agents.setDestination(walker, {0, 0, 10}));
    const int ids[] = {a, b, walker};

    // Takes a fresh snapshot on each call, so the same check serves agents at rest and agents
    // under way. The comparison is exact: ten zero steps may not cause even a rounding drift.
    auto expectFrozen = [&](const char* when) {
        glm::vec3 pos[3], vel[3];
        float head[3];
        for (int i = 0; i < 3; ++i) {
            pos[i] = agents.position(ids[i]);
            vel[i] = agents.velocity(ids[i]);
            head[i] = agents.heading(ids[i]);
        }
        for (int i = 0; i < 10; ++i) agents.update(0.f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(agents.position(ids[i]), pos[i]) << when << ", agent " << ids[i];
            EXPECT_EQ(agents.velocity(ids[i]), vel[i]) << when << ", agent " << ids[i];
            EXPECT_EQ(agents.heading(ids[i]), head[i]) << when << ", agent " << ids[i];
        }
    };
    expectFrozen("at rest");
    const glm::vec3 aBefore = agents.position(a);
    for (int i = 0; i < 15; ++i) agents.update(kDt);
    // Without this the check at rest could pass merely because the pair never pushes apart at all.
    ASSERT_GT(glm::distance(agents.position(a), aBefore), 0.05f) << "real steps do push the pair apart";
    // The second check needs an agent with real velocity, which an update could wrongly carry into
    // the position.
    ASSERT_GT(flatSpeed(agents.velocity(walker)), 1.f);
    expectFrozen("under way");
}

TEST(NavAgents, HeadingTurnsTowardMotionAtAngularSpeed) {
    InputGeometry g;
    addFloor(g, -30, 30, -30, 30);
    auto mesh = mustBuild(g);
    ASSERT_NE(mesh, nullptr);
    struct Case {
        glm::vec3 target;
        float expectedHeading;
    };
    // Headings are in degrees with 0 along +Z and 90 along +X. The target at (10, 0, 10) therefore
    // lies at 45, and the one straight behind at 180.
    const Case cases[] = {
        {{15, 0, 0}, 90.f}, {{-15, 0, 0}, -90.f}, {{0, 0, -15}, 180.f}, {{10, 0, 10}, 45.f}};
    for (const Case& c : cases) {
        AgentSystem agents(*mesh);
        AgentParams p;
        // At 90 degrees a second the longest turn, 180 degrees, takes two of the three seconds
        // simulated. At the default 3.5 units a second the agent covers at most 10.5 units in that
        // time, less than the distance to the nearest target, so it is still walking when the
        // final heading is read.
        p.angularSpeed = 90.f;
        const int id = agents.add({0, 0, 0}, p);
        ASSERT_GE(id, 0);
        ASSERT_TRUE(agents.setDestination(id, c.target));
        const float turn = c.expectedHeading;
        float last = agents.heading(id);
        float maxStep = 0.f;
        for (float t = 0.f; t < 3.f; t += kDt) {
            agents.update(kDt);
            maxStep = std::max(maxStep, angleDiff(agents.heading(id), last));
            last = agents.heading(id);
            if (std::abs(t - 0.25f) < kDt / 2) {
                // Part way: the heading has turned, but only as far as the rate allows.
                EXPECT_GT(angleDiff(agents.heading(id), 0.f), 5.f) << turn;
                EXPECT_LT(angleDiff(agents.heading(id), 0.f), 90.f * 0.25f + 3.5f) << turn;
            }
        }
        // The rate allows 90 / 30 = 3 degrees in one step; the remainder is for float rounding.
        EXPECT_LE(maxStep, 90.f * kDt + 1e-3f) << turn;
        // Going through angleDiff lets a heading of -180 match an expected 180.
        EXPECT_LT(angleDiff(agents.heading(id), turn), 2.f) << turn << ": heading " << agents.heading(id);
    }
}

TEST(NavAgents, StopBrakesToRestAndForgetsTheDestination) {
    InputGeometry g;
    addFloor(g, -30, 30, -30, 30);
    auto mesh = mustBuild(g);
    ASSERT_NE(mesh, nullptr);
    AgentSystem agents(*mesh);
    AgentParams p;  // 3.5 u/s, 8 u/s^2: 0.77 units to brake
    const int id = agents.add({-20, 0, 0}, p);
    ASSERT_TRUE(agents.setDestination(id, {20, 0, 0}));
    // Two seconds are enough to reach full speed and far too few to cover the 40 units, so the
    // agent is cruising when it is stopped.
    simulate(agents, id, 2.f);
    ASSERT_NEAR(flatSpeed(agents.velocity(id)), p.speed, 0.05f);
    EXPECT_NEAR(agents.remainingDistance(id), flatDistance(agents.position(id), {20, 0, 0}), 0.05f);

    const glm::vec3 stoppedAt = agents.position(id);
    agents.stop(id);
    simulate(agents, id, 3.f);
    EXPECT_LT(flatSpeed(agents.velocity(id)), 0.01f);
    EXPECT_LT(flatDistance(agents.position(id), stoppedAt),
              p.speed * p.speed / (2.f * p.acceleration) + 0.15f);
    EXPECT_FALSE(agents.hasPath(id));
    EXPECT_FALSE(agents.arrived(id));
    // Zero is also what an agent without a destination reports, so a remaining distance of 0 alone
    // does not mean arrival.
    EXPECT_EQ(agents.remainingDistance(id), 0.f);
}

TEST(NavAgents, UnreachableDestinationLeadsToTheClosestReachablePoint) {
    InputGeometry g;
    addFloor(g, -20, 5, -10, 10);  // main floor
    addFloor(g, 10, 20, -10, 10);  // island beyond a 5-unit hole
    auto mesh = mustBuild(g);
    ASSERT_NE(mesh, nullptr);
    AgentSystem agents(*mesh);
    const int id = agents.add({-10, 0, 0}, {});
    ASSERT_GE(id, 0);

    // The point is 2.5 units from either floor, too far to be matched to the mesh, so the call
    // refuses it.
    EXPECT_FALSE(agents.setDestination(id, {7.5f, 0, 0})) << "nothing near the middle of the hole";
    // The island is part of the mesh, so the destination is accepted although no path leads there.
    // Success here does not promise that the agent can reach the point.
    ASSERT_TRUE(agents.setDestination(id, {15, 0, 0}));
    const Trace run = simulate(agents, id, 15.f);
    EXPECT_GT(run.arrivalTime, 0.f);
    // Reaching the end of a partial path counts as arriving, so pathPartial is what tells this
    // from reaching the real destination.
    EXPECT_TRUE(agents.pathPartial(id));
    // The mesh ends short of the floor's edge at x = 5, hence shrunkEdge. The tolerance is one
    // cell for the mesh's resolution plus 0.1 for the arrival radius.
    EXPECT_NEAR(agents.position(id).x, test::shrunkEdge(*mesh, 5.f), mesh->settings().cellSize + 0.1f);
}

TEST(NavAgents, AddRefusesOffMeshPositionsAndMakesRoomWhenFull) {
    auto mesh = mustBuild(test::floorWithWall());
    ASSERT_NE(mesh, nullptr);
    // Room for two agents only, so the third add further down has to enlarge the system while the
    // others are walking.
    AgentSystem agents(*mesh, 2);
    EXPECT_EQ(agents.add({100, 0, 0}, {}), -1);
    EXPECT_EQ(agents.add({-5, 10, -5}, {}), -1) << "high above the floor";
    const int a = agents.add({-5, 0, -5}, {});
    const int b = agents.add({5, 0, -5}, {});
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    // Both walking (a behind the wall) when a third one comes: they go on as they were.
    const glm::vec3 goalA{-5, 0, 12}, goalB{5, 0, -15};
    ASSERT_TRUE(agents.setDestination(a, goalA));
    ASSERT_TRUE(agents.setDestination(b, goalB));
    for (int i = 0; i < 15; ++i) agents.update(kDt);
    // Read directly before the third add with no update in between, so any difference afterwards
    // comes from making room.
    const glm::vec3 posA = agents.position(a), velA = agents.velocity(a);
    const float leftA = agents.remainingDistance(a);
    // A moving agent is needed, or a velocity lost in the move would go unseen.
    ASSERT_GT(flatSpeed(velA), 0.5f);
    const int c = agents.add({0, 0, -8}, {});
    ASSERT_GE(c, 0);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(agents.activeCount(), 3);
    EXPECT_EQ(agents.position(a), posA);
    EXPECT_EQ(agents.velocity(a), velA);
    EXPECT_NEAR(agents.remainingDistance(a), leftA, 1e-3f);
    ASSERT_TRUE(agents.setDestination(c, {0, 0, -16}));
    // At most 600 steps, or 20 seconds, so a stuck agent ends in a failed check and not in an
    // endless loop.
    for (int i = 0; i < 30 * 20 && !(agents.arrived(a) && agents.arrived(b) && agents.arrived(c)); ++i)
        agents.update(kDt);
    EXPECT_TRUE(agents.arrived(a) && agents.arrived(b) && agents.arrived(c));
    EXPECT_LT(flatDistance(agents.position(a), goalA), 0.2f);
    EXPECT_LT(flatDistance(agents.position(b), goalB), 0.2f);
    agents.remove(a);
    EXPECT_FALSE(agents.valid(a));
    EXPECT_EQ(agents.activeCount(), 2);
    // Asks only that the freed place can be filled, not whether the old id is given out again.
    EXPECT_GE(agents.add({0, 0, -8}, {}), 0);
}

TEST(NavAgents, CrowdsSwapSidesThroughAGapWithoutGettingStuck) {
    InputGeometry g;
    addFloor(g, -20, 20, -20, 20);
    // The two walls leave an opening 4 units wide, from x = -2 to 2, as the only way between the
    // halves.
    const RectXZ left{-20, -2, -0.5f, 0.5f}, right{2, 20, -0.5f, 0.5f};
    addWall(g, left);
    addWall(g, right);
    auto mesh = mustBuild(g);
    ASSERT_NE(mesh, nullptr);
    AgentSystem agents(*mesh);
    std::vector<int> ids;
    std::vector<glm::vec3> goals;
    for (int i = 0; i < 6; ++i) {
        const float x = -6.f + 2.4f * static_cast<float>(i);
        for (float side : {-1.f, 1.f}) {
            const int id = agents.add({x, 0, 8 * side}, {});
            ASSERT_GE(id, 0);
            ids.push_back(id);
            // Each goal mirrors the start through the origin: from (-6, -8) to (6, 8). The routes
            // therefore cross in the opening, besides meeting the six agents coming the other way.
            goals.push_back({-x, 0, -8 * side});
            ASSERT_TRUE(agents.setDestination(id, goals.back()));
        }
    }
    // Declared outside the loop because the time taken is recorded at the end.
    float t = 0.f;
    bool throughWall = false;
    // Demands that all agents are arrived in the same step; one that arrived earlier and no longer
    // counts as arrived keeps the loop going.
    auto allArrived = [&] {
        for (int id : ids)
            if (!agents.arrived(id)) return false;
        return true;
    };
    for (; t < 60.f && !allArrived(); t += kDt) {
        agents.update(kDt);
        for (int id : ids)
            if (left.contains(agents.position(id), 0.2f) || right.contains(agents.position(id), 0.2f))
                throughWall = true;
    }
    // Checked one by one so that a failure names the agents that are stuck and where.
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_TRUE(agents.arrived(ids[i])) << "agent " << ids[i] << " stuck at " << agents.position(ids[i]).x
                                            << "," << agents.position(ids[i]).z;
    EXPECT_FALSE(throughWall);
    // Goes into the test report for comparison between runs; it decides nothing.
    RecordProperty("seconds", std::to_string(t));
}

TEST(NavAgents, APackSentToOnePointSettlesRoundIt) {
    InputGeometry g;
    addFloor(g, -20, 20, -20, 20);
    auto mesh = mustBuild(g);
    ASSERT_NE(mesh, nullptr);
    AgentSystem agents(*mesh);
    const glm::vec3 goal{0, 0, 0};
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i) {
        // About a fifth of a full turn in radians, which spaces the five agents evenly on a circle
        // of radius 12. They reach the goal at about the same time, the hardest case for sharing
        // it.
        const float angle = 1.2566f * static_cast<float>(i);
        ids.push_back(agents.add({12 * std::sin(angle), 0, 12 * std::cos(angle)}, {}));
        ASSERT_GE(ids.back(), 0);
        ASSERT_TRUE(agents.setDestination(ids.back(), goal));
    }
    // There is no early exit: the walk takes about four seconds, and the rest of the time would
    // reveal agents that keep shoving each other.
    for (float t = 0.f; t < 20.f; t += kDt) agents.update(kDt);
    // Agents keep each other off the exact goal, so arrival must also hold for those held up by
    // the others. Without that they would push towards the centre for ever.
    for (int id : ids) {
        EXPECT_TRUE(agents.arrived(id))
            << "agent " << id << " still pushing at " << flatDistance(agents.position(id), goal);
        EXPECT_LT(flatSpeed(agents.velocity(id)), 0.05f) << "agent " << id;
        EXPECT_LT(flatDistance(agents.position(id), goal), 3.f) << "agent " << id;
    }
}

TEST(NavAgents, WarpKeepsTheIdAndTheDestination) {
    auto mesh = mustBuild(test::floorWithWall());
    ASSERT_NE(mesh, nullptr);
    AgentSystem agents(*mesh);
    const int id = agents.add({0, 0, -10}, {});
    const glm::vec3 goal{0, 0, 10};
    ASSERT_TRUE(agents.setDestination(id, goal));
    simulate(agents, id, 1.f);
    ASSERT_GT(flatSpeed(agents.velocity(id)), 1.f);

    // The target is half a unit above the floor; the checks below expect the agent on the surface,
    // at the same x and z.
    agents.warp(id, {10, 0.5f, 15});
    EXPECT_TRUE(agents.valid(id));
    EXPECT_LT(flatDistance(agents.position(id), {10, 0, 15}), 0.01f);
    EXPECT_NEAR(agents.position(id).y, 0.f, 0.25f);
    // Speed from before the warp must not carry over, or the agent would slide off in its old
    // direction.
    EXPECT_EQ(agents.velocity(id), glm::vec3(0.f));
    // No destination is set again, so arriving shows that the old one was kept and is now
    // approached from the new place.
    const Trace run = simulate(agents, id, 10.f);
    EXPECT_GT(run.arrivalTime, 0.f);
    EXPECT_LE(flatDistance(agents.position(id), goal), 0.12f);
}

// Scripts set their destination every step: a chased point that keeps moving (round the end of a
// wall, from one side to the other) is followed, and setting the same point again after arriving
// leaves the agent arrived and at rest.
TEST(NavAgents, ADestinationRefreshedEveryStepIsFollowedAndKept) {
    auto mesh = mustBuild(test::floorWithWall());
    ASSERT_NE(mesh, nullptr);
    AgentSystem agents(*mesh);
    AgentParams p;
    p.stoppingDistance = 1.f;
    const int id = agents.add({0, 0, -10}, p);
    ASSERT_GE(id, 0);

    // The quarry walks east along the south side, round the wall's end and back west on the north
    // side at 2 units a second (the agent makes 3.5).
    const glm::vec3 route[] = {{0, 0, -4}, {18, 0, -4}, {18, 0, 4}, {5, 0, 4}};
    glm::vec3 quarry = route[0];
    bool touchedWall = false;
    float farthest = 0.f;
    for (std::size_t leg = 1; leg < std::size(route); ++leg) {
        const glm::vec3 from = route[leg - 1], to = route[leg];
        // The number of steps that gives the quarry 2 units a second: the 18-unit leg takes about
        // 270. Rounding down is harmless, because the position is interpolated by i / steps and
        // still ends on the corner.
        const int steps = static_cast<int>(glm::distance(from, to) / (2.f * kDt));
        for (int i = 1; i <= steps; ++i) {
            quarry = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
            ASSERT_TRUE(agents.setDestination(id, quarry));
            agents.update(kDt);
            touchedWall = touchedWall || test::kMiddleWall.contains(agents.position(id), p.radius * 0.5f);
            // The first leg is left out, as the agent starts 6 units behind and is still catching
            // up.
            if (leg > 1) farthest = std::max(farthest, flatDistance(agents.position(id), quarry));
        }
    }
    EXPECT_FALSE(touchedWall);
    EXPECT_LT(farthest, 8.f) << "kept up with the quarry once it had caught up";
    EXPECT_FALSE(agents.pathPartial(id));

    for (int i = 0; i < 120 && !agents.arrived(id); ++i) {
        ASSERT_TRUE(agents.setDestination(id, quarry));
        agents.update(kDt);
    }
    ASSERT_TRUE(agents.arrived(id));
    EXPECT_LE(flatDistance(agents.position(id), quarry), p.stoppingDistance + 0.05f);
    // Half a second without refreshing lets the agent settle, so the resting position is not read
    // while it is still braking.
    for (int i = 0; i < 30; ++i) agents.update(kDt);
    const glm::vec3 rest = agents.position(id);
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(agents.setDestination(id, quarry));
        // Checked between setDestination and update: setting the same point again must not clear
        // the arrival even until the next step, when a script could read it.
        EXPECT_TRUE(agents.arrived(id)) << "step " << i;
        agents.update(kDt);
    }
    EXPECT_LT(flatDistance(agents.position(id), rest), 0.05f);
}

// Three walls across a floor make a path that winds round the end of each: the agent follows it
// turn after turn, through no wall and no farther than the turns make it swing out.
TEST(NavAgents, AWindingPathIsFollowedRoundEveryWallEnd) {
    // The openings alternate between the east and west sides, so each wall forces a crossing of
    // most of the floor.
    const RectXZ walls[] = {{-20, 12, -8.5f, -7.5f}, {-12, 20, -0.5f, 0.5f}, {-20, 12, 7.5f, 8.5f}};
    InputGeometry g;
    addFloor(g, -20, 20, -20, 20);
    for (const RectXZ& w : walls) addWall(g, w);
    auto mesh = mustBuild(g);
    ASSERT_NE(mesh, nullptr);
    const glm::vec3 start{-15, 0, -15}, goal{-15, 0, 15};
    std::vector<glm::vec3> corners;
    // The mesh's own path serves as the yardstick for the distance and time of the walk.
    ASSERT_TRUE(mesh->findPath(start, goal, corners));
    const float pathLength = test::pathLength(corners);
    ASSERT_GT(pathLength, 100.f) << "the path winds round every wall";

    struct Case {
        float speed, acceleration, stoppingDistance;
        float longestWalk;  // against the path: the faster the agent, the wider it swings round
    };
    // At full speed the tightest turn has a radius of speed squared over acceleration: about 1.5
    // units in the first case and 4.5 in the second. That is why the faster agent is allowed 8
    // percent extra and the slower one 3.
    const Case cases[] = {{3.5f, 8.f, 0.f, 1.03f}, {6.f, 8.f, 2.f, 1.08f}};
    for (const Case& c : cases) {
        const std::string what =
            "speed " + std::to_string(c.speed) + " accel " + std::to_string(c.acceleration);
        AgentSystem agents(*mesh);
        AgentParams p;
        p.speed = c.speed;
        p.acceleration = c.acceleration;
        p.stoppingDistance = c.stoppingDistance;
        const int id = agents.add(start, p);
        ASSERT_GE(id, 0);
        ASSERT_TRUE(agents.setDestination(id, goal));
        float walked = 0.f, t = 0.f;
        bool inWall = false;
        glm::vec3 last = agents.position(id);
        // Allows twice the ideal time, so an agent that is merely slow still arrives and fails on
        // the time limit below with a useful figure.
        for (; t < 2.f * pathLength / c.speed && !agents.arrived(id); t += kDt) {
            agents.update(kDt);
            const glm::vec3 now = agents.position(id);
            walked += flatDistance(now, last);
            last = now;
            for (const RectXZ& w : walls) inWall = inWall || w.contains(now, p.radius * 0.5f);
        }
        EXPECT_TRUE(agents.arrived(id)) << what << ": at " << last.x << "," << last.z;
        EXPECT_FALSE(inWall) << what;
        // Swinging wide round the turns costs a few units in all; going back to a corner already
        // passed would cost more.
        EXPECT_LT(walked, pathLength * c.longestWalk) << what;
        EXPECT_LT(t, pathLength / c.speed + 6.f) << what;
    }
}

// Two blocks of agents cross an open floor through each other. Small crowds and large ones find
// their neighbours differently; either way nobody walks through anybody.
TEST(NavAgents, CrowdsCrossingEachOtherKeepApartWhateverTheirSize) {
    InputGeometry g;
    addFloor(g, -40, 40, -40, 40);
    auto mesh = mustBuild(g);
    ASSERT_NE(mesh, nullptr);
    for (int perSide : {12, 40}) {
        AgentSystem agents(*mesh);
        std::vector<int> ids;
        for (int i = 0; i < perSide; ++i) {
            // Rows of ten, 2 units apart, with further rows behind: agent 12 stands at x = -5 in
            // the second row, where z is 2.
            const float x = -9.f + 2.f * static_cast<float>(i % 10), z = 2.f * static_cast<float>(i / 10);
            for (float side : {-1.f, 1.f}) {
                const int id = agents.add({x, 0, side * (14.f + z)}, {});
                ASSERT_GE(id, 0);
                // The goal mirrors the start across the middle line at the same x, so the agents
                // of the two blocks meet head-on.
                ASSERT_TRUE(agents.setDestination(id, {x, 0, -side * (14.f + z)}));
                ids.push_back(id);
            }
        }
        float worstOverlap = 0.f;
        int arrived = 0;
        for (float t = 0.f; t < 40.f && arrived < static_cast<int>(ids.size()); t += kDt) {
            agents.update(kDt);
            // Counted afresh each step, since an agent may be pushed and stop counting as arrived.
            arrived = 0;
            for (std::size_t i = 0; i < ids.size(); ++i) {
                arrived += agents.arrived(ids[i]);
                // Starting at i + 1 visits each pair once and never compares an agent with itself.
                for (std::size_t j = i + 1; j < ids.size(); ++j) {
                    const float gap = flatDistance(agents.position(ids[i]), agents.position(ids[j]));
                    // Two radii less the distance between centres gives the depth of the overlap.
                    // It is negative for agents that are apart, and the starting value of 0 then
                    // stands. The default radius applies because all agents were added with
                    // default parameters.
                    worstOverlap = std::max(worstOverlap, 2.f * AgentParams{}.radius - gap);
                }
            }
        }
        EXPECT_EQ(arrived, static_cast<int>(ids.size())) << perSide << " a side";
        EXPECT_LT(worstOverlap, 0.3f) << perSide << " a side";
        // The crowd size is part of the key, as a second value under the same key would replace
        // the first.
        RecordProperty("worstOverlap" + std::to_string(perSide), std::to_string(worstOverlap));
    }
}

// Up a ramp from the floor to a platform: the agent keeps to the surface all the way, on the
// slope as on the level.
TEST(NavAgents, AnAgentOnASlopeKeepsToTheSurface) {
    InputGeometry g;
    addFloor(g, -12, 0, -6, 6);
    // Rises 3 units over 12, a slope of about 14 degrees.
    const glm::vec3 ramp[] = {{0, 0, -6}, {0, 0, 6}, {12, 3, 6}, {12, 3, -6}};
    const std::uint32_t quad[] = {0, 1, 2, 0, 2, 3};
    g.addTriangles(ramp, quad, true);
    // Centre and half extents: the box spans x from 12 to 24 with its top at y = 3, so it meets
    // the upper edge of the ramp.
    g.addBox({18, 2.5f, 0}, {6, 0.5f, 6}, test::kNoRotation, true);
    auto mesh = mustBuild(g);
    ASSERT_NE(mesh, nullptr);
    AgentSystem agents(*mesh);
    const int id = agents.add({-8, 0, 0}, {});
    ASSERT_GE(id, 0);
    ASSERT_TRUE(agents.setDestination(id, {20, 3, 0}));
    float worst = 0.f, highest = 0.f;
    for (float t = 0.f; t < 15.f && !agents.arrived(id); t += kDt) {
        agents.update(kDt);
        const glm::vec3 p = agents.position(id);
        // The search is narrow sideways so that it finds the surface right at the agent and not a
        // nearer point along the slope. It is tall so that a large height error is measured and
        // not mistaken for leaving the mesh.
        const std::optional<glm::vec3> surface = mesh->nearestPoint(p, {0.1f, 4.f, 0.1f});
        ASSERT_TRUE(surface.has_value()) << "off the mesh at " << p.x;
        worst = std::max(worst, std::abs(p.y - surface->y));
        highest = std::max(highest, p.y);
    }
    EXPECT_TRUE(agents.arrived(id));
    EXPECT_NEAR(highest, 3.f, 0.25f) << "climbed to the platform";
    EXPECT_LT(worst, 0.05f) << "left the surface";
}

TEST(NavAgents, AgentsTakeTheMeshAreaCosts) {
    const RectXZ lava{-20.f, 14.f, -2.f, 2.f};
    InputGeometry g;
    addFloor(g, -20, 20, -20, 20);
    // The top lies at y = 0, flush with the floor, and covers the same x and z as the lava
    // rectangle. Plain ground remains only beyond x = 14.
    g.addBox({-3, -0.25f, 0}, {17, 0.25f, 2}, test::kNoRotation, true, test::kLava);
    auto mesh = mustBuild(g);
    ASSERT_NE(mesh, nullptr);
    // Straight across is 20 units, 4 of them lava, which now cost 16 + 40 = 56. The way round by x
    // = 14 is about 36 units, so it becomes the cheaper one. The cost is set before the
    // destination, so the first plan already uses it.
    mesh->setAreaCost(test::kLava, 10.f);
    AgentSystem agents(*mesh);
    const int id = agents.add({0, 0, -10}, {});
    ASSERT_TRUE(agents.setDestination(id, {0, 0, 10}));
    // The lava takes the place of the wall here. The negative margin tolerates an agent that
    // brushes the edge while rounding the corner at x = 14.
    const Trace run = simulate(agents, id, 25.f, &lava, -0.5f);
    EXPECT_GT(run.arrivalTime, 0.f);
    EXPECT_FALSE(run.touchedWall) << "walked through the lava";
}

}  // namespace
}  // namespace eng::nav
