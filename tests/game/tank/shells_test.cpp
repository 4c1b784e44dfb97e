// Shells in the real level: straight flight and expiry, the ordinary and the special impact with
// their effects, sounds and camera shake, silence once the level has ended, and the lobbed-shell
// impact handlers.
#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/graphics/virtual_camera.h"
#include "engine/physics/physics_system.h"
#include "game/core/audio_manager.h"
#include "game/tank/shells.h"
#include "tests/game/tank/tank_fixture.h"

using eng::vec3;

namespace {

// Fixture whose setup starts a fresh running level. Tests with a table of cases call SetUp again
// for each case, so effects, sounds and camera shake left by one case cannot count in the next.
struct Shells : tank_tests::TankLevel {
    void SetUp() override {
        startLevel({});
        // Kept off so that the special attack plays no part in what these tests count.
        gm()->IsSpecialAttackAvailable = false;
        step(60);  // let the start-up sounds settle
    }
    eng::GameObject* spawn(const std::string& name, vec3 at, eng::quat rotation) {
        const eng::GameObject* t = host_->content().findTemplate(name);
        // A failed expectation does not leave the function, so an unknown template name is
        // reported here and gives null.
        EXPECT_NE(t, nullptr) << name;
        return t ? world().instantiate(*t, at, rotation) : nullptr;
    }
    // A shell flying north into the arena's north wall from five units before it.
    eng::GameObject* atTheWall(const std::string& name) {
        // The wall's position is its centre; half a unit back along z is the face the shell meets.
        // The identity rotation makes the shell fly along +z, straight at it.
        float face = gm()->LevelGO->findChild("WallNorth")->transform().position().z - 0.5f;
        return spawn(name, {0.f, 1.5f, face - 5.f}, eng::kIdentity);
    }
    bool playing(std::size_t sound) { return AudioManager::instance->sourceAt(sound)->isPlaying(); }
    float shake() { return gm()->playerCameraShake->getComponent<eng::VirtualCamera>()->noiseAmplitudeGain; }
    // Steps until the shell is gone (at most `maxFrames`); false if it is still there.
    bool untilGone(eng::GameObject* shell, int maxFrames) {
        // The Ref turns empty once the object is gone, where the raw pointer would dangle. An
        // object already marked destroyed but still reachable counts as gone too.
        eng::Ref<eng::GameObject> r(shell);
        for (int f = 0; f < maxFrames && r && !r->destroyed(); ++f) step(1);
        return !r || r->destroyed();
    }
};

}  // namespace

TEST_F(Shells, AStraightShellThatHitsNothingFliesStraightAndDisappearsAfterItsLifetimeSilently) {
    vec3 start = hull()->transform().position() + vec3(0, 6, 0);
    // Aimed straight up from above the hull, so nothing is in the way. The up hint is +z because
    // the world's up would be parallel to the flight direction.
    eng::GameObject* shell = spawn("ShellT1", start, eng::lookRotation({0, 1, 0}, {0, 0, 1}));
    auto* p = shell->getComponent<TankProjectile>();
    eng::Ref<eng::GameObject> r(shell);
    seconds(1.f);
    EXPECT_NEAR(r->transform().position().y - start.y, p->Speed, 0.05f * p->Speed);
    EXPECT_NEAR(r->transform().position().x, start.x, 1e-3f);
    // Brings the flight to 0.1 s short of Lifetime (1 + Lifetime - 1.1); the next 0.2 s carries it
    // 0.1 s past.
    seconds(p->Lifetime - 1.1f);
    EXPECT_TRUE(r);
    seconds(0.2f);
    EXPECT_FALSE(r);
    EXPECT_EQ(count("HitExplosion(Clone)"), 0);
    // Sounds 1 and 13 are the impact sounds of the player's and the enemy's shells, so expiry must
    // start neither.
    EXPECT_FALSE(playing(1));
    EXPECT_FALSE(playing(13));
}

// A shell flies along its world forward whether it flies on its own or is carried by a moved,
// turned and scaled parent: both cover Speed units a second along the same line.
TEST_F(Shells, AStraightShellFliesAlongItsWorldForwardWithOrWithoutAParent) {
    const vec3 ups[] = {{0, 1, 0}, {0.4f, 1, 0.2f}, {-0.3f, 1, -0.5f}};
    for (const vec3& up : ups) {
        SCOPED_TRACE(up.x);
        const vec3 start = hull()->transform().position() + vec3(0, 6, 0);
        const eng::quat aim = eng::lookRotation(glm::normalize(up), {0, 0, 1});
        eng::GameObject* free = spawn("ShellT1", start, aim);
        eng::GameObject* carrier = world().createObject("Carrier");
        // Turn and scale would both show in the result: a shell moved in its parent's space would
        // head another way and cover twice the distance.
        carrier->transform().setPose(start + vec3(4, 0, 0), eng::eulerToQuat({0.f, 70.f, 20.f}));
        carrier->transform().setLocalScale(vec3(2.f));
        eng::GameObject* carried = spawn("ShellT1", start + vec3(4, 0, 0), aim);
        // The shell has to keep its world pose here, because its flight is measured from the point
        // where it was spawned.
        carried->transform().setParent(&carrier->transform());
        ASSERT_EQ(carried->transform().parent(), &carrier->transform());
        const float speed = free->getComponent<TankProjectile>()->Speed;
        eng::Ref<eng::GameObject> a(free), b(carried);
        seconds(0.5f);
        ASSERT_TRUE(a && b);
        const vec3 flownFree = a->transform().position() - start;
        const vec3 flownCarried = b->transform().position() - (start + vec3(4, 0, 0));
        EXPECT_NEAR(glm::length(flownFree - flownCarried), 0.f, 1e-3f);
        // The dot product is the distance covered along the aim, half of Speed in 0.5 s; the cross
        // product's length below is the sideways drift.
        EXPECT_NEAR(glm::dot(flownFree, glm::normalize(up)), 0.5f * speed, 0.05f * speed);
        EXPECT_NEAR(glm::length(glm::cross(flownFree, glm::normalize(up))), 0.f, 1e-3f * speed);
        world().destroy(free);
        world().destroy(carrier);
        step(1);
    }
}

TEST_F(Shells, AnImpactSpawnsItsExplosionPlaysItsSoundAndOnlySpecialShellsShakeTheCamera) {
    // The shell's template decides the effect, its pitch and the shake, while WhoShell decides the
    // sound: 1 for the player, 13 for an enemy.
    struct Case {
        const char* shell;
        bool whoShell;
        const char* effect;
        float pitch;  // of the effect
        std::size_t sound;
        bool shakes;
    };
    const Case cases[] = {
        {"ShellT1", true, "HitExplosion(Clone)", -90.f, 1, false},
        {"ShellT1", false, "HitExplosion(Clone)", -90.f, 13, false},
        {"SpecialBulletForT2", true, "SpecialExplosion(Clone)", 0.f, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shell + std::string(c.whoShell ? " (player)" : " (enemy)"));
        SetUp();
        eng::GameObject* shell = atTheWall(c.shell);
        shell->getComponent<TankProjectile>()->WhoShell = c.whoShell;
        // Sixty frames are one second for the five units to the wall.
        ASSERT_TRUE(untilGone(shell, 60));
        auto effects = named(c.effect);
        ASSERT_EQ(effects.size(), 1u);
        float face = gm()->LevelGO->findChild("WallNorth")->transform().position().z - 0.5f;
        EXPECT_NEAR(effects[0]->transform().position().z, face, 0.8f);
        EXPECT_LT(
            eng::angleBetween(effects[0]->transform().rotation(), eng::eulerToQuat({c.pitch, 0.f, 0.f})),
            0.01f);
        EXPECT_TRUE(playing(c.sound));
        EXPECT_FALSE(playing(c.sound == 1 ? 13 : 1));
        // The shake starts fading at once, by 2.5 a second or about 0.04 a frame, so the tolerance
        // allows for a few frames since the impact. An ordinary shell must leave the gain at
        // exactly zero.
        if (c.shakes) EXPECT_NEAR(shake(), 5.f, 0.2f);
        else EXPECT_EQ(shake(), 0.f);
        seconds(2.f);
        EXPECT_EQ(count(c.effect), 0) << "effects remove themselves";
    }
}

TEST_F(Shells, TheShakeFadesFromFiveToNothingOverTwoSecondsAndANewShakeRestartsIt) {
    ASSERT_TRUE(untilGone(atTheWall("SpecialBulletForT1"), 60));
    float start = shake();
    EXPECT_NEAR(start, 5.f, 0.2f);
    seconds(1.f);
    EXPECT_NEAR(shake(), start / 2.f, 0.2f);
    // The second hit comes while the first shake is still fading. The gain must return to 5 rather
    // than add up, and one second later read 2.5; a first fade still running alongside would pull
    // it lower.
    ASSERT_TRUE(untilGone(atTheWall("SpecialBulletForT1"), 60));
    EXPECT_NEAR(shake(), 5.f, 0.2f);
    seconds(1.f);
    EXPECT_NEAR(shake(), 2.5f, 0.25f);
    seconds(1.1f);
    EXPECT_EQ(shake(), 0.f);
    // The fade must stop at zero and not run on into negative gain.
    seconds(1.f);
    EXPECT_EQ(shake(), 0.f);
}

TEST_F(Shells, AfterTheLevelHasEndedAnImpactStillExplodesButPlaysNoSound) {
    // Only the state is changed and the level keeps running, so the shell still flies and hits as
    // before.
    gm()->gamestate = GameState::ClaimTime;
    ASSERT_TRUE(untilGone(atTheWall("ShellT1"), 60));
    EXPECT_EQ(count("HitExplosion(Clone)"), 1);
    EXPECT_FALSE(playing(1));
}

TEST_F(Shells, LobbedShellImpactHandlersExplodeOnTheGroundWithTheShellHitSound) {
    for (bool withCanon : {true, false}) {
        SCOPED_TRACE(withCanon ? "parabollicCanon" : "HyperBolicBall never launched");
        SetUp();
        eng::GameObject* o = world().createObject("Lobbed");
        const vec3 start = hull()->transform().position() + vec3(4, 3, 4);
        o->transform().setPosition(start);
        o->addComponent<eng::SphereCollider>()->radius = 0.2f;
        if (withCanon) {
            o->addComponent<eng::Rigidbody>();  // falls onto the ground
            o->addComponent<parabollicCanon>();
        } else {
            // Kinematic, so gravity does not move it: any change of position would come from the
            // ball's own code.
            o->addComponent<eng::Rigidbody>()->isKinematic = true;
            auto* ball = o->addComponent<HyperBolicBall>();
            // Waiting past Lifetime shows that the lifetime does not count down before a launch,
            // as the component is still disabled.
            seconds(ball->Lifetime + 1.f);
            EXPECT_FALSE(ball->enabled());
            EXPECT_FALSE(o->destroyed()) << "an unlaunched ball never removes itself";
            EXPECT_EQ(o->transform().position(), start);
            // Something falls onto it.
            eng::GameObject* rock = world().createObject("Rock");
            rock->transform().setPosition(o->transform().position() + vec3(0, 2, 0));
            rock->addComponent<eng::BoxCollider>();
            rock->addComponent<eng::Rigidbody>();
        }
        // Two seconds are ample: the rock, for one, falls its two units in about 0.64 s.
        ASSERT_TRUE(untilGone(o, 120));
        EXPECT_EQ(count("HitExplosion(Clone)"), 1);
        EXPECT_TRUE(playing(1));
    }
}

TEST(HyperBolicBallFlight, ItFliesOnlyOnceLaunchedTurningItsVelocityBeforeItsPosition) {
    eng::World world;
    eng::GameObject* o = world.createObject("Ball");
    auto* ball = o->addComponent<HyperBolicBall>();
    for (int i = 0; i < 60; ++i) world.step(1.f / 60.f);
    EXPECT_EQ(o->transform().position(), vec3(0.f));
    // A quarter turn about y swings forward from +z to +x, so the whole speed of 10 must appear in
    // x.
    ball->Initialise(10.f, eng::angleAxis(90.f, {0, 1, 0}));
    EXPECT_TRUE(ball->enabled());
    EXPECT_NEAR(ball->velocity.x, 10.f, 1e-4f);
    EXPECT_NEAR(ball->velocity.z, 0.f, 1e-4f);
    // Called directly instead of stepping the world, which gives exactly 25 ticks, or 0.5 s of
    // flight: 5 units along x at speed 10.
    for (int i = 0; i < 25; ++i) ball->fixedUpdate();
    // Twenty-five steps of 0.02 s, gravity added before each move: y = -g dt^2 (1 + 2 + ... + 25).
    EXPECT_NEAR(o->transform().position().x, 5.f, 1e-3f);
    // About -1.275. Moving before adding gravity would sum 0 to 24, giving 300 and about -1.177,
    // far outside the tolerance, so this pins the order of the two steps.
    EXPECT_NEAR(o->transform().position().y, -9.81f * 0.0004f * 325.f, 1e-3f);
}
