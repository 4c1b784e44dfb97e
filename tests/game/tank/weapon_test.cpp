// The weapon in the real level: one bullet per shot whatever the muzzle count, the special shot and
// its recharge, and touch firing with one and two fingers, on the arena, on "UI" or on nothing.
#include <cmath>

#include "engine/core/log.h"
#include "engine/graphics/particle_system.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics_system.h"
#include "game/arena/enemy_tank.h"
#include "game/arena/health.h"
#include "game/tank/shells.h"
#include "tests/game/tank/tank_fixture.h"

using eng::vec2;
using eng::vec3;
using tank_tests::TankLevel;

namespace {

struct Weapon : TankLevel {
    void fireKey() {
        input().pressKey(eng::KeyCode::Space);
        step(1);
        input().releaseKey(eng::KeyCode::Space);
    }
    std::vector<TankProjectile*> shells(const std::string& name) {
        std::vector<TankProjectile*> out;
        for (eng::GameObject* o : named(name)) out.push_back(o->getComponent<TankProjectile>());
        return out;
    }
    // The level's enemy auras, each enemy's own, as the level manager collected them.
    std::vector<eng::ParticleSystem*> auras() {
        std::vector<eng::ParticleSystem*> out;
        for (const auto& aura : gm()->AllTempEnemyParticles)
            if (aura) out.push_back(aura->getComponent<eng::ParticleSystem>());
        return out;
    }
};

}  // namespace

TEST_F(Weapon, AThreeMuzzleTurretSpendsOneBulletPerShotAndEveryShellCarriesTheDamage) {
    startLevel({.turret = 5});
    gm()->IsSpecialAttackAvailable = false;
    ASSERT_TRUE(weapon()->Nozzle2);
    int before = bullets();
    fireKey();
    step(2);
    EXPECT_EQ(bullets(), before) << "0.06 s before the shells leave";
    step(3);
    EXPECT_EQ(bullets(), before - 1);
    auto fired = shells("ShellT5(Clone)");
    ASSERT_EQ(fired.size(), 3u);
    for (TankProjectile* p : fired) EXPECT_FLOAT_EQ(p->damage, weapon()->TankDamage);
    EXPECT_EQ(weapon()->TankAnimator->currentState(), weapon()->ShootAnimeName);
}

TEST_F(Weapon, TheChargedSpecialShotFiresSpecialShellsStopsTheAurasAndRechargesThenANormalShotFollows) {
    startLevel({.turret = 3});
    ASSERT_TRUE(gm()->IsSpecialAttackAvailable);
    const std::vector<eng::ParticleSystem*> glowing = auras();
    ASSERT_EQ(glowing.size(), world().findAllWithTag("Enemy").size()) << "one aura on every enemy";
    for (eng::ParticleSystem* ps : glowing) {
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(ps->isEmitting()) << "the charged shot lights every enemy up";
    }
    int before = bullets();
    fireKey();
    EXPECT_FALSE(gm()->IsSpecialAttackAvailable);  // consumed by the request
    step(5);
    EXPECT_EQ(bullets(), before - 1);
    auto special = shells("SpecialBulletForT3(Clone)");
    ASSERT_EQ(special.size(), 2u);
    for (TankProjectile* p : special) EXPECT_FLOAT_EQ(p->damage, weapon()->SpecialAttackDamage);
    for (eng::ParticleSystem* ps : glowing) EXPECT_FALSE(ps->isEmitting());
    EXPECT_LT(gm()->hUDClass->SpecialAttackFiller->fillAmount(), 0.05f);  // recharge started from empty
    seconds(weapon()->ShootInterval + 0.1f);
    ASSERT_FALSE(weapon()->StopShoot);
    fireKey();
    step(5);
    EXPECT_EQ(bullets(), before - 2);
    EXPECT_EQ(shells("ShellT3(Clone)").size(), 2u);
    EXPECT_GT(gm()->hUDClass->SpecialAttackFiller->fillAmount(), 0.f);
    EXPECT_FALSE(gm()->IsSpecialAttackAvailable);
}

TEST_F(Weapon, TheFireKeyWaitsForTheWeaponButTheAimStickReleaseDoesNot) {
    startLevel({});
    gm()->IsSpecialAttackAvailable = false;
    int before = bullets();
    fireKey();
    step(5);
    fireKey();  // busy: ignored
    step(5);
    EXPECT_EQ(bullets(), before - 1);
    input().setStick(eng::TouchInput::kAimStick, {1.f, 0.f}, true);
    step(2);
    input().setStick(eng::TouchInput::kAimStick, {0.f, 0.f}, false);
    step(6);
    EXPECT_EQ(bullets(), before - 2);
}

TEST_F(Weapon, TheFireKeyFiresNothingWhileTheHudIsAway) {
    // The key stands for the HUD's FIRE button: in the win's wait and behind the complete screen
    // there is no button, and a shot there would spend shells (the last one failing a won level).
    startLevel({});
    gm()->IsSpecialAttackAvailable = false;
    const int before = bullets();
    while (stats()->Alive > 0) stats()->EnemyDown1();
    step(2);
    ASSERT_FALSE(gm()->hUDClass->gameObject().activeSelf());
    fireKey();
    step(30);
    EXPECT_EQ(bullets(), before);
    seconds(2.5f);
    ASSERT_TRUE(screens()->IsLevelComplete);
    fireKey();
    step(30);
    EXPECT_EQ(bullets(), before);
}

// A scheme chosen in the pause screen mid-level is the scheme of the HUD at once: joystick-shoot
// mode brings FIRE back with the aim stick, and the fire key fires exactly while FIRE is shown.
TEST_F(Weapon, FireShowsAndTheFireKeyFiresExactlyWhileJoystickShootModeIsInForce) {
    startLevel({.controlType = 0});
    gm()->IsSpecialAttackAvailable = false;
    eng::GameObject* fire = gm()->hUDClass->Fire.get();
    struct Case {
        const char* scheme;  // the pause screen's button
        bool joystick;
    };
    for (const Case c :
         {Case{"JoystickShoot", true}, Case{"TouchShoot", false}, Case{"JoystickShoot", true}}) {
        SCOPED_TRACE(c.scheme);
        click("HUD(Clone)/Pause");
        step(1);
        click(std::string("PauseScreen(Clone)/Panel/") + c.scheme);
        click("PauseScreen(Clone)/Panel/Resume");
        step(2);
        EXPECT_EQ(fire->activeInHierarchy(), c.joystick);
        EXPECT_EQ(gm()->hUDClass->Turrent->activeInHierarchy(), c.joystick);
        const int before = bullets();
        fireKey();
        step(60);
        EXPECT_EQ(bullets(), before - (c.joystick ? 1 : 0));
    }
}

TEST_F(Weapon, ATouchOnTheArenaPlacesTheCursorSpawnsTheClickEffectAndFires) {
    startLevel({.controlType = 0});
    gm()->IsSpecialAttackAvailable = false;
    vec3 target = groundAhead(10.f, 3.f);
    int before = bullets();
    tap(pixelOf(target));
    eng::GameObject& cursor = *weapon()->cursor;
    EXPECT_TRUE(cursor.activeSelf());
    EXPECT_NEAR(glm::length(cursor.transform().position() - (target + vec3(0, 0.1f, 0))), 0.f, 0.05f);
    EXPECT_EQ(cursor.transform().parent(), weapon()->transform().parent());
    auto clicks = named("ClickParticle(Clone)");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_NEAR(clicks[0]->transform().position().y, 0.3f, 0.05f);
    step(5);
    EXPECT_EQ(bullets(), before - 1);
    EXPECT_FALSE(gm()->ShootNow);
    seconds(1.f);
    EXPECT_EQ(count("ClickParticle(Clone)"), 0) << "the click effect removes itself";
}

TEST_F(Weapon, ATouchOnUiOrOnNothingFiresNothingAndLeavesTheWeaponReady) {
    struct Case {
        const char* what;
        bool uiBlocker;
    };
    for (Case c : {Case{"an object tagged UI", true}, Case{"the empty sky", false}}) {
        SCOPED_TRACE(c.what);
        startLevel({.controlType = 0});
        vec3 target = groundAhead(10.f);
        vec2 pixel = pixelOf(target);
        if (c.uiBlocker) {
            eng::GameObject* board = world().createObject("Sign");
            board->setTag("UI");
            board->setLayer(10);  // a layer the aim ray sees
            board->transform().setPosition(target + vec3(0, 1.f, 0));
            board->addComponent<eng::BoxCollider>()->size = vec3(6.f, 2.f, 6.f);
        } else {
            gm()->LevelGO->findChild("Ground")->setActive(false);  // nothing under the touch at all
        }
        vec3 cursorAt = weapon()->cursor->transform().position();
        world().time().setTimeScale(0.5f);
        int before = bullets();
        input().touchDown(1, pixel);
        step(1);
        EXPECT_FALSE(gm()->ShootNow) << "the request is consumed";
        EXPECT_FALSE(weapon()->StopShoot);
        EXPECT_FLOAT_EQ(world().time().timeScale(), 1.f);
        input().touchUp(1);
        step(30);
        EXPECT_EQ(bullets(), before);
        EXPECT_EQ(count("ClickParticle(Clone)"), 0);
        EXPECT_FALSE(weapon()->cursor->activeSelf());
        EXPECT_EQ(weapon()->cursor->transform().position(), cursorAt);
        // Still ready: the next touch on the arena fires.
        if (c.uiBlocker) world().destroy(world().find("Sign"));
        else gm()->LevelGO->findChild("Ground")->setActive(true);
        step(1);
        tap(pixelOf(groundAhead(10.f)));
        step(5);
        EXPECT_EQ(bullets(), before - 1);
    }
}

TEST_F(Weapon, ATouchWhileBusyStaysPendingAndTheSameFingerFiresOnceReady) {
    startLevel({.controlType = 0});
    gm()->IsSpecialAttackAvailable = false;
    int before = bullets();
    tap(pixelOf(groundAhead(10.f)));
    input().touchDown(2, pixelOf(groundAhead(12.f)));  // held
    step(10);
    EXPECT_TRUE(gm()->ShootNow);
    EXPECT_EQ(bullets(), before - 1);
    seconds(weapon()->ShootInterval);
    EXPECT_EQ(bullets(), before - 2);
    EXPECT_FALSE(gm()->ShootNow);
    input().touchUp(2);
    seconds(2.f);
    EXPECT_EQ(bullets(), before - 2);
}

TEST_F(Weapon, ASecondFingerFiresWithoutAClickEffectAndThreeFingersNeverFire) {
    startLevel({.controlType = 0});
    gm()->IsSpecialAttackAvailable = false;
    eng::GameObject* driveStick = gm()->hUDClass->Base.get();
    ASSERT_NE(driveStick, nullptr);
    vec2 stickPixel = {166.f, 166.f};  // the drive stick's centre on a 1280 x 720 screen
    int before = bullets();

    input().touchDown(1, stickPixel);
    step(1);
    EXPECT_FALSE(gm()->ShootNow) << "the drive stick takes its finger";
    input().touchDown(2, pixelOf(groundAhead(10.f, -2.f)));
    step(1);
    step(5);
    EXPECT_EQ(bullets(), before - 1);
    EXPECT_EQ(count("ClickParticle(Clone)"), 0);
    input().touchUp(2);
    input().touchUp(1);
    seconds(2.f);

    for (int id : {5, 6, 7}) input().touchDown(id, pixelOf(groundAhead(8.f + static_cast<float>(id))));
    step(1);
    EXPECT_EQ(input().touchCount(), 3);
    EXPECT_TRUE(gm()->ShootNow);
    seconds(1.f);
    EXPECT_EQ(bullets(), before - 1);
    EXPECT_FALSE(weapon()->StopShoot);
}

// The fail for want of ammunition waits for the last shell: one that destroys the last enemy wins
// the level, one that misses fails it two seconds after it is gone.
TEST_F(Weapon, TheLastShellDecidesTheLevelWhenItLands) {
    struct Case {
        const char* what;
        bool onTheEnemy;
    };
    for (const Case c : {Case{"the last shell destroys the last enemy", true}, Case{"it misses", false}}) {
        SCOPED_TRACE(c.what);
        startLevel({.controlType = 0});
        gm()->IsSpecialAttackAvailable = false;
        // One enemy left, standing still 16 units ahead, one shell from destroyed.
        std::vector<DecreaseHealth*> enemies = world().findObjectsOfType<DecreaseHealth>();
        ASSERT_GE(enemies.size(), 2u);
        for (std::size_t i = 1; i < enemies.size(); ++i) {
            enemies[i]->CurrentDamage = enemies[i]->currentHealth;
            enemies[i]->DecreaseEnemyHealth();
        }
        step(1);
        eng::GameObject& last = enemies[0]->gameObject();
        last.getComponent<EnemyTankScript>()->setEnabled(false);
        last.getComponent<eng::NavMeshAgent>()->setEnabled(false);
        last.transform().setPosition(groundAhead(16.f) + vec3(0, last.transform().position().y, 0));
        enemies[0]->currentHealth = weapon()->TankDamage;
        stats()->CurrentBullets = 1;
        step(2);

        tap(pixelOf(c.onTheEnemy ? last.transform().position() : groundAhead(6.f, -6.f)));
        step(3);
        ASSERT_EQ(bullets(), 0);
        ASSERT_TRUE(gm()->IsOutOfBullets);
        // The shell is on its way for more than half a second; the level waits for it.
        bool flying = true;
        int frames = 0;
        for (; flying && frames < 300; ++frames) {
            step(1);
            flying = gm()->PlayerShellsInFlight();
        }
        ASSERT_FALSE(flying);
        EXPECT_GT(frames, 20);
        EXPECT_EQ(stats()->Alive, c.onTheEnemy ? 0 : 1);
        seconds(1.9f);
        EXPECT_FALSE(screens()->IsLevelFail);
        EXPECT_FALSE(screens()->IsLevelComplete);
        seconds(0.3f);
        EXPECT_EQ(screens()->IsLevelComplete, c.onTheEnemy);
        EXPECT_EQ(screens()->IsLevelFail, !c.onTheEnemy);
        seconds(3.f);
        EXPECT_EQ(screens()->IsLevelFail, !c.onTheEnemy) << "no second result";
        EXPECT_EQ(count("LevelComplete(Clone)"), c.onTheEnemy ? 1 : 0);
        EXPECT_EQ(count("LevelFailed(Clone)"), c.onTheEnemy ? 0 : 1);
    }
}

TEST_F(Weapon, AfterTheLastBulletTheNextRequestBlocksTheWeaponAndFiresNothing) {
    startLevel({});
    gm()->IsSpecialAttackAvailable = false;
    stats()->CurrentBullets = 1;
    fireKey();
    step(5);
    EXPECT_EQ(bullets(), 0);
    EXPECT_TRUE(gm()->IsOutOfBullets);
    seconds(weapon()->ShootInterval + 0.1f);
    ASSERT_FALSE(weapon()->StopShoot);
    eng::log::Capture log;
    // The HUD went with the last bullet: a request now comes from an aim stick let go as it hid.
    weapon()->DoTheShoot();
    seconds(2.f);
    EXPECT_TRUE(weapon()->StopShoot);
    EXPECT_EQ(bullets(), 0);
    EXPECT_EQ(log.count("Shoot"), 0);
}

TEST_F(Weapon, NoHullAndTurretPairHitsItselfAtAnyHeading) {
    // The hit volume stays square to the world while the turret turns over it: every muzzle must
    // stand outside it at every heading, for the special shot and the plain one.
    for (int hullModel = 1; hullModel <= 5; ++hullModel)
        for (int turretModel = 1; turretModel <= 5; ++turretModel) {
            startLevel({.hull = hullModel, .turret = turretModel});
            for (eng::GameObject* enemy : world().findAllWithTag("Enemy")) enemy->setActive(false);
            auto* health = hull()->getComponent<PlayerHeathController>();
            ASSERT_NE(health, nullptr);
            for (int k = 0; k < 8; ++k) {
                const float a = static_cast<float>(k) * 0.785398f + 0.2f;  // off the axes and diagonals too
                input().setStick(eng::TouchInput::kAimStick, {std::cos(a), std::sin(a)}, true);
                step(3);
                input().setStick(eng::TouchInput::kAimStick, {0.f, 0.f}, false);
                seconds(weapon()->ShootInterval + 0.15f);
            }
            EXPECT_EQ(bullets(), stats()->TotalBullets - 8)
                << "hull " << hullModel << ", turret " << turretModel;
            EXPECT_FLOAT_EQ(health->health(), 1.f) << "hull " << hullModel << ", turret " << turretModel;
        }
}

TEST_F(Weapon, ASpecialShotCutShortByTheTanksDeathGivesItsChargeBack) {
    // Nothing else would ever charge it again: the gauge would stay full and every shot plain.
    startLevel({.turret = 1});
    ASSERT_TRUE(gm()->IsSpecialAttackAvailable);
    fireKey();
    EXPECT_FALSE(gm()->IsSpecialAttackAvailable);
    hull()->setActive(false);  // the tank dies within the shot's wait
    step(10);
    gm()->Revive();
    step(2);
    EXPECT_TRUE(gm()->IsSpecialAttackAvailable);
    seconds(0.5f);
    fireKey();
    step(5);
    EXPECT_EQ(shells("SpecialBulletForT1(Clone)").size(), 1u);
}
