// The navigation service on its own: a small world with a floor, a wall and one agent.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics_system.h"

namespace {

// Layers alone tell the two kinds of box apart: the fixture's settings name kFloor as walkable and
// kWall as obstacle.
constexpr int kFloor = 10, kWall = 12;

struct Navigation : ::testing::Test {
    // Takes over both systems through unique_ptr, so nav below is only a borrowed pointer into it.
    eng::World world;
    eng::NavigationSystem* nav = nullptr;
    eng::Ref<eng::GameObject> floor;

    Navigation() {
        world.addSystem(std::make_unique<eng::PhysicsSystem>());
        eng::NavigationSettings s;
        s.walkable = eng::LayerMask::of(kFloor);
        s.obstacles = eng::LayerMask::of(kWall);
        s.build.agentRadius = 1.3f;
        nav = world.addSystem(std::make_unique<eng::NavigationSystem>(s));
        // Centred half a unit down with height 1, so its top lies at y = 0 and it spans -20 to 20
        // in x and z.
        floor = box("Floor", kFloor, {0, -0.5f, 0}, {40, 1, 40});
    }
    eng::GameObject* box(const char* name, int layer, eng::vec3 at, eng::vec3 size) {
        eng::GameObject* o = world.createObject(name);
        o->setLayer(layer);
        o->transform().setPosition(at);
        o->addComponent<eng::BoxCollider>()->size = size;
        return o;
    }
    // Runs one frame after the agent is added, so tests can check onMesh() and set a destination
    // straight away. Floors and walls must be in the world before this call to count in that
    // frame.
    eng::NavMeshAgent* agent(eng::vec3 at) {
        eng::GameObject* o = world.createObject("Tank");
        o->transform().setPosition(at);
        auto* a = o->addComponent<eng::NavMeshAgent>();
        a->speed = 5.f;
        a->radius = 1.3f;
        world.step(1.f / 60.f);
        return a;
    }
};

TEST_F(Navigation, AnAgentGoesRoundAWallToThePointBehindIt) {
    // Covers x from -1 to 1 and z from -12 to 12, leaving 8 units of floor past each end for an
    // agent of radius 1.3.
    box("Wall", kWall, {0, 1.5f, 0}, {2, 3, 24});
    eng::NavMeshAgent* a = agent({-8, 0.85f, 0});
    ASSERT_TRUE(a->onMesh());
    const eng::vec3 goal{8, 0.85f, 0};
    ASSERT_TRUE(a->setDestination(goal));
    float farthestZ = 0.f;
    bool throughWall = false;
    // Allows 30 seconds, or 150 units at speed 5. The way round is roughly 34 units, so the limit
    // only stops a stuck agent from looping forever.
    for (int f = 0; f < 60 * 30 && !a->arrived(); ++f) {
        world.step(1.f / 60.f);
        const eng::vec3 p = a->transform().position();
        farthestZ = std::max(farthestZ, std::abs(p.z));
        // Tests the agent's centre against the wall's own half sizes, each frame, since a crossing
        // would not show in the final position.
        throughWall |= std::abs(p.x) < 1.f && std::abs(p.z) < 12.f;
    }
    EXPECT_TRUE(a->arrived());
    const eng::vec3 p = a->transform().position();
    EXPECT_LT(std::hypot(p.x - goal.x, p.z - goal.z), 0.5f);
    EXPECT_NEAR(p.y, 0.85f, 1e-3f) << "keeps the height it stood at above the floor";
    EXPECT_FALSE(throughWall);
    EXPECT_GT(farthestZ, 12.f) << "went round the wall's end";
}

TEST_F(Navigation, AgentsStandStillWhileGameTimeIsStopped) {
    eng::NavMeshAgent* a = agent({-8, 0.85f, 0});
    ASSERT_TRUE(a->setDestination({8, 0.85f, 0}));
    // Stopped only after the destination is accepted, so the agent has somewhere to go; at normal
    // speed these 120 frames would carry it about 10 units.
    world.time().setTimeScale(0.f);
    for (int f = 0; f < 120; ++f) world.step(1.f / 60.f);
    EXPECT_FLOAT_EQ(a->transform().position().x, -8.f);
}

TEST_F(Navigation, ANewFloorGetsANewMesh) {
    eng::NavMeshAgent* a = agent({0, 0.85f, 0});
    ASSERT_TRUE(a->onMesh());
    EXPECT_EQ(nav->buildCount(), 1);
    world.destroy(floor.get());
    world.destroy(&a->gameObject());
    // Lets a frame pass with the old floor and agent destroyed before the new ones arrive. The
    // pointer a must not be used from here on.
    world.step(1.f / 60.f);
    // Spans x from 90 to 110, far from the old floor's edge at 20, so an agent at x = 100 can only
    // be on a newly built mesh.
    box("Floor2", kFloor, {100, -0.5f, 0}, {20, 1, 20});
    eng::NavMeshAgent* b = agent({100, 0.85f, 0});
    EXPECT_TRUE(b->onMesh());
    EXPECT_EQ(nav->buildCount(), 2);
}

// Arenas that come back with a scene: a mesh is built for geometry not met before, and a kept one
// (as many as the settings keep, the oldest let go first) serves its geometry when it returns.
struct KeptMeshes : ::testing::Test {
    // Scene "A", "B" or "C": the floor with a wall across it at x = 0, 4 or -4.
    static void arena(eng::World& w, std::string_view name) {
        auto box = [&w](const char* n, int layer, eng::vec3 at, eng::vec3 size) {
            eng::GameObject* o = w.createObject(n);
            o->setLayer(layer);
            o->transform().setPosition(at);
            o->addComponent<eng::BoxCollider>()->size = size;
        };
        box("Floor", kFloor, {0, -0.5f, 0}, {40, 1, 40});
        const float x = name == "A" ? 0.f : name == "B" ? 4.f : -4.f;
        box("Wall", kWall, {x, 1.5f, 0}, {2, 3, 24});
        eng::GameObject* tank = w.createObject("Tank");
        tank->transform().setPosition({-12, 0.85f, 0});
        tank->addComponent<eng::NavMeshAgent>()->speed = 8.f;
    }

    // Plays the scenes in turn; in each the tank must get round the wall to the far side.
    static std::pair<int, int> play(int kept, std::initializer_list<const char*> scenes) {
        eng::World world;
        world.addSystem(std::make_unique<eng::PhysicsSystem>());
        eng::NavigationSettings s;
        s.walkable = eng::LayerMask::of(kFloor);
        s.obstacles = eng::LayerMask::of(kWall);
        s.build.agentRadius = 1.3f;
        s.keptMeshes = kept;
        auto* nav = world.addSystem(std::make_unique<eng::NavigationSystem>(s));
        world.scenes().setBuildList({"A", "B", "C"});
        world.scenes().setBuilder([](eng::World& w, std::string_view name) {
            arena(w, name);
            return true;
        });
        for (const char* scene : scenes) {
            world.scenes().loadAsync(scene);
            world.step(1.f / 60.f);
            eng::GameObject* tank = world.find("Tank");
            auto* agent = tank->getComponent<eng::NavMeshAgent>();
            EXPECT_TRUE(agent->setDestination({12, 0.85f, 0})) << scene;
            for (int f = 0; f < 60 * 20 && !agent->arrived(); ++f) world.step(1.f / 60.f);
            EXPECT_NEAR(tank->transform().position().x, 12.f, 0.5f)
                << scene << ": the tank did not get there";
        }
        return {nav->buildCount(), nav->reuseCount()};
    }
};

TEST_F(KeptMeshes, ArenasMetBeforeAreNotBuiltAgain) {
    struct Case {
        int kept;
        std::initializer_list<const char*> scenes;
        int builds, reuses;
    } cases[] = {
        {0, {"A", "A", "B"}, 3, 0},
        {1, {"A", "A", "B", "A"}, 3, 1},
        // A, B and C are built; A comes back kept; B had gone by the time it returned.
        {2, {"A", "A", "B", "A", "C", "B"}, 4, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(play(c.kept, c.scenes), std::make_pair(c.builds, c.reuses)) << "keeping " << c.kept;
    }
}

// A copy of a live agent joins the mesh as an agent of its own: it goes its own way, and when it
// is destroyed the original keeps going.
TEST_F(Navigation, ACopyOfALiveAgentIsAnAgentOfItsOwn) {
    eng::NavMeshAgent* a = agent({-8, 0.85f, -8});
    ASSERT_TRUE(a->setDestination({8, 0.85f, -8}));
    // Copied while the original already has a destination, 16 units away in z, so the two routes
    // stay apart.
    eng::GameObject* copy = world.instantiate(a->gameObject(), {-8, 0.85f, 8}, eng::kIdentity);
    auto* b = copy->getComponent<eng::NavMeshAgent>();
    world.step(1.f / 60.f);
    ASSERT_TRUE(b->onMesh());
    ASSERT_TRUE(b->setDestination({-8, 0.85f, 16}));
    // One second at speed 5 is about 5 units: the original gets to around x = -3 and the copy to
    // around z = 13, both well past the limits below.
    for (int f = 0; f < 60; ++f) world.step(1.f / 60.f);
    EXPECT_GT(a->transform().position().x, -6.f) << "the original heads for its own destination";
    EXPECT_GT(b->transform().position().z, 10.f) << "the copy heads for its own destination";
    EXPECT_NEAR(b->transform().position().x, -8.f, 0.5f);
    const float before = a->transform().position().x;
    world.destroy(copy);
    // The original still has over 10 units to go, so another second of driving does not end at its
    // destination.
    for (int f = 0; f < 60; ++f) world.step(1.f / 60.f);
    EXPECT_TRUE(a->onMesh());
    EXPECT_GT(a->transform().position().x, before + 2.f) << "the original still moves";
}

}  // namespace
