// The shipped levels: every arena builds its navigation, counts its enemies right, gives enough
// shells to win with the starting turret and lets the player reach every enemy; and a player who
// stands still in level 1 is found and destroyed.
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/nav/nav_agent.h"
#include "game/arena/enemy_tank.h"
#include "game/tank/weapon_controller.h"
#include "tests/game/arena/arena_fixture.h"

using arena_test::ArenaFixture;

namespace {

struct Levels : ArenaFixture {
    void checkLevel(const std::string& scene, int index) {
        startLevel(index, scene);
        const std::string where = scene + " " + std::to_string(index + 1);
        auto* nav = eng::NavigationSystem::of(world());
        eng::nav::NavMesh* mesh = nav->mesh(world());
        ASSERT_NE(mesh, nullptr) << where;
        std::printf("%s: navigation built in %.1f ms, %d polygons\n", where.c_str(),
                    nav->lastBuildMilliseconds(), mesh->polygonCount());

        auto enemies = gm()->LevelGO->getComponentsInChildren<DecreaseHealth>();
        EXPECT_EQ(stats()->Alive, static_cast<int>(enemies.size())) << where;
        EXPECT_GT(stats()->LevelReward, 0) << where;

        const float damage = player()->getComponentInChildren<TankWeaponController>()->TankDamage;
        int needed = 0;
        for (DecreaseHealth* e : enemies)
            needed += static_cast<int>(std::ceil(e->MaxHealth / damage - 1e-4f));
        EXPECT_GE(stats()->TotalBullets, needed * 3 / 2) << where << ": too few shells";

        const eng::vec3 start = player()->transform().position();
        for (DecreaseHealth* e : enemies) {
            const eng::vec3 at = e->transform().position();
            if (auto* agent = e->getComponent<eng::NavMeshAgent>()) {
                EXPECT_TRUE(agent->onMesh()) << where;
            } else if (auto near = mesh->nearestPoint(at)) {
                // Tanks must drive round a static gun, not through it.
                EXPECT_GT(std::hypot(near->x - at.x, near->z - at.z), 1.f)
                    << where << ": the mesh runs through " << e->gameObject().name();
            }
            std::vector<eng::vec3> corners;
            bool partial = false;
            // A static gun is cut out: the way leads to the mesh round it.
            const auto goal = mesh->nearestPoint(at, {6.f, 4.f, 6.f});
            ASSERT_TRUE(goal) << where << ": no mesh near " << e->gameObject().name();
            ASSERT_TRUE(mesh->findPath(start, *goal, corners, &partial))
                << where << " " << e->gameObject().name();
            // Static guns are cut out of the mesh: getting close enough to shoot is what counts.
            const float reach = e->getComponent<eng::NavMeshAgent>() ? 1.5f : 6.f;
            EXPECT_LT(std::hypot(corners.back().x - at.x, corners.back().z - at.z), reach)
                << where << ": " << e->gameObject().name() << " cannot be reached";
        }
    }
};

TEST_F(Levels, EveryRegularLevelIsBuiltToBeWon) {
    for (int i = 0; i < 30; ++i) checkLevel("RealGamePlay", i);
}

TEST_F(Levels, EveryChallengeLevelIsBuiltToBeWon) {
    for (int i = 0; i < 2; ++i) checkLevel("DailyBonus", i);
}

TEST_F(Levels, APlayerStandingStillInTheFirstLevelIsFoundAndLosesIt) {
    bootLevel(0);
    seconds(120.f);
    const nlohmann::json report = nlohmann::json::parse(host_->reportJson(120.0, 0.0));
    EXPECT_EQ(report["level"]["state"], "Failed");
    EXPECT_EQ(report["level"]["health"], 0.0);
    bool failedEvent = false;
    for (const auto& e : report["analytics"])
        if (e.value("name", "") == "Episode0" && e.contains("params") && e["params"].contains("Failed"))
            failedEvent = e["params"]["Failed"] == "Level 1";
    EXPECT_TRUE(failedEvent);
}

}  // namespace
