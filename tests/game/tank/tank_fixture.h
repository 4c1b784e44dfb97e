// The real level scene with the player's tank, driven through the touch-input service: the chosen
// hull, turret and control scheme are stored before the level starts, as the garage and the pause
// menu would store them, by a player who has had the control tutorial.
#pragma once

#include <string>
#include <vector>

#include "engine/graphics/camera.h"
#include "engine/input/touch_input.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/level/level_stats.h"
#include "game/tank/tank_controls.h"
#include "game/tank/weapon_controller.h"
#include "tests/game/support/game_fixture.h"

namespace tank_tests {

struct TankLevel : testing_support::GameFixture {
    struct Setup {
        int controlType = 1;  // joystick-shoot
        int hull = 1;
        int turret = 1;
        int selectedTank = 0;
    };

    void startLevel(Setup s) {
        bootLevel(0);
        store().setInt(keys::ControlType, s.controlType);
        store().setInt(keys::SelectedTankHull, s.hull);
        store().setInt(keys::SelectedTankTurrent, s.turret);
        store().setInt(keys::SelectedTankColor, 1);
        store().setInt(keys::SelectedTank, s.selectedTank);
        markControlTutorialSeen();
        ASSERT_TRUE(runUntilScene("RealGamePlay"));
        step(2);
        ASSERT_NE(gm(), nullptr);
        ASSERT_NE(controls(), nullptr);
        ASSERT_NE(weapon(), nullptr);
    }

    ZuvTankGameManager* gm() { return ZuvTankGameManager::Instance.get(); }
    LevelStats* stats() { return gm()->levelStats(); }
    eng::GameObject* hull() { return gm()->Player.get(); }
    NewTankControls* controls() { return hull() ? hull()->getComponent<NewTankControls>() : nullptr; }
    TankWeaponController* weapon() {
        return gm()->loadedTurret ? gm()->loadedTurret->getComponent<TankWeaponController>() : nullptr;
    }
    eng::TouchInput& input() { return *world().system<eng::TouchInput>(); }
    int bullets() { return stats()->CurrentBullets; }

    std::vector<eng::GameObject*> named(const std::string& name) {
        std::vector<eng::GameObject*> out;
        for (eng::GameObject* r : world().roots())
            if (r->name() == name && !r->destroyed()) out.push_back(r);
        return out;
    }
    int count(const std::string& name) { return static_cast<int>(named(name).size()); }

    // The screen pixel where the main camera sees a world point.
    eng::vec2 pixelOf(eng::vec3 worldPoint) {
        eng::Camera* cam = eng::Camera::main(world());
        eng::vec3 s = cam->worldToScreenPoint(worldPoint);
        return {s.x, s.y};
    }
    // A tap: down in one frame, up in the next.
    void tap(eng::vec2 pixel, int id = 1) {
        input().touchDown(id, pixel);
        step(1);
        input().touchUp(id);
        step(1);
    }
    // A ground point ahead of the tank, well inside the arena.
    eng::vec3 groundAhead(float dz = 8.f, float dx = 0.f) {
        eng::vec3 p = hull()->transform().position();
        return {p.x + dx, 0.f, p.z + dz};
    }
};

}  // namespace tank_tests
