/*
 * Flies shells, ends them on impact or on a timer, and produces the explosion and sounds. Both
 * self-flying types start a timed DestroySelf in start(), and the contact handler cancels it
 * before destroying the object itself. A shell's `exploded_` flag lets one contact through and
 * ignores the rest. Spawned effects are separate from the shell and outlive it.
 */
#include "game/tank/shells.h"

#include <array>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/audio_manager.h"
#include "game/level/game_manager.h"
#include "game/tank/camera_shake.h"

using eng::vec3;

namespace {

// Positions in the audio manager's sound list.
constexpr std::size_t kShellHitSound = 1;
constexpr std::size_t kEnemyHitSound = 13;

// Without a game manager the level counts as not being played, so TankProjectile's impacts are
// silent.
bool levelBeingPlayed() {
    ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    return gm && gm->gamestate == GameState::Playing;
}

// Whether a shell struck armour (a tank, a turret, any part of one) rather than the scenery.
bool isArmour(const eng::GameObject* struck) {
    // Climbs from the struck object to the root, so a turret or other untagged part counts through
    // its tagged tank. A null object gives false.
    for (const eng::Transform* t = struck ? &struck->transform() : nullptr; t; t = t->parent())
        if (t->gameObject().compareTag("Player") || t->gameObject().compareTag("Enemy")) return true;
    return false;
}

}  // namespace

// The match is exact, suffix included: "SpecialBulletForT1(Clone)" passes, the bare
// "SpecialBulletForT1" does not. Renaming a template therefore changes its blast, shake and sound.
bool TankProjectile::isSpecialShellName(std::string_view name) {
    static constexpr std::array<std::string_view, 5> kNames = {
        "SpecialBulletForT1(Clone)", "SpecialBulletForT2(Clone)", "SpecialBulletForT3(Clone)",
        "SpecialBulletForT4(Clone)", "SpecialBulletForT5(Clone)"};
    for (std::string_view n : kNames)
        if (n == name) return true;
    return false;
}

void TankProjectile::start() {
    invoke("DestroySelf", Lifetime, [this] { DestroySelf(); });
}

void TankProjectile::update() {
    if (Isporjectile) return;
    // At the default speed a frame of 0.02 s moves the shell 0.4 units, and the 3 s lifetime
    // limits it to about 60.
    transform().translate(transform().forward() * Speed * world().time().deltaTime());
}

void TankProjectile::onContactBegin(const eng::ContactInfo& contact) {
    // Several contacts of one step reach a shell; it explodes on the first only.
    if (exploded_) return;
    exploded_ = true;
    vec3 at = transform().position();
    ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    const bool special = isSpecialShellName(gameObject().name());
    if (special) {
        clone = spawnEffect(&VFXmanager::SpecialExplosion, at, eng::kIdentity);
        // Blast and shake do not depend on the game state; only the sounds below do.
        if (gm && gm->playerCameraShake) gm->playerCameraShake->ShakeCamera(5.f, 2.f);
        eng::log::info("Shake");
    } else {
        eng::log::info("Simple Hit");
        static const eng::quat kFacingUp = eng::eulerToQuat({-90.f, 0.f, 0.f});
        clone = spawnEffect(&VFXmanager::HitExplosion, at, kFacingUp);
    }
    if (levelBeingPlayed()) {
        playSoundAt(WhoShell ? kShellHitSound : kEnemyHitSound, at);
        // Over the blast, what it struck: the ring of armour or the thud of a wall.
        playSound(isArmour(contact.other) ? "ArmourHit" : "WallHit", at);
        if (special) playSound("SpecialBlast", at);
    }
    // The lifetime timer is dropped first, so it cannot ask for the same object to be destroyed a
    // second time.
    cancelInvoke("DestroySelf");
    world().destroy(&gameObject());
}

void TankProjectile::DestroySelf() {
    world().destroy(&gameObject());
}

// ---------------------------------------------------------------------------------------------

void HyperBolicBall::awake() {
    // Stays disabled until Initialise() has supplied a velocity.
    setEnabled(false);
}

void HyperBolicBall::Initialise(float power, eng::quat angle) {
    velocity = angle * vec3(0.f, 0.f, 1.f) * power;
    setEnabled(true);
}

void HyperBolicBall::start() {
    invoke("DestroySelf", Lifetime, [this] { DestroySelf(); });
}

void HyperBolicBall::fixedUpdate() {
    const float dt = world().time().fixedDeltaTime();
    // Velocity is updated before position. From rest, a step of 0.02 s gives -0.1962 units per
    // second and so a drop of about 0.0039. Swapping the two lines would shift the arc slightly.
    velocity += gravity * dt;
    transform().translate(velocity * dt);
}

void HyperBolicBall::onContactBegin(const eng::ContactInfo&) {
    if (exploded_) return;
    exploded_ = true;
    spawnEffect(&VFXmanager::HitExplosion, transform().position(), eng::kIdentity);
    playSoundAt(kShellHitSound, transform().position());
    cancelInvoke("DestroySelf");
    world().destroy(&gameObject());
}

void HyperBolicBall::DestroySelf() {
    world().destroy(&gameObject());
}

// ---------------------------------------------------------------------------------------------

void parabollicCanon::onContactBegin(const eng::ContactInfo&) {
    if (exploded_) return;
    exploded_ = true;
    // Both lookups tolerate a missing registry or audio manager.
    spawnEffect(&VFXmanager::HitExplosion, transform().position(), eng::kIdentity);
    playSoundAt(kShellHitSound, transform().position());
    world().destroy(&gameObject());
}

void DestroyAfter::start() {
    world().destroy(&gameObject(), seconds);
}
