/*
 * Lobs shells on arcs solved from a fixed flight time, for the player and for the opponents. The
 * base class turns a target, an origin and a time into a launch velocity, and both launchers share
 * that formula. The player's side polls touches in update(), then starts two routines, one that
 * launches after a short wait and one that locks the launcher meanwhile. The opponent's side
 * refreshes its velocity `vo` in update(), while a looping routine decides when to fire and hands
 * the latest `vo` to the new shell.
 */
#include "game/tank/ballistics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "game/core/audio_manager.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/level/level_stats.h"
#include "game/tank/weapon_controller.h"

using eng::GameObject;
using eng::Routine;
using eng::vec3;

float BallisticLauncher::gravityMagnitude() const {
    eng::PhysicsSystem* physics = eng::PhysicsSystem::of(world());
    // abs() gives a positive size for a downward gravity and for the fallback alike, -9.81
    // becoming 9.81. The arc formulas put in the sign themselves. Sideways gravity is not
    // considered.
    return std::abs(physics ? physics->gravity().y : -9.81f);
}

vec3 BallisticLauncher::shootPosition() const {
    return shootPoint ? shootPoint->transform().position() : transform().position();
}

// Solves the fall equation for the start speed. `time` must not be 0. For a target 10 units ahead
// at the same height, 1 s and gravity 9.81, the result is 10 forward and 4.905 up: the climb of
// 4.905 and the fall of 0.5 * 9.81 cancel out at 1 s.
vec3 BallisticLauncher::CalculateVelocty(vec3 target, vec3 origin, float time) const {
    vec3 d = target - origin;
    vec3 horizontal(d.x, 0.f, d.z);
    vec3 v = horizontal / time;
    v.y = d.y / time + 0.5f * gravityMagnitude() * time;
    return v;
}

vec3 BallisticLauncher::CalculatePosInTime(vec3 vo, float time) const {
    vec3 p = shootPosition();
    float g = gravityMagnitude();
    return {p.x + vo.x * time, -0.5f * g * time * time + vo.y * time + p.y, p.z + vo.z * time};
}

void BallisticLauncher::sizeLine() {
    // A line of n segments has n + 1 points, so 10 segments need 11.
    if (lineVisual) lineVisual->setPositionCount(lineSegment + 1);
}

void BallisticLauncher::Visualize(vec3 vo, vec3 finalPos) {
    if (!lineVisual || lineSegment < 1) return;
    // lineSegment can change after start(), so the point count is matched again before points are
    // written.
    if (lineVisual->positionCount() != lineSegment + 1) sizeLine();
    // With 10 segments and a flight of 1 s these are the points at 0, 0.1 ... 0.9 s. The end is
    // written separately below, so the line finishes exactly on finalPos.
    for (int i = 0; i < lineSegment; ++i)
        lineVisual->setPosition(
            i, CalculatePosInTime(vo, static_cast<float>(i) / static_cast<float>(lineSegment) * flightTime));
    lineVisual->setPosition(lineSegment, finalPos);
}

GameObject* BallisticLauncher::launch(vec3 position, vec3 velocity) {
    if (!projectile) return nullptr;
    GameObject* o = world().instantiate(*projectile, position, eng::kIdentity);
    if (auto* body = o->getComponent<eng::Rigidbody>()) body->setVelocity(velocity);
    return o;
}

// ---------------------------------------------------------------------------------------------

void PlayerProjectile::start() {
    cam = eng::Camera::main(world());
    sizeLine();
}

void PlayerProjectile::update() {
    tryTouch(0);
    tryTouch(1);
}

// Acts only when exactly touchIndex + 1 fingers are down, so at most one of update()'s two calls
// gets through in a frame. One finger is read as touch 0; with two down the second finger is the
// one that aims.
void PlayerProjectile::tryTouch(int touchIndex) {
    ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    eng::TouchInput* in = world().system<eng::TouchInput>();
    eng::PhysicsSystem* physics = eng::PhysicsSystem::of(world());
    if (!gm || !in || !physics || !cam) return;
    if (!gm->ShootNow || delaytime || in->touchCount() != touchIndex + 1) return;
    if (levelLost()) return;
    eng::Ray ray = cam->screenPointToRay(in->touch(touchIndex).position);
    auto hit = physics->raycast(ray, 100.f, layer);
    // A ray that meets a "UI" object first is dropped, so pressing a control does not also lob a
    // shell behind it.
    if (!hit || !hit->gameObject || hit->gameObject->compareTag("UI")) return;
    if (cursor) {
        cursor->setActive(true);
        // The marker is raised 0.1 so that it does not lie in the surface itself; the shell is
        // still aimed at the unraised point.
        cursor->transform().setPosition(hit->point + vec3(0.f, 0.1f, 0.f));
    }
    startRoutine(launchAt(hit->point));
    startRoutine(touchDelay());
}

bool PlayerProjectile::levelLost() const {
    const ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    const ZuvScreensManager* sm = screens();
    return (gm && gm->IsOutOfBullets) || (sm && sm->IsLevelFail);
}

Routine PlayerProjectile::touchDelay() {
    delaytime = true;
    // A lob is a shot like the gun's: the launcher is ready again after the turret's shot interval.
    const TankWeaponController* gun = getComponent<TankWeaponController>();
    // The lock lasts at least as long as launchAt() waits. An interval of 0.05 s gives 0.1 s, an
    // interval of 0.5 s stays 0.5 s.
    co_await eng::seconds(gun ? std::max(kTouchDelay, gun->ShootInterval) : kTouchDelay);
    delaytime = false;
}

Routine PlayerProjectile::launchAt(vec3 target) {
    co_await eng::seconds(kTouchDelay);
    // The gun's shot of the same touch may have spent the last bullet meanwhile.
    if (levelLost()) co_return;
    // Every lob spends a bullet and counts toward running out, as the gun's shots do.
    if (ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get())
        if (LevelStats* stats = gm->levelStats()) stats->BulletDown1();
    if (anim) anim->play(animstring);
    // The muzzle is read after the wait, not at the touch, so the arc starts where the tank is now
    // and still ends on the touched point.
    vec3 from = shootPosition();
    if (!shotSound.empty()) playSound(shotSound, from);
    launch(from, CalculateVelocty(target, from, flightTime));
    // tryTouch() refuses while ShootNow is clear, so another lob needs it set again from
    // elsewhere.
    if (ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get()) gm->ShootNow = false;
}

// ---------------------------------------------------------------------------------------------

void lol123::start() {
    if (ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get()) cursor = gm->Player.get();
    sizeLine();
    startRoutine(firing());
    // An ordinary launcher's range is fixed here whatever its field says; only a boss keeps its
    // own ShootRange.
    if (Boss == 0) ShootRange = 25.f;
}

vec3 lol123::originPoint() const {
    // BossI is a settable field, so it is checked against the list before use. An empty list or an
    // unset entry falls back to the common shoot point.
    if (Boss != 0 && BossI >= 0 && BossI < static_cast<int>(BossShootPoints.size()) && BossShootPoints[BossI])
        return BossShootPoints[BossI]->transform().position();
    return shootPosition();
}

void lol123::update() {
    ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    if (!gm || !gm->Player || !cursor) return;
    vec3 target = cursor->transform().position();
    vo = CalculateVelocty(target, originPoint(), flightTime);
    // Faces along the launch velocity, not at the player, so the barrel pitches up with the arc.
    transform().setRotation(eng::lookRotation(vo, cursor->transform().up()));
}

// Answers for one tick of firing(). A refusal there also arms the launcher, whatever its cause, so
// a player who comes into reach after a refused tick can be shot at on the next one.
bool lol123::mayFire() {
    eng::PhysicsSystem* physics = eng::PhysicsSystem::of(world());
    if (!physics || !physics->checkSphere(transform().position(), ShootRange, whatIsPlayer)) return false;
    if (!ShootProjectile) return false;
    const ZuvScreensManager* sm = screens();
    if (sm && (sm->PauseBool || sm->IsLevelFail)) return false;
    const ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    return !(gm && (gm->IsOutOfBullets || gm->EnemiesHold()));
}

// Starting unarmed with a period of 2 s and the player in reach, the tick at 2 s arms, 4 s fires,
// 6 s arms and 8 s fires: one shot every two periods. The aim line's object is switched on by an
// arming tick and off by a shot.
Routine lol123::firing() {
    while (true) {
        co_await eng::seconds(ShootPeriod);
        if (!mayFire()) {
            if (lineVisual) lineVisual->gameObject().setActive(true);
            ShootProjectile = true;
            continue;
        }
        GameObject* shell = nullptr;
        if (Boss != 0) {
            vec3 at = originPoint();
            if (ShotEffect >= 0) playSoundAt(static_cast<std::size_t>(ShotEffect), at);
            shell = projectile ? world().instantiate(*projectile, at, eng::kIdentity) : nullptr;
            spawnEffect(&VFXmanager::Flash, at, eng::kIdentity);
            // Moves on to the next barrel after the shell is placed, so the shell leaves the
            // barrel that update() aimed from. Three points are used in the order 0, 1, 2, 0.
            if (!BossShootPoints.empty()) BossI = (BossI + 1) % static_cast<int>(BossShootPoints.size());
        } else {
            vec3 at = shootPosition();
            playSoundAt(soundIndex(shotSound, 0), at);
            shell = projectile ? world().instantiate(*projectile, at, eng::kIdentity) : nullptr;
            spawnEffect(&VFXmanager::Flash, at, eng::kIdentity);
        }
        if (lineVisual) lineVisual->gameObject().setActive(false);
        obj = shell ? shell->getComponent<eng::Rigidbody>() : nullptr;
        if (obj) obj->setVelocity(vo);
        ShootProjectile = false;
    }
}
