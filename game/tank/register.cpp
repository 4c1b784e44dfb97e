/*
 * Adds the tank components to the engine's component registry, one call per type. A new component
 * type in these headers needs its own line here to be registered.
 */
#include "game/register.h"
#include "engine/core/component_type.h"
#include "game/tank/ballistics.h"
#include "game/tank/camera_shake.h"
#include "game/tank/dev_testing.h"
#include "game/tank/shells.h"
#include "game/tank/tank_controls.h"
#include "game/tank/tank_visuals.h"
#include "game/tank/weapon_controller.h"

void game::registerTankTypes() {
    using eng::ComponentRegistry;
    ComponentRegistry::add<NewTankControls>();
    ComponentRegistry::add<AutoRotateTowardsCursor>();
    ComponentRegistry::add<TankController>();
    ComponentRegistry::add<testing>();
    ComponentRegistry::add<TankWeaponController>();
    // The two concrete launchers are registered, but not their base BallisticLauncher. Its
    // settings still reach both, since each one's fields() calls launcherFields() first.
    ComponentRegistry::add<PlayerProjectile>();
    ComponentRegistry::add<lol123>();
    ComponentRegistry::add<TankProjectile>();
    ComponentRegistry::add<HyperBolicBall>();
    ComponentRegistry::add<parabollicCanon>();
    ComponentRegistry::add<DestroyAfter>();
    ComponentRegistry::add<KamorShake>();
    ComponentRegistry::add<CameraFollow>();
    ComponentRegistry::add<CameraMove>();
    ComponentRegistry::add<TankAnimation>();
    ComponentRegistry::add<TrackUVAnimation>();
    ComponentRegistry::add<RotateManager>();
    ComponentRegistry::add<TankRotate>();
    ComponentRegistry::add<RotationAnimation>();
}
