/*
 * Runs the enemies on two clocks. The brain decides each fixed step whether to hold, patrol or
 * chase, and passes its decision to the gun only through StartShooting. The gun turns to the
 * player every frame, while its own routine looks at that switch once per period and fires if
 * nothing forbids it. The triple shooter works the same way but is not driven by the brain here.
 * The game manager supplies the player and the hold that stops both movement and fire.
 */
#include "game/arena/enemy_tank.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/core/audio_manager.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"

using eng::GameObject;

namespace {

constexpr std::size_t kEnemyVolleySound = 12;  // the thirteenth entry of the sound list
constexpr std::size_t kTripleShotSound = 0;    // the first entry

ZuvTankGameManager* gm() {
    return ZuvTankGameManager::Instance.get();
}

// Without a game manager nothing holds the enemies.
bool holding() {
    const ZuvTankGameManager* m = gm();
    return m && m->EnemiesHold();
}

// A missing shell or nozzle skips just this shot, so a gun with two nozzles set fires two shells.
void fireFrom(eng::World& world, const eng::Ref<GameObject>& shell, const eng::Ref<GameObject>& nozzle) {
    if (!shell || !nozzle) return;
    const eng::Transform& t = nozzle->transform();
    world.instantiate(*shell, t.position(), t.rotation());
}

}  // namespace

// A player without children is aimed at by its own position. Without a player the gun keeps its
// last rotation.
bool aimAtPlayer(eng::Transform& gun) {
    ZuvTankGameManager* m = gm();
    if (!m || !m->Player) return false;
    GameObject* body = m->Player->child(0);
    gun.lookAt((body ? body : m->Player.get())->transform().position(), {0.f, 1.f, 0.f});
    return true;
}

// ---- the gun ----

void EnemyShootController::start() {
    startRoutine(CheckShooting(kPeriod));
}

void EnemyShootController::update() {
    aimAtPlayer(transform());
}

eng::Routine EnemyShootController::CheckShooting(float t) {
    while (true) {
        ZuvScreensManager* sm = screens();
        const bool lost = sm && sm->IsLevelFail;
        eng::log::info(std::string("Level Fail") + (lost ? "True" : "False"));
        const bool paused = sm && sm->PauseBool;
        const bool empty = gm() && gm()->IsOutOfBullets;
        // The conditions are read afresh each round, so a switch turned on just after a check
        // waits nearly 3 s for its volley.
        if (StartShooting && !paused && !lost && !empty && !holding()) {
            eng::log::info("EnemyShooting");
            if (anim) anim->play(shootanimName);
            playSoundAt(kEnemyVolleySound, transform().position());
            fireFrom(world(), ProjectilePrefab, Nozzle);
            fireFrom(world(), ProjectilePrefab, Nozzle2);
            fireFrom(world(), ProjectilePrefab, Nozzle3);
        }
        // The wait stands outside the if: a volley held back is tried again a full period later,
        // and the loop gives up control every round.
        co_await eng::seconds(t);
    }
}

// ---- the triple shooter ----

void TripleShooter::start() {
    startRoutine(CheckShooting(EnemyShootController::kPeriod));
}

void TripleShooter::update() {
    aimAtPlayer(transform());
}

eng::Routine TripleShooter::CheckShooting(float t) {
    while (true) {
        // Only the switch and the opening hold count here; the pause, defeat and ammunition checks
        // of the other gun are not made.
        if (StartShooting && !holding()) {
            playSoundAt(kTripleShotSound, transform().position());
            fireFrom(world(), ProjectilePrefab, Nozzle);
            fireFrom(world(), ProjectilePrefab, Nozzle2);
            fireFrom(world(), ProjectilePrefab, Nozzle3);
        }
        co_await eng::seconds(t);
    }
}

// ---- the brain ----

void EnemyTankScript::fixedUpdate() {
    ZuvTankGameManager* m = gm();
    if (m && m->Player) PlayerTransform = m->Player.get();
    if (holding()) {
        // Not a patrol either: a tank that wandered off now would find the player where it stands.
        if (enemyShootController) enemyShootController->StartShooting = false;
        // walkPoint and walkPointSet are left alone, so a patrol cut short by the hold resumes
        // toward the same point.
        if (navMeshAgent && navMeshAgent->hasDestination()) navMeshAgent->stop();
        return;
    }
    eng::PhysicsSystem* physics = eng::PhysicsSystem::of(world());
    if (!physics) return;
    const eng::vec3 me = transform().position();
    playerInSightRange = physics->checkSphere(me, sightRange, whatIsPlayer);
    if (!playerInSightRange) {
        Patrolling();
        return;
    }
    if (!PlayerTransform) return;
    // The ray is cast only after the sphere test has found something on whatIsPlayer, so hit keeps
    // its older value while the tank patrols.
    hit = physics->raycast(me, PlayerTransform->transform().position() - me, sightRange, whatIsPlayer);
    // Walls are not on the ray's layers: they do not block sight.
    if (hit && hit->gameObject && hit->gameObject->compareTag("Player")) {
        // Repeated every fixed step while the ray hits, which keeps the destination on a moving
        // player.
        if (enemyShootController) enemyShootController->StartShooting = true;
        ChasePlayer();
    }
}

void EnemyTankScript::ChasePlayer() {
    if (navMeshAgent && PlayerTransform)
        navMeshAgent->setDestination(PlayerTransform->transform().position());
}

void EnemyTankScript::Patrolling() {
    // This switches the gun off again after a chase, once the player is out of sightRange.
    if (enemyShootController) enemyShootController->StartShooting = false;
    if (!walkPointSet) SearchWalkPoint();
    if (walkPointSet && navMeshAgent) navMeshAgent->setDestination(walkPoint);
    const bool there = glm::distance(transform().position(), walkPoint) < 1.f;
    // A point the agent cannot get any closer to (behind a crate, across a gap) counts as reached,
    // or the tank would stand at the end of its path for good.
    const bool stuck = walkPointSet && navMeshAgent && navMeshAgent->arrived();
    // Clearing the flag makes the next patrol step pick a new point.
    if (there || stuck) walkPointSet = false;
}

void EnemyTankScript::SearchWalkPoint() {
    eng::Random& random = eng::Random::of(&world());
    const float dz = random.range(-walkPointRange, walkPointRange);
    const float dx = random.range(-walkPointRange, walkPointRange);
    const eng::vec3 me = transform().position();
    // With walkPointRange 10 and the tank at x = 4, the point's x lies between -6 and 14; its
    // height is the tank's own.
    walkPoint = {me.x + dx, me.y, me.z + dz};
    eng::PhysicsSystem* physics = eng::PhysicsSystem::of(world());
    // When the probe finds no ground the flag stays false, and the next patrol step draws another
    // point.
    if (physics && physics->raycast(walkPoint, -transform().up(), kWalkPointProbe, whatIsGround))
        walkPointSet = true;
}
