/*
 * Plays two short clips through an Animator on a small tank hierarchy and checks what reaches the
 * scene: poses and active flags on the children, and events on the components beside the animator.
 * The fixture builds objects, clips and states once for each test; a test then calls play(), steps
 * the world by kDt and reads the results. Gun and Recoil act as the event receivers and record
 * their calls. Because game time moves just through run(), each expectation follows from the
 * number of steps taken so far.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/graphics/animator.h"
#include "test_util.h"

using eng::AnimationClip;
using eng::Animator;
using eng::GameObject;
using eng::Keyframe;
using eng::vec3;
using gfx_test::near;
using gfx_test::run;

namespace {

// Steps of 1/8 s add up exactly, so event times on the grid are met, not missed by rounding.
constexpr float kDt = 0.125f;

// Event methods are found by the names given in methods(), so a method left out there cannot be
// reached by an event. Finish takes no argument although event() attaches an int to it, which
// shows that a receiver may ignore the argument.
struct Gun : eng::Component {
    ENG_COMPONENT(Gun)
public:
    std::vector<int> shots;
    int finished = 0;
    std::string playOnFire;  // once: the next state to play from inside the event
    void fire(int power) {
        shots.push_back(power);
        // The exchange empties playOnFire before play() runs, so the switch happens once. Left set
        // to "Idle", it would restart Idle at each of that loop's own Fire events.
        if (!playOnFire.empty()) getComponent<Animator>()->play(std::exchange(playOnFire, {}));
    }
    void finish() { ++finished; }
    template <class V>
    static void methods(V& v) {
        v("Fire", &Gun::fire);
        v("Finish", &Gun::finish);
    }
};

// A second component type that answers to "Fire", so a test can tell delivery to all receivers
// from delivery to the first one found.
struct Recoil : eng::Component {
    ENG_COMPONENT(Recoil)
public:
    int kicks = 0;
    void fire(int) { ++kicks; }
    template <class V>
    static void methods(V& v) {
        v("Fire", &Recoil::fire);
    }
};

eng::AnimationEvent event(float time, std::string method, int arg) {
    eng::AnimationEvent e;
    e.time = time;
    e.method = std::move(method);
    e.arg = eng::EventArgKind::Int;
    e.intValue = arg;
    return e;
}

// The active flag holds from its key until the next one. With keys at 0, 0.5 and 0.75 s, the flash
// is off at 0.25 s, on at 0.5 s and off again at 0.75 s.
Keyframe flag(float time, bool on) {
    Keyframe k;
    k.time = time;
    k.active = on;
    return k;
}

// A tank whose "Shoot" clip slides the turret, blinks the muzzle flash and fires two events, and an
// "Idle" loop with one event per pass. A gun on the turret must not hear the tank's events.
struct Shooting : ::testing::Test {
    // The animator's states point at these clips. They are declared before the world so that they
    // are destroyed after it, and a test may still edit them once the states are set.
    AnimationClip shoot, idle;
    eng::World world;
    GameObject* tank = world.createObject("Tank");
    GameObject* turret = world.createObject("Turret");
    GameObject* flash = world.createObject("Flash");
    Animator* animator = nullptr;
    Gun* gun = nullptr;
    Recoil* recoil = nullptr;
    Gun* turretGun = nullptr;

    Shooting() {
        shoot.length = 1;
        shoot.tracks.push_back(
            {"Turret", eng::TrackProperty::LocalPosition, {{0, vec3(0)}, {1, vec3(2, 0, -4)}}});
        shoot.tracks.push_back({"Turret/Flash",
                                eng::TrackProperty::Active,
                                {flag(0, false), flag(0.5f, true), flag(0.75f, false)}});
        shoot.events = {event(1.f, "Finish", 0), event(0.5f, "Fire", 3)};  // out of order on purpose
        idle.length = 0.5f;
        idle.loop = true;
        idle.events = {event(0.25f, "Fire", 1)};

        turret->transform().setParent(&tank->transform());
        flash->transform().setParent(&turret->transform());
        // The animator is added between the two receivers, so events have to reach components that
        // come before it as well as after it.
        gun = tank->addComponent<Gun>();
        animator = tank->addComponent<Animator>();
        recoil = tank->addComponent<Recoil>();
        turretGun = turret->addComponent<Gun>();
        animator->states = {{"Shoot", {&shoot}}, {"Idle", {&idle}}};
    }
};

}  // namespace

TEST_F(Shooting, SamplesTracksOntoTheNamedChildren) {
    animator->play("Shoot");
    run(world, 2, kDt);
    // Two steps make 0.25 s, a quarter of the way from (0, 0, 0) to (2, 0, -4).
    EXPECT_TRUE(near(turret->transform().localPosition(), {0.5f, 0, -1}));
    EXPECT_FALSE(flash->activeSelf());
    run(world, 2, kDt);
    EXPECT_TRUE(near(turret->transform().localPosition(), {1, 0, -2}));
    EXPECT_TRUE(flash->activeSelf());
    run(world, 2, kDt);
    EXPECT_FALSE(flash->activeSelf());
}

TEST_F(Shooting, EventsFireOnceOnEveryComponentOfTheAnimatorsObject) {
    animator->play("Shoot");
    run(world, 3, kDt);
    EXPECT_TRUE(gun->shots.empty());
    run(world, 1, kDt);  // t = 0.5
    EXPECT_EQ(gun->shots, std::vector<int>{3});
    EXPECT_EQ(recoil->kicks, 1);
    // Now at 0.875 s: Fire is behind and must not repeat, while Finish at 1 s is still ahead.
    run(world, 3, kDt);
    EXPECT_EQ(gun->shots, std::vector<int>{3});
    EXPECT_EQ(gun->finished, 0);
    EXPECT_TRUE(animator->isPlaying("Shoot"));
    EXPECT_TRUE(turretGun->shots.empty());
}

TEST_F(Shooting, AOneShotClipEndsOnItsFinalPoseAndFiresItsLastEvent) {
    animator->play("Shoot");
    run(world, 8, kDt);  // t = 1 = length
    EXPECT_EQ(gun->finished, 1);
    EXPECT_FALSE(animator->isPlaying("Shoot"));
    EXPECT_EQ(animator->currentState(), "Shoot");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 1.f);
    // Another second past the end: the clip must neither wrap round, nor fire again, nor let go of
    // the last pose.
    run(world, 8, kDt);
    EXPECT_EQ(gun->finished, 1);
    EXPECT_EQ(gun->shots, std::vector<int>{3});
    EXPECT_TRUE(near(turret->transform().localPosition(), {2, 0, -4}));
}

TEST_F(Shooting, PlayRestartsTheStateFromTheStart) {
    animator->play("Shoot");
    run(world, 6, kDt);
    animator->play("Shoot");
    // The restart shows at once, before any step. One step later the turret is at an eighth of its
    // path, not at seven eighths.
    EXPECT_EQ(animator->normalizedTime(), 0.f);
    run(world, 1, kDt);
    EXPECT_TRUE(near(turret->transform().localPosition(), {0.25f, 0, -0.5f}));
    run(world, 3, kDt);
    EXPECT_EQ(gun->shots, (std::vector<int>{3, 3}));
    run(world, 8, kDt);
    EXPECT_EQ(gun->finished, 1);  // the first pass was cut short before its end
}

TEST_F(Shooting, ALoopingClipFiresItsEventsOncePerPass) {
    animator->play("Idle");
    run(world, 20, kDt);  // 2.5 s: five passes of 0.5 s
    EXPECT_EQ(gun->shots, std::vector<int>(5, 1));
    // For a loop the normalized time keeps counting passes instead of wrapping to 0..1: 2.5 s /
    // 0.5 s = 5.
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 5.f);
    EXPECT_TRUE(animator->isPlaying("Idle"));
    EXPECT_FALSE(animator->isPlaying("Shoot"));
}

TEST_F(Shooting, AnEventMaySwitchTheStateAndTheRestOfTheOldPassIsDropped) {
    shoot.events.push_back(event(0.5f, "Finish", 0));  // due in the same frame, after Fire
    gun->playOnFire = "Idle";
    animator->play("Shoot");
    run(world, 4, kDt);  // Fire at 0.5 switches to Idle
    EXPECT_EQ(animator->currentState(), "Idle");
    // One second is two Idle passes, so two shots of power 1 follow the single 3 from Shoot.
    run(world, 8, kDt);
    EXPECT_EQ(gun->finished, 0);
    EXPECT_EQ(gun->shots, (std::vector<int>{3, 1, 1}));
}

TEST_F(Shooting, AnUnknownStateWarnsAndChangesNothing) {
    animator->play("Shoot");
    run(world, 2, kDt);
    eng::log::Capture log;
    animator->play("Reload");
    EXPECT_EQ(log.count("Animator on 'Tank': no state 'Reload'"), 1);
    EXPECT_EQ(animator->currentState(), "Shoot");
    EXPECT_FLOAT_EQ(animator->time(), 0.25f);
}

TEST_F(Shooting, AnEventWithoutAReceiverWarnsOnce) {
    idle.events.push_back(event(0.1f, "Honk", 0));
    eng::log::Capture log;
    animator->play("Idle");
    // 1.5 s is three passes, so Honk comes due three times but is reported once. Its time of 0.1 s
    // lies between two steps, and it must not hold up the Fire events that follow.
    run(world, 12, kDt);
    EXPECT_EQ(log.count("Animator on 'Tank': event 'Honk' has no receiver"), 1);
    EXPECT_EQ(gun->shots.size(), 3u);
}

TEST_F(Shooting, TheDefaultStatePlaysWheneverTheAnimatorIsSwitchedOn) {
    animator->defaultState = "Idle";
    animator->play("Shoot");
    run(world, 2, kDt);
    // Nothing steps the world after this, so the switch to the default state must happen as the
    // object becomes active, and it replaces the Shoot state that was running.
    tank->setActive(false);
    tank->setActive(true);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_EQ(animator->time(), 0.f);
}
