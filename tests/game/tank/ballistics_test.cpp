// Ballistic launchers: the launch velocity and the arc, the aim line, the opponents' reach, the boss's
// launch points in turn, arming while the game is paused, and the player's lobbing turret.
#include <memory>

#include "engine/physics/physics_system.h"
#include "game/tank/ballistics.h"
#include "tests/game/tank/tank_fixture.h"

using eng::vec3;

namespace {

// A bare world with physics and no game, for the launcher's arithmetic. The world must stay
// declared above the physics pointer, because members are initialised in that order and the
// pointer's initialiser uses the world.
struct Launcher : ::testing::Test {
    eng::World world;
    eng::PhysicsSystem* physics = world.addSystem(std::make_unique<eng::PhysicsSystem>());

    lol123* make(vec3 at) {
        eng::GameObject* o = world.createObject("Mortar");
        o->transform().setPosition(at);
        auto* l = o->addComponent<lol123>();
        // The launcher is its own launch point, so arcs start exactly at the position given here.
        l->shootPoint = o;
        return l;
    }
};

void expectNear(vec3 a, vec3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

TEST_F(Launcher, TheLaunchVelocityLandsOnTheTargetAfterTheFlightTime) {
    struct Case {
        vec3 origin, target;
        float time;
        vec3 velocity;
    };
    // The velocity is the distance over the time, plus half of gravity times the time upwards. In
    // the second case (3, -2, 4) / 0.5 gives (6, -4, 8), and 0.5 * 9.81 * 0.5 = 2.4525 is added to
    // y.
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 1.f, {10, 4.905f, 0}},
        {{2, 1, -3}, {5, -1, 1}, 0.5f, {6, -4.f + 2.4525f, 8}},
        {{0, 0, 0}, {0, 5, 0}, 2.f, {0, 2.5f + 9.81f, 0}},
    };
    for (const Case& c : cases) {
        lol123* l = make(c.origin);
        vec3 vo = l->CalculateVelocty(c.target, c.origin, c.time);
        expectNear(vo, c.velocity, 1e-4f);
        // CalculatePosInTime is given no origin, so the launcher has to stand at the case's origin
        // for the arc to end on the target.
        expectNear(l->CalculatePosInTime(vo, c.time), c.target, 1e-4f);
    }
}

TEST_F(Launcher, TheAimLineHasOnePointMoreThanItsSegmentsAndEndsOnTheTarget) {
    lol123* l = make({1, 2, 3});
    eng::GameObject* line = world.createObject("AimLine");
    // The line must be attached before the first world step, after which its point count is
    // expected to be set.
    l->lineVisual = line->addComponent<eng::LineRenderer>();
    world.step(1.f / 60.f);
    ASSERT_EQ(l->lineVisual->positionCount(), 11);
    vec3 target{9, 0, 3};
    vec3 vo = l->CalculateVelocty(target, {1, 2, 3}, l->flightTime);
    l->Visualize(vo, target);
    expectNear(l->lineVisual->getPosition(0), {1, 2, 3}, 1e-5f);
    // Point 5 of the ten segments lies at half the flight time. A straight line would pass it at
    // height 1, halfway from 2 down to 0, so a height above the start proves the arc.
    expectNear(l->lineVisual->getPosition(5), l->CalculatePosInTime(vo, 0.5f * l->flightTime), 1e-5f);
    expectNear(l->lineVisual->getPosition(10), target, 1e-5f);
    EXPECT_GT(l->lineVisual->getPosition(5).y, 2.f);  // an arc, not a straight line
}

TEST_F(Launcher, AnOrdinaryLauncherReaches25WhateverItsTemplateSaysABossKeepsItsReach) {
    struct Case {
        int boss;
        float templateRange, expected;
    };
    // The ordinary launcher is tried with a template reach above 25 and one below it, which rules
    // out a mere upper or lower limit. Both boss flags keep what they were given.
    for (Case c : {Case{0, 40.f, 25.f}, Case{0, 5.f, 25.f}, Case{1, 40.f, 40.f}, Case{2, 5.f, 5.f}}) {
        lol123* l = make({0, 0, 0});
        l->Boss = c.boss;
        l->ShootRange = c.templateRange;
        // The first step runs the launcher's start, so the flag and the reach have to be set
        // before it.
        world.step(1.f / 60.f);
        EXPECT_FLOAT_EQ(l->ShootRange, c.expected) << "Boss " << c.boss << ", template " << c.templateRange;
    }
}

namespace {

struct LevelLauncher : tank_tests::TankLevel {
    lol123* boss = nullptr;
    // Filled by placeLauncher and never cleared: a second call in one test would leave the first
    // launcher's points at the front, and indices 0 to 2 would still mean those.
    std::vector<eng::GameObject*> points;

    void placeBoss() { placeLauncher(1, 15.f); }
    // A launcher `distance` ahead of the player: a boss's (three launch points in turn, reach 30) or
    // an ordinary one (`bossFlag` 0: its first point only, the reach its start sets).
    void placeLauncher(int bossFlag, float distance) {
        vec3 at = hull()->transform().position() + vec3(0, 0, distance);
        eng::GameObject* o = world().createObject("BossTurret");
        o->transform().setPosition(at);
        for (int i = 0; i < 3; ++i) {
            eng::GameObject* p = world().createObject("Point" + std::to_string(i));
            p->transform().setParent(&o->transform(), false);
            p->transform().setLocalPosition({-2.f + 2.f * static_cast<float>(i), 2.f, 0.f});
            points.push_back(p);
        }
        eng::GameObject* line = world().createObject("Line");
        line->transform().setParent(&o->transform(), false);
        line->setActive(false);
        boss = o->addComponent<lol123>();
        boss->Boss = bossFlag;
        boss->ShootRange = 30.f;
        boss->ShootPeriod = 0.5f;
        boss->shootPoint = points[0];
        for (eng::GameObject* p : points) boss->BossShootPoints.emplace_back(p);
        boss->lineVisual = line->addComponent<eng::LineRenderer>();
        boss->projectile = const_cast<eng::GameObject*>(host_->content().findTemplate("LobShellT4"));
        ASSERT_TRUE(boss->projectile);
    }
    // Which launch point each new shell left from, frame by frame.
    std::vector<int> launches(float secondsToRun) {
        std::vector<int> out;
        eng::Rigidbody* last = nullptr;
        for (int f = 0; f < static_cast<int>(secondsToRun * 60.f); ++f) {
            step(1);
            eng::Rigidbody* now = boss->obj.get();
            if (now && now != last) {
                int nearest = -1;
                for (int i = 0; i < 3; ++i)
                    if (glm::length(now->transform().position() -
                                    points[static_cast<std::size_t>(i)]->transform().position()) < 0.01f)
                        nearest = i;
                out.push_back(nearest);
            }
            last = now;
        }
        return out;
    }
};

}  // namespace

TEST_F(LevelLauncher, ABossFiresFromItsLaunchPointsInTurnEverySecondPeriod) {
    startLevel({});
    seconds(static_cast<float>(ZuvTankGameManager::kOpeningHold));  // no enemy fires before
    placeBoss();
    EXPECT_EQ(launches(4.2f), (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(boss->cursor.get(), hull());
    EXPECT_FALSE(boss->lineVisual->gameObject().activeSelf());  // hidden by the last launch
}

TEST_F(LevelLauncher, AnOrdinaryLauncherFiresFromItsShootPointOnlyWithThePlayerInReach) {
    startLevel({});
    placeLauncher(0, 30.f);  // past its reach of 25
    EXPECT_TRUE(launches(3.f).empty());
    EXPECT_TRUE(boss->ShootProjectile) << "armed, waiting for the player";
    EXPECT_TRUE(boss->lineVisual->gameObject().activeSelf());
    // At 20 the player is inside the reach of 25. The launcher is moved instead of the tank, and
    // its launch points follow as its children.
    boss->transform().setPosition(hull()->transform().position() + vec3(0, 0, 20));
    // Up to one second, twice the firing period, and the loop stops in the frame the shell
    // appears, before it has travelled away from its launch point.
    for (int f = 0; f < 60 && !boss->obj; ++f) step(1);  // armed already: the next tick fires
    ASSERT_TRUE(boss->obj);
    EXPECT_LT(glm::length(boss->obj->transform().position() - points[0]->transform().position()), 0.01f);
    // The tolerance leaves room for a frame of gravity, which changes the speed by about 9.81 / 60
    // = 0.16.
    EXPECT_LT(glm::length(boss->obj->velocity() - boss->vo), 0.2f) << "launched at the arc's velocity";
    EXPECT_FALSE(boss->lineVisual->gameObject().activeSelf());
}

TEST_F(LevelLauncher, WhileThePlayerPausesTheLauncherOnlyArmsAndShowsItsAimLine) {
    startLevel({});
    placeBoss();
    // The pause flag alone is set and the time scale is left as it is, so the launcher's periods
    // go on and it can still arm.
    screens()->PauseBool = true;
    EXPECT_TRUE(launches(3.f).empty());
    EXPECT_TRUE(boss->ShootProjectile);
    EXPECT_TRUE(boss->lineVisual->gameObject().activeSelf());
    screens()->PauseBool = false;
    // 0.6 seconds hold one period of 0.5 but not two, so a single shell is expected. It leaves
    // from point 0: the pause has not used up a turn.
    EXPECT_EQ(launches(0.6f), (std::vector<int>{0}));  // armed already: the next tick fires
}

TEST_F(LevelLauncher, TheLobbingTurretLandsItsShellOnTheTouchedPointAndIgnoresATouchWithinATenth) {
    startLevel({.controlType = 0, .turret = 4});
    gm()->IsSpecialAttackAvailable = false;
    // The target lies off to one side, and the second touch on the other, so a shell that followed
    // the wrong touch would miss by far more than the 0.6 allowed.
    vec3 target = groundAhead(12.f, 4.f);
    tap(pixelOf(target));
    tap(pixelOf(groundAhead(6.f, -4.f)), 2);  // two frames later: still within the touch delay
    seconds(0.2f);
    EXPECT_EQ(count("LobShellT4(Clone)"), 1);
    bool landed = false;
    for (int f = 0; f < 90 && !landed; ++f) {
        step(1);
        // Looked for in every frame of the flight, so an explosion that is gone again before the
        // end still counts.
        for (eng::GameObject* e : named("HitExplosion(Clone)")) {
            vec3 p = e->transform().position();
            // Measured on the ground plane; the height of the explosion does not matter.
            if (glm::length(glm::vec2(p.x - target.x, p.z - target.z)) < 0.6f) landed = true;
        }
    }
    EXPECT_TRUE(landed) << "no explosion where the arena was touched";
    // The first shell is gone and the ignored touch has not brought a late one.
    EXPECT_EQ(count("LobShellT4(Clone)"), 0);
}

TEST_F(LevelLauncher, ADeathWithinTheTouchDelayDoesNotLeaveTheLobbingTurretWaiting) {
    startLevel({.controlType = 0, .turret = 4});
    gm()->IsSpecialAttackAvailable = false;
    tap(pixelOf(groundAhead(12.f, 4.f)));
    // Switching the tank off here interrupts the turret between the touch and the shot.
    hull()->setActive(false);  // the tank dies within the 0.1 s after the touch
    step(30);
    gm()->Revive();
    seconds(1.f);
    // Counted after the revive, so the check looks at the new shell alone, whatever became of the
    // first touch. A turret still waiting for its old delay would ignore this tap and the count
    // would not rise.
    const int before = count("LobShellT4(Clone)");
    tap(pixelOf(groundAhead(10.f, -3.f)));
    seconds(0.2f);
    EXPECT_EQ(count("LobShellT4(Clone)"), before + 1);
}

// A lob is a shot like the gun's: each spends a bullet, the launcher waits the turret's shot
// interval before the next, and once the last bullet is gone nothing more is lobbed.
TEST_F(LevelLauncher, EveryLobSpendsABulletAndWaitsTheShotIntervalAndTheLastBulletEndsThem) {
    startLevel({.controlType = 0, .turret = 4});
    gm()->IsSpecialAttackAvailable = false;
    const float interval = weapon()->ShootInterval;
    ASSERT_GT(interval, 0.3f);
    auto lobs = [&] { return count("LobShellT4(Clone)"); };
    auto tapAhead = [&](float dx) { tap(pixelOf(groundAhead(10.f, dx))); };

    const int start = bullets();
    tapAhead(3.f);
    seconds(0.2f);
    EXPECT_EQ(lobs(), 1);
    EXPECT_EQ(bullets(), start - 2) << "the gun's shell and the lob, a bullet each";

    tapAhead(-3.f);  // within the shot interval: neither the gun nor the lob is ready
    seconds(0.2f);
    EXPECT_EQ(bullets(), start - 2);
    seconds(interval);
    tapAhead(-3.f);
    seconds(0.2f);
    EXPECT_EQ(bullets(), start - 4);

    // One bullet left: the gun's shot takes it, the lob of the same touch is not launched.
    seconds(interval + 3.f);  // every shell has landed
    ASSERT_EQ(lobs(), 0);
    stats()->CurrentBullets = 1;
    tapAhead(3.f);
    seconds(0.3f);
    EXPECT_EQ(bullets(), 0);
    EXPECT_TRUE(gm()->IsOutOfBullets);
    EXPECT_EQ(lobs(), 0);
    seconds(interval);
    tapAhead(-3.f);
    seconds(0.3f);
    EXPECT_EQ(lobs(), 0);
    EXPECT_EQ(bullets(), 0);
}
