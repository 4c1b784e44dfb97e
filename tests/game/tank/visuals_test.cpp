// Cameras and tank visuals on a bare world: the showcase glide halves its distance every frame, the
// track texture comes back every 1 / speed seconds, and everything but the glide stands still at time
// scale 0.
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "game/tank/tank_visuals.h"

using eng::vec3;
using eng::vec4;

namespace {

// Steps a bare world by hand and checks how the camera, track and tank components move objects
// from frame to frame. Tests place objects with at(), attach the component under test, and advance
// it through frames(), which also sets the length of a frame. Key presses go to the input system
// that the world owns, and a pressed key stays down because no test here releases it.
struct Visuals : ::testing::Test {
    eng::World world;
    // A borrowed pointer: the world owns the system. It must stay declared after world, since
    // members are initialised in declaration order.
    eng::TouchInput* input = world.addSystem(std::make_unique<eng::TouchInput>());
    // The rate sets the length of a step, not the number of steps, so the same n at 20 and 144 fps
    // covers very different times.
    void frames(int n, float fps = 60.f) {
        for (int i = 0; i < n; ++i) world.step(1.f / fps);
    }
    eng::GameObject* at(const char* name, vec3 p) {
        eng::GameObject* o = world.createObject(name);
        o->transform().setPosition(p);
        return o;
    }
};

}  // namespace

TEST_F(Visuals, TheShowcaseGlideLeavesLessThanAThousandthAfterTenFramesAtAnyFrameRateAndReplays) {
    for (float fps : {20.f, 60.f, 144.f}) {
        SCOPED_TRACE(fps);
        eng::GameObject* goal = at("Showcase", {10, 0, 0});
        eng::GameObject* tank = at("Tank", {0, 2, 0});
        tank->addComponent<TankAnimation>()->finalPosition = goal;
        // Taken before the first frame: the square root of 104, about 10.2.
        const float startDistance = glm::length(goal->transform().position() - tank->transform().position());
        // Nine halvings leave 1/512 of the distance, still more than a thousandth; the tenth
        // leaves 1/1024, just under it. The pair of checks therefore pins the glide to one halving
        // per frame, whatever the frame's length.
        frames(9, fps);
        EXPECT_GT(glm::length(goal->transform().position() - tank->transform().position()),
                  startDistance / 1000.f);
        frames(1, fps);
        EXPECT_LT(glm::length(goal->transform().position() - tank->transform().position()),
                  startDistance / 1000.f);
        // Deactivating the tank must put it back where it stood before the glide, which is what
        // lets the glide replay.
        tank->setActive(false);
        EXPECT_EQ(tank->transform().position(), vec3(0, 2, 0));
        world.destroy(tank);
        world.destroy(goal);
        frames(1);
    }
}

TEST_F(Visuals, TheTrackTextureReturnsEveryFourSecondsAtSpeedAQuarterAndStaysWithinOne) {
    eng::GameObject* track = at("Track", {0, 0, 0});
    auto* renderer = track->addComponent<eng::MeshRenderer>();
    auto* uv = track->addComponent<TrackUVAnimation>();
    uv->speed = 0.25f;
    std::vector<float> offsets;
    // The comparison below reaches index 240 + 240 = 480, hence 481 samples.
    for (int f = 0; f < 481; ++f) {
        frames(1);
        float y = uv->currentOffset.w;
        EXPECT_GE(y, 0.f);
        EXPECT_LT(y, 1.f);
        offsets.push_back(y);
    }
    // Frame f + 240 is four seconds after frame f.
    for (int f : {0, 37, 120, 240})
        EXPECT_NEAR(offsets[static_cast<std::size_t>(f + 240)], offsets[static_cast<std::size_t>(f)], 1e-4f);
    // Measured from offsets[0] because that sample already follows one frame of scrolling. 120
    // frames at 60 fps are two seconds, and 2 x 0.25 = 0.5; repeat01 wraps the sum as the
    // component does.
    EXPECT_NEAR(offsets[120], eng::repeat01(offsets[0] + 0.5f), 1e-4f);  // half a turn in two seconds
    // The scroll is read from the renderer's own property, while the material's offset must stay
    // zero, or other users of that material would scroll too.
    vec4 st = renderer->getVector("_MainTex_ST");
    EXPECT_EQ(st, uv->currentOffset);
    EXPECT_EQ(renderer->material().mainTextureOffset, eng::vec2(0.f)) << "the shared material is untouched";
}

TEST_F(Visuals, AtTimeScaleZeroEverythingButTheShowcaseGlideStandsStill) {
    eng::GameObject* target = at("Target", {5, 0, 5});
    eng::GameObject* followCam = at("FollowCam", {0, 10, 0});
    auto* follow = followCam->addComponent<CameraFollow>();
    follow->offset = {0, 10, -5};
    eng::GameObject* orbitCam = at("OrbitCam", {0, 5, -10});
    auto* orbit = orbitCam->addComponent<CameraMove>();
    orbit->tank = target;
    eng::GameObject* track = at("Track", {0, 0, 0});
    track->addComponent<eng::MeshRenderer>();
    auto* uv = track->addComponent<TrackUVAnimation>();
    eng::GameObject* manager = at("Rotate", {0, 0, 0});
    manager->addComponent<RotateManager>()->rotateSpeed = 30.f;
    eng::GameObject* turntable = at("Turntable", {0, 0, 0});
    turntable->addComponent<TankRotate>();
    eng::GameObject* spinner = at("Spinner", {0, 0, 0});
    spinner->addComponent<RotationAnimation>()->rotationAxis = {1, 0, 0};
    eng::GameObject* glider = at("Glider", {0, 0, 0});
    glider->addComponent<TankAnimation>()->finalPosition = target;
    frames(1);
    follow->target = target;  // set after its start: the follow is a smoothed move, not a jump
    // Held to the end of the test, because the orbit camera turns on the arrow keys and would
    // otherwise count as not moving.
    input->pressKey(eng::KeyCode::LeftArrow);
    frames(10);

    // All of them are moving at time scale 1...
    struct Pose {
        vec3 p;
        eng::quat r;
    };
    // The order fixes the index in the failure messages: 0 follow camera, 1 orbit camera, 2
    // turntable, 3 spinner.
    auto poses = [&] {
        return std::vector<Pose>{{followCam->transform().position(), followCam->transform().rotation()},
                                 {orbitCam->transform().position(), orbitCam->transform().rotation()},
                                 {turntable->transform().position(), turntable->transform().rotation()},
                                 {spinner->transform().position(), spinner->transform().rotation()}};
    };
    std::vector<Pose> before = poses();
    float uvBefore = uv->currentOffset.w;
    frames(5);
    std::vector<Pose> moving = poses();
    // A change of either position or rotation counts, so an object that turns on the spot passes.
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(moving[i].p != before[i].p || moving[i].r != before[i].r)
            << "component " << i << " is not moving";
    EXPECT_NE(uv->currentOffset.w, uvBefore);

    // ...and none but the glide at time scale 0.
    world.time().setTimeScale(0.f);
    // Sixteen frames have already brought the glider almost onto its target. Without this reset
    // the last check would pass even if the glide had frozen too.
    glider->transform().setPosition({0, 0, 0});
    uvBefore = uv->currentOffset.w;
    // Thirty halvings take the glider's 7.07 units far below 1e-3; thirteen would do.
    frames(30);
    std::vector<Pose> frozen = poses();
    for (std::size_t i = 0; i < frozen.size(); ++i) {
        // No frame ran between taking these poses and stopping time, so the match must be exact.
        EXPECT_EQ(frozen[i].p, moving[i].p) << "component " << i;
        EXPECT_EQ(frozen[i].r, moving[i].r) << "component " << i;
    }
    EXPECT_EQ(uv->currentOffset.w, uvBefore);
    EXPECT_LT(glm::length(glider->transform().position() - target->transform().position()), 1e-3f);
}

// The offset is set so that treating the missing target as the origin would show up as a move
// towards (0, 10, 0).
TEST_F(Visuals, AFollowCameraWithoutATargetStaysWhereItIs) {
    eng::GameObject* cam = at("Cam", {1, 2, 3});
    cam->addComponent<CameraFollow>()->offset = {0, 10, 0};
    frames(60);
    EXPECT_EQ(cam->transform().position(), vec3(1, 2, 3));
}

TEST_F(Visuals, TheOrbitCameraTurnsAroundTheTankOnTheArrowKeysAndBothKeysCancel) {
    eng::GameObject* tank = at("Tank", {2, 0, 2});
    eng::GameObject* cam = at("Cam", {2, 5, -8});
    auto* orbit = cam->addComponent<CameraMove>();
    orbit->tank = tank;
    orbit->camSpeed = 90.f;
    frames(1);
    input->pressKey(eng::KeyCode::LeftArrow);
    frames(60);
    vec3 p = cam->transform().position();
    // The camera starts 10 units behind the tank on the ground plane; height is left out here and
    // checked on its own.
    EXPECT_NEAR(glm::length(vec3(p.x - 2.f, 0, p.z - 2.f)), 10.f, 1e-3f);  // same radius
    EXPECT_NEAR(p.y, 5.f, 1e-4f);
    // 60 frames at 90 degrees a second make a quarter turn, so the offset along x grows from 0 to
    // about 10. The absolute value accepts either direction.
    EXPECT_GT(std::abs(p.x - 2.f), 9.f);  // a quarter turn
    // The left key is still down. If one key won, 30 frames would turn the camera 45 degrees,
    // moving it about 7.7 units.
    input->pressKey(eng::KeyCode::RightArrow);
    frames(30);
    EXPECT_LT(glm::length(cam->transform().position() - p), 1e-3f);
}
