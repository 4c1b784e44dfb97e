/*
 * Checks how a CameraBrain picks one virtual camera per frame and moves the main camera to suit
 * it. The fixture adds the brain as a world system and tags one real camera as the main one; tests
 * create virtual cameras with vcam(), step the world and read the result through eye(). Choice by
 * priority, following, aiming, damping and noise are each covered. Every test runs twice, with and
 * without the graphics registry, and must give the same result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/virtual_camera.h"
#include "test_util.h"

using eng::CameraBrain;
using eng::GameObject;
using eng::quat;
using eng::vec3;
using eng::VirtualCamera;
using gfx_test::near;
using gfx_test::run;

namespace {

constexpr float kDt = 1.f / 60.f;

// Run with and without the registry: the brain finds virtual cameras either way.
struct Brain : ::testing::TestWithParam<bool> {
    eng::World world;
    CameraBrain* brain = world.addSystem(std::make_unique<CameraBrain>());
    eng::Camera* camera = nullptr;
    GameObject* tank = world.createObject("Tank");
    Brain() {
        // Installed before any camera exists, so in this variant the cameras are enabled with the
        // registry already in place.
        if (GetParam()) eng::GraphicsRegistry::install(world);
        GameObject* o = world.createObject("Main Camera");
        o->setTag("MainCamera");
        camera = o->addComponent<eng::Camera>();
        tank->transform().setPosition({10, 0, 5});
    }
    // The priority also serves as the second Euler angle, so cameras of different priority differ
    // in rotation as well as in place. Two with equal priority share a rotation and are told apart
    // by position.
    VirtualCamera* vcam(const char* name, int priority, vec3 at = vec3(0)) {
        GameObject* o = world.createObject(name);
        o->transform().setPose(at, eng::eulerToQuat({30, static_cast<float>(priority), 0}));
        auto* v = o->addComponent<VirtualCamera>();
        v->priority = priority;
        return v;
    }
    eng::Transform& eye() { return camera->transform(); }
};

}  // namespace

TEST_P(Brain, TheHighestPriorityWinsAndTiesGoToTheOneEnabledLast) {
    VirtualCamera* low = vcam("low", 10, {1, 0, 0});
    VirtualCamera* high = vcam("high", 20, {2, 0, 0});
    VirtualCamera* later = vcam("later", 20, {3, 0, 0});
    // It has the top priority but sits on an inactive object, so it would win every step if
    // activity were ignored.
    VirtualCamera* hidden = vcam("hidden", 99, {4, 0, 0});
    hidden->gameObject().setActive(false);
    // The toggles add up from row to row. All on: later wins the tie at 20. Later off: high. Later
    // on again: it is the last enabled, so it wins. High off: still later. Later off too: low is
    // what remains.
    struct Step {
        VirtualCamera* toggle;  // switched over before the frame
        VirtualCamera* live;
    } steps[] = {{nullptr, later}, {later, high}, {later, later}, {high, later}, {later, low}};
    for (const Step& s : steps) {
        if (s.toggle) s.toggle->setEnabled(!s.toggle->enabled());
        world.step(kDt);
        SCOPED_TRACE(s.live->gameObject().name());
        EXPECT_EQ(brain->liveCamera(), s.live);
        // Without targets the camera takes the virtual camera's own pose.
        EXPECT_EQ(eye().position(), s.live->transform().position());
        EXPECT_LT(eng::angleBetween(eye().rotation(), s.live->transform().rotation()), 1e-2f);
    }
}

TEST_P(Brain, TheCameraFollowsWithTheOffsetLooksAtItsTargetAndTakesTheFieldOfView) {
    GameObject* turret = world.createObject("Turret");
    turret->transform().setParent(&tank->transform(), false);
    turret->transform().setLocalPosition({0, 1, 0});
    VirtualCamera* v = vcam("follow", 10);
    v->follow = tank;
    v->lookAt = turret;
    v->followOffset = {0, 10, -8};
    v->fieldOfView = 40;
    world.step(kDt);
    // The tank's (10, 0, 5) plus the offset (0, 10, -8). The turret, one unit above the tank, is
    // at (10, 1, 5), and that is the point aimed at.
    EXPECT_EQ(eye().position(), vec3(10, 10, -3));
    EXPECT_TRUE(near(eye().forward(), glm::normalize(vec3(10, 1, 5) - vec3(10, 10, -3))));
    EXPECT_EQ(camera->fieldOfView, 40.f);

    tank->transform().setPosition({-4, 0, 0});
    world.step(kDt);
    // Damping was not set, so the camera covers the whole move within one frame.
    EXPECT_EQ(eye().position(), vec3(-4, 10, -8));
    // Without a look-at target it aims at the followed object.
    v->lookAt = nullptr;
    world.step(kDt);
    EXPECT_TRUE(near(eye().forward(), glm::normalize(vec3(-4, 0, 0) - vec3(-4, 10, -8))));
    // The look-at offset aims past the target in world space, whichever way the target faces, and
    // leaves the camera's place alone.
    v->lookAtOffset = {0, 0, 6};
    // If the offsets turned with the tank, this quarter turn would shift both the camera's place
    // and the point it aims at.
    tank->transform().setRotation(eng::eulerToQuat({0, 90, 0}));
    world.step(kDt);
    EXPECT_EQ(eye().position(), vec3(-4, 10, -8));
    EXPECT_TRUE(near(eye().forward(), glm::normalize(vec3(-4, 0, 6) - vec3(-4, 10, -8))));
}

TEST_P(Brain, DampingClosesTheGapOverGameTime) {
    VirtualCamera* v = vcam("follow", 10);
    v->follow = tank;
    v->damping = 1;
    world.step(kDt);  // a camera going live snaps
    EXPECT_EQ(eye().position(), vec3(10, 0, 5));

    tank->transform().setPosition({20, 0, 5});
    world.step(0.1f);
    const float x = eye().position().x;
    // 4.6051702 is ln 100, so the share of the gap left after t damping times is 100^-t. After 0.1
    // s that is about 0.631, which puts the camera near x = 13.69.
    EXPECT_NEAR(x, 10.f + 10.f * (1.f - std::exp(-4.6051702f * 0.1f)), 1e-3f);
    world.time().setTimeScale(0);
    // Damping runs on scaled time, so x must stay exactly equal, not just close, while the scale
    // is 0.
    run(world, 10, kDt);
    EXPECT_EQ(eye().position().x, x);
    world.time().setTimeScale(1);
    run(world, 60, kDt);  // one damping time: 1% of the gap is left
    // The gap of about 6.31 shrinks to about 0.063, inside the tolerance of 0.1.
    EXPECT_NEAR(eye().position().x, 20.f, 0.1f);
}

TEST_P(Brain, NoiseGainZeroIsExactlyStillAndFiveShakesTheCameraSmoothly) {
    VirtualCamera* v = vcam("follow", 10);
    v->follow = tank;
    v->lookAt = tank;
    v->followOffset = {0, 12, -10};
    world.step(kDt);
    const vec3 restPosition = eye().position();
    const quat restRotation = eye().rotation();
    for (int i = 0; i < 120; ++i) {
        world.step(kDt);
        // Exact comparison on purpose: at rest, neither leftover noise nor rounding drift may
        // creep in over two seconds.
        ASSERT_EQ(eye().position(), restPosition) << "frame " << i;
        ASSERT_EQ(eye().rotation(), restRotation) << "frame " << i;
    }

    v->noiseAmplitudeGain = 5;
    float furthest = 0, turned = 0, biggestStep = 0;
    world.step(kDt);
    vec3 last = eye().position();  // the shake starts where the noise stands: steps count from here
    for (int i = 0; i < 120; ++i) {
        world.step(kDt);
        furthest = std::max(furthest, glm::length(eye().position() - restPosition));
        turned = std::max(turned, eng::angleBetween(eye().rotation(), restRotation));
        biggestStep = std::max(biggestStep, glm::length(eye().position() - last));
        last = eye().position();
    }
    // The length of the amplitude vector times the gain, reached if all three axes peak together;
    // the offset can therefore not exceed it.
    const float reach = 5 * glm::length(v->noisePositionAmplitude);
    // The lower bound shows that the camera really moves, the upper one that the gain scales the
    // amplitude. The limit on a single step rejects noise that is drawn afresh each frame.
    EXPECT_GT(furthest, 0.2f * reach);
    EXPECT_LE(furthest, reach + 1e-4f);
    EXPECT_GT(turned, 0.5f);
    EXPECT_LT(biggestStep, 0.25f * reach);  // smooth, not jitter
}

TEST_P(Brain, WithoutAVirtualCameraTheMainCameraIsLeftAlone) {
    eye().setPose({1, 2, 3}, eng::eulerToQuat({10, 20, 30}));
    const quat rotation = eye().rotation();
    run(world, 3, kDt);
    EXPECT_EQ(eye().position(), vec3(1, 2, 3));
    EXPECT_EQ(eye().rotation(), rotation);
    EXPECT_EQ(brain->liveCamera(), nullptr);

    VirtualCamera* v = vcam("only", 10, {7, 7, 7});
    world.step(kDt);
    EXPECT_EQ(eye().position(), vec3(7, 7, 7));
    v->gameObject().setActive(false);
    // With its virtual camera hidden, the brain must let go: a position set by hand has to survive
    // the following frames.
    eye().setPosition({1, 2, 3});
    run(world, 3, kDt);
    EXPECT_EQ(eye().position(), vec3(1, 2, 3));
}

// Bool() supplies false and then true, giving the test names the suffixes Scene and Registry.
INSTANTIATE_TEST_SUITE_P(SceneOrRegistry, Brain, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "Registry" : "Scene";
                         });
