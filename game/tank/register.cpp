#include "engine/core/component_type.h"
#include "game/register.h"
#include "game/tank/camera_shake.h"
#include "game/tank/weapon_controller.h"

void game::registerTankTypes() {
    using eng::ComponentRegistry;
    ComponentRegistry::add<TankWeaponController>();
    ComponentRegistry::add<KamorShake>();
}
