// Enemy tanks: walk points, spotting and chasing, and when the guns fire.
#include "engine/core/random.h"
#include "engine/nav/nav_agent.h"
#include "game/arena/enemy_tank.h"
#include "tests/game/arena/arena_fixture.h"

using arena_test::ArenaFixture;

namespace {

struct Enemies : ArenaFixture {
    int shells() { return count("EnemyShell(Clone)") + count("EnemyShellShort(Clone)"); }
};

TEST_F(Enemies, AWalkPointWithNoGroundBelowIsRejected) {
    startLevel();
    quiet();
    // A tank on the arena's east edge: points drawn east of the wall have no floor under them.
    const float edge = 25.f;
    auto* brain = spawn("EnemyRammer", {edge - 3.f, 0.85f, 0.f})->getComponent<EnemyTankScript>();
    brain->walkPointRange = 10.f;
    int rejected = 0, accepted = 0;
    for (int i = 0; i < 200; ++i) {
        brain->walkPointSet = false;
        brain->SearchWalkPoint();
        if (brain->walkPoint.x > edge) {
            EXPECT_FALSE(brain->walkPointSet) << brain->walkPoint.x;
            ++rejected;
        } else if (brain->walkPoint.x < edge - 0.5f) {
            EXPECT_TRUE(brain->walkPointSet) << brain->walkPoint.x;
            ++accepted;
        }
    }
    EXPECT_GT(rejected, 20);
    EXPECT_GT(accepted, 20);
}

TEST_F(Enemies, ChasesWithItsGunOnWhileThePlayerIsInSightAndPatrolsWhenItLeaves) {
    startLevel();
    quiet();
    pastTheOpening();
    const eng::vec3 me = player()->transform().position();
    eng::GameObject* tank = spawn("EnemyTank", me + eng::vec3(0, 0, 14));
    auto* brain = tank->getComponent<EnemyTankScript>();
    brain->sightRange = 18.f;
    auto* gun = tank->findChild("Turret")->getComponent<EnemyShootController>();
    // Patrol targets nearer than the stopping distance count as reached at once; keep them.
    tank->getComponent<eng::NavMeshAgent>()->stoppingDistance = 0.f;
    step(2);
    EXPECT_TRUE(brain->playerInSightRange);
    EXPECT_TRUE(gun->StartShooting);
    EXPECT_NEAR(glm::distance(brain->navMeshAgent->destination(), me), 0.f, 0.01f);
    // The player slips out of range: the same physics step silences the gun and starts a patrol.
    player()->transform().setPosition(me + eng::vec3(0, 0, 14 + 30));
    tank->transform().setPosition(me + eng::vec3(-10, 0, 14));
    step(1);
    EXPECT_FALSE(brain->playerInSightRange);
    EXPECT_FALSE(gun->StartShooting);
    EXPECT_TRUE(brain->walkPointSet);
    EXPECT_EQ(brain->navMeshAgent->destination(), brain->walkPoint);
}

TEST_F(Enemies, AChaserDrivesUpToThePlayerAndHoldsAtItsStoppingDistance) {
    startLevel();
    quiet();
    pastTheOpening();
    const eng::vec3 me = player()->transform().position();
    eng::GameObject* tank = spawn("EnemyTank", me + eng::vec3(8, 0, 16));
    tank->getComponent<EnemyTankScript>()->sightRange = 30.f;
    const float stop = tank->getComponent<eng::NavMeshAgent>()->stoppingDistance;
    seconds(8.f);
    const float d = glm::distance(tank->transform().position(), me);
    EXPECT_LT(d, stop + 1.f);
    EXPECT_GT(d, stop - 1.5f);
    seconds(4.f);  // and stays there: the player is not pushed about
    EXPECT_LT(glm::distance(player()->transform().position(), me), 0.2f);
}

TEST_F(Enemies, GunsHoldFireWhilePausedLostOrOutOfAmmunitionButTheTripleShooterDoesNot) {
    struct Case {
        const char* what;
        bool paused, lost, empty;
        int gunVolleys;  // in 3.1 s: one at once, one after 3 s
    };
    for (Case c : {Case{"playing", false, false, false, 2}, Case{"paused", true, false, false, 0},
                   Case{"lost", false, true, false, 0}, Case{"out of ammunition", false, false, true, 0}}) {
        for (bool triple : {false, true}) {
            startLevel();
            quiet();
            pastTheOpening();
            screens()->PauseBool = c.paused;
            screens()->IsLevelFail = c.lost;
            gm()->IsOutOfBullets = c.empty;
            eng::GameObject* gun = nullptr;
            if (triple) {
                gun = spawn("TripleTurret", {-15.f, 0.f, 15.f});
            } else {
                gun = spawn("EnemyTank", field());
                gun->getComponent<EnemyTankScript>()->setEnabled(false);  // the gun alone
                gun->findChild("Turret")->getComponent<EnemyShootController>()->StartShooting = true;
            }
            int fired = 0;
            for (int f = 0; f < 186; ++f) {
                const int before = shells();
                step(1);
                fired += shells() > before;
            }
            EXPECT_EQ(fired, triple ? 2 : c.gunVolleys) << c.what << (triple ? " triple" : " gun");
            (void)gun;
        }
    }
}

TEST_F(Enemies, AVolleyHasOneShellPerNozzle) {
    for (auto [kind, shellsPerVolley] : {std::pair{"EnemyTank", 1}, std::pair{"EnemyTwinTank", 2}}) {
        startLevel();
        quiet();
        pastTheOpening();
        eng::GameObject* tank = spawn(kind, field());
        tank->getComponent<EnemyTankScript>()->setEnabled(false);
        tank->findChild("Turret")->getComponent<EnemyShootController>()->StartShooting = true;
        step(2);
        EXPECT_EQ(shells(), shellsPerVolley) << kind;
    }
}

TEST_F(Enemies, TheBossGunNeverHitsItsOwnArmourWhereverThePlayerStands) {
    // The gun tilts down at a tank close by; its shells must leave past the armour, and reach the
    // player. The boss's lobbing launcher is switched off: only the gun fires.
    struct Case {
        float distance, degrees;
    };
    const Case cases[] = {{3.6f, 0.f}, {4.2f, 45.f}, {8.f, 100.f}, {15.f, 300.f}};
    for (const Case& c : cases) {
        startLevel();
        quiet();
        pastTheOpening();
        const eng::vec3 at = field(-10.f, 10.f);
        eng::GameObject* boss = spawn("BossTurret", {at.x, 0.f, at.z});
        boss->findChild("Launcher")->setActive(false);
        auto* armour = boss->getComponent<DecreaseHealth>();
        const float a = glm::radians(c.degrees);
        player()->transform().setPosition(at + c.distance * eng::vec3(std::sin(a), 0.f, std::cos(a)));
        step(1);
        const float full = armour->currentHealth;
        const float barBefore = bar();
        seconds(7.f);  // at least two volleys of three
        EXPECT_FLOAT_EQ(armour->currentHealth, full) << c.distance << " at " << c.degrees << " degrees";
        EXPECT_LT(bar(), barBefore) << c.distance << " at " << c.degrees << " degrees";
    }
}

}  // namespace
