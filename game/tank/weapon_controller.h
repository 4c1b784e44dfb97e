// The player tank's gun, on the root of each turret. A fire request becomes a timed shot: 0.06 s of
// delay, one bullet off the level's count, one shell per muzzle carrying the weapon's damage, the
// muzzle sound and the recoil, then ShootInterval seconds before the weapon is ready again. With the
// special attack charged the shot fires the special shells instead and restarts the recharge.
// StopShoot is the weapon's only state (busy or ready); after a lost level it stays busy until the
// level manager revives the player or refills the ammunition.
#pragma once

#include <optional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/graphics/animator.h"
#include "engine/graphics/camera.h"

class TankWeaponController final : public eng::Component {
    ENG_COMPONENT(TankWeaponController)
public:
    std::string ShootAnimeName;
    float TankDamage = 1.f;
    eng::Ref<eng::Animator> TankAnimator;
    eng::Ref<eng::GameObject> ProjectilePrefab;
    eng::Ref<eng::GameObject> SpecilBulletPrefab;
    eng::Ref<eng::GameObject> Nozzle, Nozzle1, Nozzle2;
    float ShootInterval = 0.5f;
    bool StopShoot = false;
    eng::Ref<eng::GameObject> cursor;
    eng::LayerMask layer = eng::LayerMask::all();
    eng::Ref<eng::Camera> cam;
    float SpecialAttackDamage = 2.f;
    std::string shotSound;  // the turret's own shot in the sound list; the list's first when empty

    template <class V>
    void fields(V& v) {
        v("ShootAnimeName", ShootAnimeName);
        v("TankDamage", TankDamage);
        v("TankAnimator", TankAnimator);
        v("ProjectilePrefab", ProjectilePrefab);
        v("SpecilBulletPrefab", SpecilBulletPrefab);
        v("Nozzle", Nozzle);
        v("Nozzle1", Nozzle1);
        v("Nozzle2", Nozzle2);
        v("ShootInterval", ShootInterval);
        v("StopShoot", StopShoot);
        v("cursor", cursor);
        v("layer", layer);
        v("SpecialAttackDamage", SpecialAttackDamage);
        v("shotSound", shotSound);
    }

    void start() override;
    void update() override;
    void onDisable() override;

    // Fires now, busy or not: the release of the aim stick never waits for the weapon.
    void DoTheShoot();

private:
    eng::Routine Shoot();
    eng::Routine SpecialShoot();
    eng::Routine shot(bool special);
    // The touch-shoot request of one finger: true when something was aimed at and a shot started.
    bool fireAtTouch(int touchIndex, bool clickEffect);
    bool frozen() const;
    void returnSpecialCharge();
    bool specialPending_ = false;  // a special shot was asked for and has not yet left
    std::size_t shotSound_ = 0;    // shotSound's position in the list, found once
    std::optional<eng::vec3> aimPoint(int touchIndex);
    void startShot();
};
