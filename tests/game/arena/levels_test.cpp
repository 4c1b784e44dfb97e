// The shipped levels: every arena builds its navigation, counts its enemies right, gives enough
// shells to win with the starting turret and lets the player reach every enemy; and a player who
// stands still in level 1 is found and destroyed.
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/nav/nav_agent.h"
#include "game/arena/enemy_tank.h"
#include "game/level/gameplay_tutorial.h"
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
            EXPECT_GE(std::hypot(at.x - start.x, at.z - start.z), 12.f)
                << where << ": " << e->gameObject().name() << " stands too near the start";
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

// A fair start: for the level's first two seconds no enemy fires or drives, and a player who has
// not moved yet is still unharmed half a second later, in every regular level.
TEST_F(Levels, AnIdlePlayerIsUnharmedForTheFirstTwoAndAHalfSecondsOfEveryRegularLevel) {
    auto enemyShells = [&] {
        int n = 0;
        for (const TankProjectile* p : world().findObjectsOfType<TankProjectile>()) n += !p->WhoShell;
        return n;
    };
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        bootLevel(i);
        markControlTutorialSeen();
        ASSERT_TRUE(runUntilScene("RealGamePlay"));
        std::vector<std::pair<eng::GameObject*, eng::vec3>> enemies;
        for (eng::GameObject* e : world().findAllWithTag("Enemy"))
            enemies.emplace_back(e, e->transform().position());
        ASSERT_FALSE(enemies.empty());
        for (int f = 0; f < 115; ++f) {  // to 1.9 s
            step(1);
            ASSERT_EQ(enemyShells(), 0) << "frame " << f;
        }
        for (const auto& [e, at] : enemies)
            EXPECT_LT(glm::distance(e->transform().position(), at), 0.01f) << e->name() << " drove";
        seconds(0.6f);
        EXPECT_FLOAT_EQ(bar(), 1.f);
    }
}

TEST_F(Levels, UnderTheControlTutorialTheEnemiesWaitForThePlayer) {
    bootLevel(0);  // a fresh player: the first level opens with the tutorial
    ASSERT_TRUE(runUntilScene("RealGamePlay"));
    step(1);
    auto* tut = GameplayTutHandler::Instance.get();
    ASSERT_TRUE(tut && tut->IsTutOn);
    std::vector<std::pair<eng::GameObject*, eng::vec3>> enemies;
    for (eng::GameObject* e : world().findAllWithTag("Enemy"))
        enemies.emplace_back(e, e->transform().position());
    seconds(10.f);
    for (const auto& [e, at] : enemies)
        EXPECT_LT(glm::distance(e->transform().position(), at), 0.01f) << e->name() << " drove";
    EXPECT_FLOAT_EQ(bar(), 1.f);
    while (tut->IsTutOn) tut->ShiftToNextTut();
    seconds(3.f);
    float moved = 0.f;
    for (const auto& [e, at] : enemies) moved = std::max(moved, glm::distance(e->transform().position(), at));
    EXPECT_GT(moved, 1.f) << "after the tutorial the enemies go about their business";
}

TEST_F(Levels, APlayerStandingStillInTheFirstLevelIsFoundAndLosesIt) {
    bootLevel(0);
    markControlTutorialSeen();  // under the tutorial the enemies wait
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
