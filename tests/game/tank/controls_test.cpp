// Driving and aiming in the real level: the hull turns before it moves, speed follows the stick's
// deflection, the aim stick snaps the turret in joystick-shoot mode only, and letting go of the aim
// stick fires once per hold; a switch of mode mid-level leaves the turret to the new control alone.
#include <cmath>
#include <memory>

#include "engine/core/math.h"
#include "engine/physics/physics_system.h"
#include "tests/game/tank/tank_fixture.h"

using eng::vec2;
using eng::vec3;
using tank_tests::TankLevel;

namespace {

// Unsigned angle in degrees between the body's world rotation and a compass heading about the
// vertical axis. It tells how far the turn still has to go, not which way.
float remainingAngle(const eng::GameObject& base, float heading) {
    return eng::angleBetween(base.transform().rotation(), eng::angleAxis(heading, {0, 1, 0}));
}

}  // namespace

TEST_F(TankLevel, PushedStraightBackTheHullTurnsFirstAndMovesOnceWithin30Degrees) {
    startLevel({});
    eng::GameObject& base = *controls()->Base;
    // The half turn is a precondition: the expected angles below hold only if the body starts out
    // facing heading 0, exactly opposite to the stick.
    ASSERT_NEAR(remainingAngle(base, 180.f), 180.f, 1e-3f);
    vec3 start = hull()->transform().position();
    input().setStick(eng::TouchInput::kMoveStick, {0.f, -1.f}, true);
    // The turn halves what is left each frame: 180 to 90, 45, then 22.5. Only the last is under 30
    // degrees, so the third frame is the first that may drive.
    const float expected[] = {90.f, 45.f, 22.5f};
    for (int frame = 0; frame < 3; ++frame) {
        step(1);
        EXPECT_NEAR(remainingAngle(base, 180.f), expected[frame], 0.01f) << "frame " << frame + 1;
        // Measured from the start, not from the previous frame, so the third frame's value is the
        // travel of one full-speed frame, moveSpeed / 60, with nothing left over from the two
        // turning frames.
        float moved = glm::length(hull()->transform().position() - start);
        if (frame < 2) EXPECT_LT(moved, 1e-5f) << "moved while still turning, frame " << frame + 1;
        else EXPECT_NEAR(moved, controls()->moveSpeed / 60.f, 1e-3f);
    }
    // The root never turns: only the body does.
    EXPECT_LT(eng::angleBetween(hull()->transform().rotation(), eng::kIdentity), 1e-3f);
}

TEST_F(TankLevel, SpeedFollowsTheDeflectionAndTheTracksScrollOnlyWhileDriving) {
    struct Case {
        float deflection;
    };
    for (Case c : {Case{1.f}, Case{0.5f}, Case{0.25f}}) {
        SCOPED_TRACE(c.deflection);
        startLevel({.hull = 3});
        float speed = controls()->moveSpeed;
        vec3 start = hull()->transform().position();
        input().setStick(eng::TouchInput::kMoveStick, {0.f, c.deflection}, true);
        step(60);
        // Sixty frames make one second, so a quarter deflection should cover a quarter of
        // moveSpeed. The tolerance is 2% of full speed in every case, not of the reduced speed.
        EXPECT_NEAR(hull()->transform().position().z - start.z, speed * c.deflection, 0.02f * speed);
        EXPECT_NEAR(hull()->transform().position().x, start.x, 1e-4f);
        eng::MeshRenderer& tracks = *controls()->Wheelrender;
        float scrolled = tracks.textureOffset("_MainTex").x;
        // The scroll offset equals the world clock times wheelspeed, whatever the deflection. It
        // is not built up from the distance driven, so time spent before the drive counts too.
        EXPECT_NEAR(scrolled, static_cast<float>(world().time().time()) * controls()->wheelspeed, 1e-3f);
        input().setStick(eng::TouchInput::kMoveStick, {0.f, 0.f}, false);
        // The first half second lets the tank come to rest. The second must then change nothing at
        // all, which is why position and velocity are compared exactly.
        step(30);
        vec3 stopped = hull()->transform().position();
        step(30);
        EXPECT_EQ(hull()->transform().position(), stopped);
        EXPECT_FLOAT_EQ(tracks.textureOffset("_MainTex").x, scrolled);
        EXPECT_EQ(hull()->getComponent<eng::Rigidbody>()->velocity(), vec3(0.f));
    }
}

TEST_F(TankLevel, TheAimStickTurnsTheTurretOnlyInJoystickShootModeAndTheCursorOnlyInTouchShootMode) {
    struct Case {
        int controlType, selectedTank;
        bool joystickMode;
    };
    for (Case c : {Case{1, 0, true}, Case{0, 0, false}, Case{1, 3, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "CONTROLTYPE " << c.controlType << " SELECTED_TANK " << c.selectedTank);
        startLevel({.controlType = c.controlType, .selectedTank = c.selectedTank});
        eng::Transform& mount = controls()->Turret->transform();
        eng::Transform& turret = weapon()->transform();
        input().setStick(eng::TouchInput::kAimStick, {1.f, 0.f}, true);
        step(1);
        EXPECT_NEAR(mount.localEulerAngles().y, c.joystickMode ? 90.f : 0.f, 0.01f);
        input().setStick(eng::TouchInput::kAimStick, {0.f, 0.f}, false);
        step(1);
        EXPECT_NEAR(mount.localEulerAngles().y, c.joystickMode ? 90.f : 0.f, 0.01f);  // centred: keeps it

        // The aim cursor off to the tank's left: only touch-shoot mode turns the turret toward it.
        eng::GameObject& cursor = *weapon()->cursor;
        cursor.transform().setPosition(turret.position() + vec3(-10.f, 0.f, 0.f));
        float before = eng::angleBetween(turret.rotation(), eng::angleAxis(-90.f, {0, 1, 0}));
        step(30);
        float after = eng::angleBetween(turret.rotation(), eng::angleAxis(-90.f, {0, 1, 0}));
        if (c.joystickMode) EXPECT_NEAR(after, before, 1e-3f);
        else EXPECT_LT(after, 0.5f);
    }
}

TEST_F(TankLevel, SwitchingToJoystickShootModeMidLevelLeavesTheAimToTheStickAlone) {
    // The turret turned toward a touch on its own must not stay turned on top of the stick's heading.
    startLevel({.controlType = 0});
    eng::Transform& mount = controls()->Turret->transform();
    eng::Transform& turret = weapon()->transform();
    // Two transforms add up to the aim: the stick turns the mount, the cursor turns the turret's
    // own local rotation. The rest pose is taken before the cursor moves, to compare with after
    // the switch.
    const eng::quat rest = turret.localRotation();
    weapon()->cursor->transform().setPosition(turret.position() + vec3(10.f, 0.f, 0.f));
    step(30);
    // Guards the final check: had the turret not first turned well away from rest, finding it at
    // rest after the switch would prove nothing.
    ASSERT_GT(eng::angleBetween(turret.localRotation(), rest), 45.f);

    store().setInt(keys::ControlType, 1);  // the pause menu's switch: stored and in force at once
    screens()->ControlType = 1;
    // Stick forward is heading 0, so the mount ends at 0 and any turn left in the turret itself
    // would show up as a wrong aim.
    input().setStick(eng::TouchInput::kAimStick, {0.f, 1.f}, true);
    step(1);
    input().setStick(eng::TouchInput::kAimStick, {0.f, 0.f}, false);
    step(1);
    EXPECT_NEAR(mount.localEulerAngles().y, 0.f, 0.01f);
    EXPECT_LT(eng::angleBetween(turret.localRotation(), rest), 0.01f);
}

TEST_F(TankLevel, LettingGoOfTheAimStickFiresOncePerHoldHoweverLongTheHold) {
    for (int holdFrames : {1, 45, 600}) {
        SCOPED_TRACE(holdFrames);
        startLevel({});
        // With the special attack off, the release fires the ordinary shell, whose clone is
        // counted by name below.
        gm()->IsSpecialAttackAvailable = false;
        int before = bullets();
        input().setStick(eng::TouchInput::kAimStick, {0.f, 1.f}, true);
        step(holdFrames);
        EXPECT_TRUE(controls()->JoyStickWasUsing);
        EXPECT_EQ(bullets(), before) << "a held stick does not fire";
        input().setStick(eng::TouchInput::kAimStick, {0.f, 0.f}, false);
        step(10);
        EXPECT_EQ(count("ShellT1(Clone)"), 1);
        // Brings the wait to 120 frames after the release. Exactly one bullet fewer by then means
        // that the release did not go on firing, even after a ten-second hold of 600 frames.
        step(110);
        EXPECT_EQ(bullets(), before - 1);
        EXPECT_FALSE(controls()->JoyStickWasUsing);
        EXPECT_FALSE(controls()->IsParticelOn);
    }
}

TEST_F(TankLevel, AHoldWhoseKnobNeverLeavesScaleOneFiresNothing) {
    // Touch-shoot mode hides the aim stick, so its knob stays at rest whatever the axes say; the
    // drive stick has no say in firing at all.
    startLevel({.controlType = 0});
    int before = bullets();
    for (const char* stick : {"aim", "move"}) {
        input().setStick(stick, {1.f, 0.f}, true);
        step(30);
        input().setStick(stick, {0.f, 0.f}, false);
        // A shot from a release shows within 10 frames in the hold test above, so 60 frames leave
        // ample time for an unwanted one to appear.
        step(60);
    }
    EXPECT_EQ(gm()->hUDClass->ShootJoyStickNob->transform().localScale().x, 1.f);
    EXPECT_FALSE(controls()->JoyStickWasUsing);
    EXPECT_EQ(bullets(), before);
    EXPECT_FALSE(weapon()->StopShoot);
}

TEST_F(TankLevel, AtTimeScaleZeroTheTankStandsStillAndNoShotStartsTimeAgain) {
    // Time stops only under the pause screen and the challenge dialog: a held aim stick released
    // there, or the fire key, must not start the game behind them.
    startLevel({});
    gm()->IsSpecialAttackAvailable = false;
    vec3 start = hull()->transform().position();
    eng::quat body = controls()->Base->transform().rotation();
    input().setStick(eng::TouchInput::kAimStick, {1.f, 0.f}, true);
    // The hold must be taken in while time still runs; otherwise the release under the pause would
    // have no hold to end and the test would pass without testing anything.
    step(2);
    world().time().setTimeScale(0.f);
    input().setStick(eng::TouchInput::kMoveStick, {1.f, 0.f}, true);
    step(30);
    EXPECT_EQ(hull()->transform().position(), start);
    EXPECT_LT(eng::angleBetween(controls()->Base->transform().rotation(), body), 1e-4f);
    int before = bullets();
    input().setStick(eng::TouchInput::kAimStick, {0.f, 0.f}, false);
    step(1);
    input().pressKey(eng::KeyCode::Space);
    step(1);
    input().releaseKey(eng::KeyCode::Space);
    step(10);
    EXPECT_FLOAT_EQ(world().time().timeScale(), 0.f);
    EXPECT_FALSE(weapon()->StopShoot);
    EXPECT_EQ(bullets(), before);
    world().time().setTimeScale(1.f);  // resumed: the fire key fires again
    input().pressKey(eng::KeyCode::Space);
    step(1);
    input().releaseKey(eng::KeyCode::Space);
    step(10);
    // Exactly one bullet is gone after resuming, so neither the stick released during the pause
    // nor the key pressed then was kept and fired late.
    EXPECT_EQ(bullets(), before - 1);
}

TEST(TankControllerDrive, FacesTheStickAtOnceAndMovesFiveUnitsASecondWhateverTheDeflection) {
    for (vec2 stick : {vec2{1.f, 0.f}, vec2{0.f, -0.3f}}) {
        SCOPED_TRACE(testing::Message() << stick.x << ", " << stick.y);
        eng::World world;
        auto* input = world.addSystem(std::make_unique<eng::TouchInput>());
        eng::GameObject* tank = world.createObject("Tank");
        tank->addComponent<TankController>();
        world.step(1.f / 60.f);
        EXPECT_EQ(tank->transform().position(), vec3(0.f)) << "a centred stick does nothing";
        input->setStick(eng::TouchInput::kMoveStick, stick, true);
        for (int i = 0; i < 60; ++i) world.step(1.f / 60.f);
        vec3 dir = glm::normalize(vec3(stick.x, 0.f, stick.y));
        EXPECT_NEAR(glm::length(tank->transform().position() - dir * 5.f), 0.f, 0.01f);
        EXPECT_LT(eng::angleBetween(tank->transform().rotation(),
                                    eng::angleAxis(stickHeading(stick.x, stick.y), {0, 1, 0})),
                  1e-3f);
    }
}

TEST(StickHeading, PointsAlongTheWorldAxesAndLiesInTheHalfOpenCircle) {
    struct Case {
        vec2 stick;
        float heading;
    };
    // Heading 0 is +z and 90 is +x. Straight back must give 180 and not -180, back-left gives -135
    // and not 225, and the stick's length has no influence.
    for (Case c : {Case{{0, 1}, 0.f}, Case{{1, 0}, 90.f}, Case{{0, -1}, 180.f}, Case{{-1, 0}, -90.f},
                   Case{{1, 1}, 45.f}, Case{{-0.5f, -0.5f}, -135.f}})
        EXPECT_NEAR(stickHeading(c.stick.x, c.stick.y), c.heading, 1e-4f) << c.stick.x << ", " << c.stick.y;
}

// I and J held aim the stick along the diagonal. Let go together, the keys still come up one after
// the other, and for a frame or so the stick points along one axis: the shot leaves along the
// diagonal all the same. A direction held on purpose, or a finger's smooth turn, is fired as held.
TEST_F(TankLevel, ReleasingTwoAimKeysTogetherFiresAlongTheDiagonalTheyHeld) {
    const vec2 upLeft = glm::normalize(vec2(-1.f, 1.f));  // as the desktop's keys write I + J
    const vec2 left(-1.f, 0.f);                           // J alone
    struct Case {
        const char* what;
        std::vector<std::pair<vec2, int>> holds;  // stick values and how many frames each
        float heading;                            // of the shot
    };
    std::vector<std::pair<vec2, int>> sweep;  // a finger turning the stick by 2 degrees a frame
    for (int i = 0; i <= 30; ++i) {
        const float a = glm::radians(2.f * static_cast<float>(i));
        sweep.push_back({vec2(std::sin(a), std::cos(a)), 1});
    }
    const Case cases[] = {
        {"let go together, one frame apart", {{upLeft, 40}, {left, 1}}, -45.f},
        {"let go together, five frames apart", {{upLeft, 40}, {left, 5}}, -45.f},
        {"let go in the same frame", {{upLeft, 40}}, -45.f},
        {"I let go, J held on purpose", {{upLeft, 40}, {left, 20}}, -90.f},
        {"a finger turning the stick", sweep, 60.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startLevel({});
        gm()->IsSpecialAttackAvailable = false;
        for (const auto& [value, frames] : c.holds) {
            input().setStick(eng::TouchInput::kAimStick, value, true);
            step(frames);
        }
        input().setStick(eng::TouchInput::kAimStick, {0.f, 0.f}, false);
        step(10);
        const std::vector<eng::GameObject*> shells = named("ShellT1(Clone)");
        ASSERT_EQ(shells.size(), 1u);
        const vec3 ahead = shells[0]->transform().forward();
        EXPECT_NEAR(stickHeading(ahead.x, ahead.z), c.heading, 1.f);
    }
}
