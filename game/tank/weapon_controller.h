// The player tank's gun.
#pragma once

#include "engine/core/game_object.h"

class TankWeaponController final : public eng::Component {
    ENG_COMPONENT(TankWeaponController)
public:
    bool StopShoot = false;  // busy: a shot is under way, or firing is blocked after the level was lost
    template <class V>
    void fields(V& v) {
        v("StopShoot", StopShoot);
    }
};
