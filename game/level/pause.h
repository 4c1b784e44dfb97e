// The pause screen of a level: freezes play while it exists (time scale 0, enemies hold fire),
// switches and stores the shooting scheme (live as soon as play resumes), and resumes, retries or
// leaves for the menu. Retry is refused in a challenge level.
#pragma once

#include "engine/core/game_object.h"
#include "engine/graphics/material.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class Pause final : public eng::Component {
    ENG_COMPONENT(Pause)
public:
    eng::AssetRef<eng::Sprite> On, Off;
    eng::Ref<eng::Image> TouchShoot;
    eng::Ref<eng::Image> JoystickSHoot;
    eng::Ref<eng::Button> restart;

    template <class V>
    void fields(V& v) {
        v("On", On);
        v("Off", Off);
        v("TouchShoot", TouchShoot);
        v("JoystickSHoot", JoystickSHoot);
        v("restart", restart);
    }
    template <class V>
    static void methods(V& v) {
        v("Resume", &Pause::Resume);
        v("Retry", &Pause::Retry);
        v("MenuSelect", &Pause::MenuSelect);
        v("switchAttack", &Pause::switchAttack);
    }

    void awake() override;
    void start() override;
    void onDestroy() override;

    void Resume();
    void Retry();
    void MenuSelect();
    // 0: touch-shoot mode, 1: joystick-shoot mode.
    void switchAttack(int i);
};
