// The player's camera as the level scenes set it up, checked by projection (no GL): where the tank
// sits on screen, how much arena it shows ahead, and that nearby enemies stay clear of the HUD's
// top band.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/game_host.h"
#include "engine/core/game_object.h"
#include "engine/graphics/camera.h"

using namespace eng;

namespace {

// As far as the farthest-sighted enemy tanks see (27 m), and a little more; an enemy's health bar
// stands 3.2 m up.
constexpr float kNear = 28;
constexpr float kBarHeight = 3.2f;
constexpr float kTopBand = 0.1f;  // of the screen's height

}  // namespace

TEST(PlayerCamera, FramesTheTankLowInTheMiddleWithTheArenaAheadAndNearEnemiesBelowTheTopBand) {
    for (const char* scene : {"RealGamePlay", "DailyBonus"}) {
        SCOPED_TRACE(scene);
        app::HostSettings s;
        s.contentDir = "content";
        s.startScene = scene;
        s.startLevel = 0;
        app::GameHost host;
        std::string error;
        ASSERT_TRUE(host.init(s, error)) << error;
        for (int i = 0; i < 5; ++i) host.frame(1.f / 60);
        World& world = host.world();
        GameObject* player = world.findWithTag("Player");
        Camera* camera = Camera::main(world);
        ASSERT_TRUE(player && camera);
        const vec2 size = Camera::screenSize(world);
        const vec3 tank = player->transform().position();

        const vec3 onScreen = camera->worldToScreenPoint(tank);
        EXPECT_GT(onScreen.x, size.x / 3);
        EXPECT_LT(onScreen.x, size.x * 2 / 3);
        EXPECT_GT(onScreen.y, size.y * 0.15f) << "the tank is at the bottom edge";
        EXPECT_LT(onScreen.y, size.y / 3) << "the tank is not in the lower third";

        // The ground at the top edge, straight ahead, lies about 50 m beyond the tank.
        const Ray top = camera->screenPointToRay({size.x / 2, size.y - 1});
        ASSERT_LT(top.direction.y, 0.f) << "the camera looks above the horizon";
        const vec3 far = top.origin + top.direction * (-top.origin.y / top.direction.y);
        EXPECT_GT(far.z - tank.z, 45.f);

        for (int degrees = 0; degrees < 360; degrees += 15)
            for (float distance : {10.f, 20.f, kNear})
                for (float height : {0.f, kBarHeight}) {
                    const float a = static_cast<float>(degrees) * kDegToRad;
                    const vec3 p(tank.x + std::sin(a) * distance, height, tank.z + std::cos(a) * distance);
                    const vec3 q = camera->worldToScreenPoint(p);
                    if (q.z <= 0.f) continue;
                    EXPECT_LT(q.y, size.y * (1 - kTopBand))
                        << "a point " << distance << " m away at " << degrees << " degrees, " << height
                        << " m up, is under the top band";
                }
    }
}
