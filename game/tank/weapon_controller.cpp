#include "game/tank/weapon_controller.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/graphics/particle_system.h"
#include "engine/input/touch_input.h"
#include "engine/physics/physics_system.h"
#include "game/core/audio_manager.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/level/level_stats.h"
#include "game/tank/shells.h"
#include "game/tank/tank_controls.h"

using eng::GameObject;
using eng::Routine;
using eng::vec3;

namespace {
ZuvTankGameManager* manager() {
    return ZuvTankGameManager::Instance.get();
}
}  // namespace

void TankWeaponController::start() {
    cam = eng::Camera::main(world());
    shotSound_ = soundIndex(shotSound, 0);
    eng::Transform* mount = transform().parent();
    eng::Transform* hull = mount ? mount->parent() : nullptr;
    if (hull)
        if (auto* controls = hull->gameObject().getComponent<NewTankControls>())
            controls->WeaponController = this;
}

void TankWeaponController::update() {
    if (!inLevelScene(world())) return;
    // The cursor travels with the tank but must not turn with the turret that turns toward it.
    if (cursor && cursor->transform().parent() != transform().parent())
        cursor->transform().setParent(transform().parent(), true);

    if (!joystickShootMode()) {
        if (StopShoot) return;
        ZuvTankGameManager* gm = manager();
        eng::TouchInput* in = world().system<eng::TouchInput>();
        if (!gm || !in) return;
        if (gm->ShootNow && in->touchCount() == 1) fireAtTouch(0, true);
        // Second finger: the first one is on the drive stick.
        if (!StopShoot && gm->ShootNow && in->touchCount() == 2) fireAtTouch(1, false);
        return;
    }
    // The fire key is the HUD's FIRE button: while the button is not on screen (the HUD away in
    // the waits before a result screen, the screens themselves) there is nothing to press,
    // whichever device sends the key.
    eng::TouchInput* in = world().system<eng::TouchInput>();
    const ZuvTankGameManager* gm = manager();
    const HUDClass* hud = gm ? gm->hUDClass.get() : nullptr;
    const bool fireShown =
        !hud || (hud->Fire ? hud->Fire->activeInHierarchy() : hud->gameObject().activeInHierarchy());
    if (in && in->keyDown(eng::KeyCode::Space) && !StopShoot && fireShown) DoTheShoot();
}

std::optional<vec3> TankWeaponController::aimPoint(int touchIndex) {
    eng::TouchInput* in = world().system<eng::TouchInput>();
    eng::PhysicsSystem* physics = eng::PhysicsSystem::of(world());
    if (!cam || !in || !physics || touchIndex >= in->touchCount()) return std::nullopt;
    eng::Ray ray = cam->screenPointToRay(in->touch(touchIndex).position);
    auto hit = physics->raycast(ray, 1000.f, layer);
    if (!hit || !hit->gameObject || hit->gameObject->compareTag("UI")) return std::nullopt;
    return hit->point;
}

bool TankWeaponController::frozen() const {
    // Only the pause screen and the challenge dialog stop time; a shot must not start it again
    // behind them (a held aim stick released, or the fire key, under the pause screen).
    return world().time().timeScale() == 0.f;
}

bool TankWeaponController::fireAtTouch(int touchIndex, bool clickEffect) {
    ZuvTankGameManager* gm = manager();
    gm->ShootNow = false;
    if (frozen()) return false;
    StopShoot = true;
    world().time().setTimeScale(1.f);
    std::optional<vec3> point = aimPoint(touchIndex);
    if (!point) {
        StopShoot = false;  // nothing to aim at: the weapon stays ready
        return false;
    }
    if (cursor) {
        cursor->setActive(true);
        cursor->transform().setPosition(*point + vec3(0.f, 0.1f, 0.f));
    }
    if (clickEffect) spawnEffect(&VFXmanager::ClickParticle, *point + vec3(0.f, 0.3f, 0.f));
    startShot();
    return true;
}

void TankWeaponController::startShot() {
    ZuvTankGameManager* gm = manager();
    if (gm && gm->IsSpecialAttackAvailable) {
        gm->IsSpecialAttackAvailable = false;
        specialPending_ = true;
        startRoutine(SpecialShoot());
    } else {
        startRoutine(Shoot());
    }
}

// A special shot that never left (a lost level, or the tank hidden by its death before the shells
// went) gives its charge back: nothing else would ever charge it again.
void TankWeaponController::returnSpecialCharge() {
    if (!specialPending_) return;
    specialPending_ = false;
    if (ZuvTankGameManager* gm = manager()) gm->IsSpecialAttackAvailable = true;
}

void TankWeaponController::onDisable() {
    returnSpecialCharge();
}

void TankWeaponController::DoTheShoot() {
    if (frozen()) return;
    StopShoot = true;
    world().time().setTimeScale(1.f);
    startShot();
}

Routine TankWeaponController::Shoot() {
    return shot(false);
}
Routine TankWeaponController::SpecialShoot() {
    return shot(true);
}

Routine TankWeaponController::shot(bool special) {
    {
        ZuvTankGameManager* gm = manager();
        ZuvScreensManager* sm = screens();
        // A lost level: the weapon stays busy until a revive or a refill clears it.
        if ((gm && gm->IsOutOfBullets) || (sm && sm->IsLevelFail)) {
            if (special) returnSpecialCharge();
            co_return;
        }
    }
    co_await eng::seconds(0.06f);
    eng::log::info("Shoot");
    const vec3 barrel = (Nozzle ? Nozzle->transform() : transform()).position();
    playSoundAt(shotSound_, barrel);
    if (special) playSound("SpecialShot", barrel);
    ZuvTankGameManager* gm = manager();
    if (gm)
        if (LevelStats* stats = gm->levelStats()) stats->BulletDown1();
    if (special && gm) {
        for (const auto& aura : gm->AllTempEnemyParticles)
            if (aura)
                if (auto* ps = aura->getComponent<eng::ParticleSystem>()) ps->stop();
        specialPending_ = false;
        gm->SetSpecialAttackTimer();
    }
    const eng::Ref<GameObject>& shell = special ? SpecilBulletPrefab : ProjectilePrefab;
    const float damage = special ? SpecialAttackDamage : TankDamage;
    for (const eng::Ref<GameObject>* muzzle : {&Nozzle, &Nozzle1, &Nozzle2}) {
        if (!*muzzle || !shell) continue;
        const eng::Transform& at = (*muzzle)->transform();
        GameObject* o = world().instantiate(*shell, at.position(), at.rotation());
        if (auto* p = o->getComponent<TankProjectile>()) p->damage = damage;
    }
    if (TankAnimator) TankAnimator->play(ShootAnimeName);
    co_await eng::seconds(ShootInterval);
    StopShoot = false;
}
