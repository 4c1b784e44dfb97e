// Barrels, breakable walls, lava and short-lived objects.
#include "game/arena/hazards.h"
#include "engine/services/analytics.h"
#include "game/core/game_constants.h"
#include "game/menus/level_fail.h"
#include "tests/game/arena/arena_fixture.h"

using arena_test::ArenaFixture;

namespace {

struct Hazards : ArenaFixture {};

TEST_F(Hazards, TwoShellsOnABarrelInOneStepMakeTwoBlasts) {
    startLevel();
    quiet();
    eng::Ref<eng::GameObject> barrel(spawn("Barrel", {-15.f, 0.f, 15.f}));
    step(1);
    shellAt({-15.f, 1.f, 15.f});
    shellAt({-15.f, 1.2f, 15.f});
    step(2);
    EXPECT_FALSE(barrel);
    EXPECT_EQ(count("BarrelBlast(Clone)"), 2);
    EXPECT_EQ(count("BarrelExplosion(Clone)"), 2);
}

TEST_F(Hazards, ATankDrivingIntoABarrelDoesNotSetItOff) {
    startLevel();
    quiet();
    eng::Ref<eng::GameObject> barrel(spawn("Barrel", {-15.f, 0.f, 15.f}));
    spawn("EnemyRammer", field());
    step(5);
    EXPECT_TRUE(barrel);
    EXPECT_EQ(count("BarrelBlast(Clone)"), 0);
}

TEST_F(Hazards, AWallFallsAfterItsHealthOfTwoIsShotAway) {
    struct Case {
        float damage;
        int shells;
    };
    for (Case c : {Case{0.5f, 4}, Case{1.f, 2}, Case{2.f, 1}}) {
        startLevel();
        quiet();
        eng::Ref<eng::GameObject> wall(spawn("BreakableWall", {-15.f, 0.f, 15.f}));
        auto* w = wall->getComponent<BreakableWall>();
        w->damage = c.damage;
        w->health = 40.f;  // the wall sets its own health when it starts
        step(1);
        for (int i = 1; i <= c.shells; ++i) {
            ASSERT_TRUE(wall) << c.damage << ": fell before shell " << i;
            shellAt({-15.f, 1.3f, 15.f});
            stepUntilGone("EnemyShell(Clone)");
        }
        EXPECT_FALSE(wall) << c.damage;
    }
}

TEST_F(Hazards, DestroyObjectRemovesItsObjectOneSecondOfGameTimeLater) {
    startLevel();
    quiet();
    eng::Ref<eng::GameObject> blast(spawn("BarrelBlast", field()));
    world().time().setTimeScale(0.f);
    seconds(3.f);
    EXPECT_TRUE(blast);
    world().time().setTimeScale(1.f);
    seconds(0.9f);
    EXPECT_TRUE(blast);
    seconds(0.2f);
    EXPECT_FALSE(blast);
}

struct Lava : ArenaFixture {
    eng::GameObject* pool() { return world().findWithTag("Lava"); }
    void driveOnto(eng::vec3 at) {
        player()->transform().setPosition({at.x, player()->transform().position().y, at.z});
    }
    eng::vec3 beside(eng::GameObject* lava) {
        // Ten units off the pool's edge toward the player's start.
        auto* box = lava->getComponent<eng::BoxCollider>();
        eng::vec3 p = lava->transform().position();
        return {p.x, p.y, p.z - box->size.z / 2 - 10.f};
    }
    void start() {
        startLevel(6);  // level 7: the first level with lava
        quiet();
        ASSERT_NE(pool(), nullptr);
    }
};

TEST_F(Lava, HurtsEverySecondWhileTouchedAndStopsOffIt) {
    start();
    driveOnto(pool()->transform().position());
    step(2);
    EXPECT_NEAR(bar(), 0.9f, 1e-4f);
    seconds(1.f);
    EXPECT_NEAR(bar(), 0.8f, 1e-4f);
    seconds(1.f);
    EXPECT_NEAR(bar(), 0.7f, 1e-4f);
    driveOnto(beside(pool()));
    seconds(3.f);
    EXPECT_NEAR(bar(), 0.7f, 1e-4f);
    EXPECT_FALSE(player()->getComponent<LavaDamageController>()->burning());
}

TEST_F(Lava, AShieldProtectsOnLava) {
    start();
    spawn("Shield", player()->transform().position())->transform().setParent(&player()->transform());
    step(1);
    driveOnto(pool()->transform().position());
    seconds(3.f);
    EXPECT_FLOAT_EQ(bar(), 1.f);
}

TEST_F(Lava, StayingOnLavaFailsTheLevel) {
    start();
    driveOnto(pool()->transform().position());
    seconds(8.5f);  // nine ticks: 0.9 at the touch, then one a second
    EXPECT_NEAR(bar(), 0.1f, 1e-4f);
    EXPECT_FALSE(health()->DieLock);
    seconds(1.f);
    EXPECT_EQ(bar(), 0.f);
    EXPECT_TRUE(health()->DieLock);
    seconds(2.1f);
    EXPECT_TRUE(screens()->IsLevelFail);
    EXPECT_NE(liveFailScreen(), nullptr);
}

TEST_F(Lava, BurnsNoMoreOnceTheLevelIsWon) {
    // The result screen comes up over the arena: a tank left on a pool must not die behind it.
    start();
    driveOnto(pool()->transform().position());
    seconds(1.5f);
    while (stats()->Alive > 0) stats()->EnemyDown1();
    for (int i = 0; i < 300 && !screens()->IsLevelComplete; ++i) step(1);  // the win's two seconds
    ASSERT_TRUE(screens()->IsLevelComplete);
    const float atTheWin = bar();
    ASSERT_LT(atTheWin, 1.f);
    seconds(12.f);
    EXPECT_FLOAT_EQ(bar(), atTheWin);
    EXPECT_FALSE(health()->DieLock);
    EXPECT_TRUE(screens()->IsLevelComplete);
    EXPECT_FALSE(screens()->IsLevelFail);
}

TEST_F(Lava, BurnsNoMoreOnceTheLevelIsLostForWantOfShellsAndAgainAfterMoreShells) {
    // Out of shells, the tank stays on the pool with its controls gone: it must not die behind the
    // fail screen (a second failure), nor come back from the offer of more shells with an empty bar.
    start();
    driveOnto(pool()->transform().position());
    seconds(1.5f);
    while (stats()->CurrentBullets > 0) stats()->BulletDown1();
    const float atTheLoss = bar();
    ASSERT_LT(atTheLoss, 1.f);
    seconds(12.f);
    EXPECT_FLOAT_EQ(bar(), atTheLoss);
    EXPECT_FALSE(health()->DieLock);
    EXPECT_TRUE(player()->activeSelf());
    ASSERT_TRUE(screens()->IsLevelFail);
    int failures = 0;
    for (const auto& e : world().system<eng::Analytics>()->events())
        failures +=
            e.kind == eng::AnalyticsEvent::Kind::Custom && e.name == "Episode0" && e.params.count("Failed");
    EXPECT_EQ(failures, 1);

    gm()->AddMoreBullets();
    seconds(2.f);
    EXPECT_LT(bar(), atTheLoss);  // still on the pool, in play again
}

}  // namespace
