/*
 * Checks the mapping between screen pixels and world space in both directions, and how the main
 * camera is found. The fixture gives a tilted camera an 800 by 400 screen; rays are compared with
 * slopes worked out by hand, then with worldToScreenPoint, and last with the view and projection
 * matrices, so the three ways have to agree. The remaining tests build their own worlds to cover
 * the default screen size and the choice of the main camera.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/graphics/camera.h"
#include "test_util.h"

using eng::Camera;
using eng::GameObject;
using eng::vec2;
using eng::vec3;
using eng::vec4;
using eng::World;
using gfx_test::near;

namespace {

// A rolled, pitched and turned camera on a 2:1 screen, so that a swapped axis, a lost aspect or a
// flipped sign shows.
struct CameraFixture : ::testing::Test {
    World world;
    Camera* camera = nullptr;
    CameraFixture() {
        // The world owns the screen; the fixture needs the pointer just to set the size. The
        // centre pixel is then (400, 200).
        auto* screen = world.addSystem(std::make_unique<eng::Screen>());
        screen->width = 800;
        screen->height = 400;
        GameObject* o = world.createObject("Main Camera");
        o->setTag("MainCamera");
        o->transform().setPose({3, 5, -7}, eng::eulerToQuat({20, 35, 10}));
        camera = o->addComponent<Camera>();
        camera->fieldOfView = 50;
    }
    eng::Transform& eye() { return camera->transform(); }
    // Undoes the camera's rotation, so that x is right, y is up and z is forward whatever the
    // pose.
    vec3 toLocal(vec3 worldDir) { return glm::inverse(eye().rotation()) * worldDir; }
};

}  // namespace

TEST_F(CameraFixture, RayThroughTheScreenCentreRunsAlongForwardFromTheNearPlane) {
    eng::Ray ray = camera->screenPointToRay({400, 200});
    EXPECT_TRUE(near(ray.direction, eye().forward()));
    // The ray starts on the near plane rather than at the eye, so distances along it count from
    // there.
    EXPECT_TRUE(near(ray.origin, eye().position() + eye().forward() * camera->nearClip));
}

TEST_F(CameraFixture, EdgeAndCornerRaysSpanTheVerticalFieldOfViewAndTheAspect) {
    // The vertical field of view is 50 degrees and t is about 0.466. The aspect of 2 doubles the
    // sideways slope to about 0.933.
    const float t = std::tan(25.f * eng::kDegToRad);  // half of the vertical field of view
    struct Case {
        vec2 pixel;
        // Pixel (0, 0) has both slopes negative: the origin is the bottom left corner and y grows
        // upwards.
        float right, up;  // expected slopes x/z and y/z in camera space
    } cases[] = {
        {{800, 200}, 2 * t, 0}, {{0, 200}, -2 * t, 0},  {{400, 400}, 0, t},
        {{400, 0}, 0, -t},      {{800, 400}, 2 * t, t}, {{0, 0}, -2 * t, -t},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel " << c.pixel.x << ", " << c.pixel.y);
        vec3 d = toLocal(camera->screenPointToRay(c.pixel).direction);
        // The slopes below divide by z, so a ray that points backwards must end the test here.
        ASSERT_GT(d.z, 0.f);
        EXPECT_NEAR(d.x / d.z, c.right, 1e-4f);
        EXPECT_NEAR(d.y / d.z, c.up, 1e-4f);
        EXPECT_NEAR(glm::length(d), 1.f, 1e-5f);
    }
}

TEST_F(CameraFixture, WorldToScreenPointPutsRightAndUpWhereTheScreenHasThem) {
    vec3 ahead = eye().position() + eye().forward() * 10.f;
    vec3 s = camera->worldToScreenPoint(ahead + eye().right());
    EXPECT_GT(s.x, 400.f);
    EXPECT_NEAR(s.y, 200.f, 1e-2f);
    // The z of a screen point is the distance along forward in world units, not a depth in 0..1. A
    // step to the side leaves it at 10.
    EXPECT_NEAR(s.z, 10.f, 1e-4f);
    s = camera->worldToScreenPoint(ahead + eye().up());
    EXPECT_NEAR(s.x, 400.f, 1e-2f);
    EXPECT_GT(s.y, 200.f);
    // A negative z is how a caller can tell that a point lies behind the camera.
    EXPECT_LT(camera->worldToScreenPoint(eye().position() - eye().forward()).z, 0.f);
}

TEST_F(CameraFixture, ScreenPointsRoundTripThroughRaysAtAnyDistance) {
    for (vec2 pixel : {vec2(123, 45), vec2(700, 390), vec2(400, 200), vec2(0, 0), vec2(800, 400)})
        for (float distance : {1.f, 10.f, 250.f}) {
            SCOPED_TRACE(testing::Message() << pixel.x << ", " << pixel.y << " at " << distance);
            eng::Ray ray = camera->screenPointToRay(pixel);
            vec3 p = ray.at(distance);
            vec3 s = camera->worldToScreenPoint(p);
            EXPECT_NEAR(s.x, pixel.x, 2e-2f);
            EXPECT_NEAR(s.y, pixel.y, 2e-2f);
            // Off centre, z differs from the distance along the ray, because the ray is slanted
            // and starts at the near plane. The tolerance grows with the distance, as the float
            // error does.
            EXPECT_NEAR(s.z, glm::dot(p - eye().position(), eye().forward()), 1e-3f * distance);
        }
}

TEST_F(CameraFixture, ViewAndProjectionMatricesMapLikeWorldToScreenPoint) {
    // Vectors are columns, so the view matrix is applied first and the projection second.
    const eng::mat4 vp = camera->projectionMatrix() * camera->viewMatrix();
    for (vec2 pixel : {vec2(10, 390), vec2(400, 200), vec2(777, 12)})
        for (float distance : {2.f, 40.f}) {
            vec3 p = camera->screenPointToRay(pixel).at(distance);
            vec4 clip = vp * vec4(p, 1.f);
            vec3 ndc = vec3(clip) / clip.w;
            // Maps -1..1 onto the screen: -1 gives pixel 0 and +1 gives 800, or 400 for the height
            // below.
            EXPECT_NEAR((ndc.x + 1.f) * 400.f, pixel.x, 2e-2f);
            EXPECT_NEAR((ndc.y + 1.f) * 200.f, pixel.y, 2e-2f);
            // View space has +z ahead of the camera, so its z equals the screen point's z without
            // a change of sign.
            EXPECT_NEAR((camera->viewMatrix() * vec4(p, 1.f)).z, camera->worldToScreenPoint(p).z, 1e-3f);
        }
    // Depth runs from -1 at the near plane to +1 at the far plane.
    auto depthAt = [&](float d) {
        vec4 clip = vp * vec4(eye().position() + eye().forward() * d, 1.f);
        return clip.z / clip.w;
    };
    EXPECT_NEAR(depthAt(camera->nearClip), -1.f, 1e-4f);
    EXPECT_NEAR(depthAt(camera->farClip), 1.f, 1e-3f);
}

TEST(CameraScreen, WithoutAScreenServiceTheScreenIs1280By720) {
    World world;
    auto* camera = world.createObject("cam")->addComponent<Camera>();
    // An object with no pose set looks along +z, and (640, 360) is the centre of the default
    // screen.
    EXPECT_TRUE(near(camera->screenPointToRay({640, 360}).direction, {0, 0, 1}));
    vec3 corner = camera->screenPointToRay({1280, 720}).direction;
    // Half of a default field of view of 60 degrees. Sideways the slope is 0.577 * 16 / 9, about
    // 1.026.
    const float t = std::tan(30.f * eng::kDegToRad);
    EXPECT_NEAR(corner.x / corner.z, t * 1280.f / 720.f, 1e-4f);
    EXPECT_NEAR(corner.y / corner.z, t, 1e-4f);
}

TEST(CameraMain, IsTheFirstEnabledCameraOnAnActiveObjectTaggedMainCamera) {
    for (bool withRegistry : {false, true}) {
        SCOPED_TRACE(withRegistry ? "with the registry" : "scanning the scene");
        World world;
        if (withRegistry) eng::GraphicsRegistry::install(world);
        auto camera = [&](const char* name, bool tagged) {
            GameObject* o = world.createObject(name);
            if (tagged) o->setTag("MainCamera");
            return o->addComponent<Camera>();
        };
        // The three cameras created before the live one each fail one condition: no tag, inactive
        // object, disabled component. Ignoring any condition would return the wrong camera.
        camera("untagged", false);
        Camera* hidden = camera("hidden", true);
        hidden->gameObject().setActive(false);
        Camera* off = camera("off", true);
        off->setEnabled(false);
        Camera* live = camera("live", true);
        EXPECT_EQ(Camera::main(world), live);
        live->gameObject().setActive(false);
        EXPECT_EQ(Camera::main(world), nullptr);
        off->setEnabled(true);
        // Enabling it is enough to make it the main camera, since its object was active and tagged
        // all along.
        EXPECT_EQ(Camera::main(world), off);
    }
}
