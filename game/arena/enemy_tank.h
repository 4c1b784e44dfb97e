// Enemy tanks: a brain (EnemyTankScript) that patrols random ground points within walkPointRange
// until the player is within sightRange and the line-of-sight ray reaches it, then drives at the
// player with its gun on; the gun (EnemyShootController) aims at the player's hull body and fires a
// volley every 3 s of game time while told to, unless the game is paused, the level lost or the
// player out of ammunition. TripleShooter fires three shells every 3 s whenever switched on. In the
// level's opening seconds and under the control tutorial every enemy stands and holds its fire.
#pragma once

#include <optional>
#include <string>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/graphics/animator.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics_system.h"

class EnemyShootController final : public eng::Component {
    ENG_COMPONENT(EnemyShootController)
public:
    std::string shootanimName;
    eng::Ref<eng::Animator> anim;
    eng::Ref<eng::GameObject> ProjectilePrefab;
    eng::Ref<eng::GameObject> Nozzle, Nozzle2, Nozzle3;
    bool StartShooting = false;
    template <class V>
    void fields(V& v) {
        v("shootanimName", shootanimName);
        v("anim", anim);
        v("ProjectilePrefab", ProjectilePrefab);
        v("Nozzle", Nozzle);
        v("Nozzle2", Nozzle2);
        v("Nozzle3", Nozzle3);
        v("StartShooting", StartShooting);
    }
    static constexpr float kPeriod = 3.f;

    void start() override;
    void update() override;
    eng::Routine CheckShooting(float t);
};

class TripleShooter final : public eng::Component {
    ENG_COMPONENT(TripleShooter)
public:
    eng::Ref<eng::GameObject> ProjectilePrefab;
    eng::Ref<eng::GameObject> Nozzle, Nozzle2, Nozzle3;
    bool StartShooting = false;
    template <class V>
    void fields(V& v) {
        v("ProjectilePrefab", ProjectilePrefab);
        v("Nozzle", Nozzle);
        v("Nozzle2", Nozzle2);
        v("Nozzle3", Nozzle3);
        v("StartShooting", StartShooting);
    }
    void start() override;
    void update() override;
    eng::Routine CheckShooting(float t);
};

class EnemyTankScript final : public eng::Component {
    ENG_COMPONENT(EnemyTankScript)
public:
    eng::Ref<EnemyShootController> enemyShootController;
    eng::Ref<eng::NavMeshAgent> navMeshAgent;
    eng::Ref<eng::GameObject> PlayerTransform;
    eng::LayerMask whatIsGround;
    eng::LayerMask whatIsPlayer;
    std::optional<eng::RaycastHit> hit;
    eng::vec3 walkPoint{0.f};
    bool walkPointSet = false;
    float walkPointRange = 10.f;
    float sightRange = 15.f;
    bool playerInSightRange = false;
    template <class V>
    void fields(V& v) {
        v("enemyShootController", enemyShootController);
        v("navMeshAgent", navMeshAgent);
        v("whatIsGround", whatIsGround);
        v("whatIsPlayer", whatIsPlayer);
        v("walkPoint", walkPoint);
        v("walkPointSet", walkPointSet);
        v("walkPointRange", walkPointRange);
        v("sightRange", sightRange);
    }
    static constexpr float kWalkPointProbe = 2.f;  // how far below a walk point the ground may lie

    void fixedUpdate() override;
    void Patrolling();
    void ChasePlayer();
    void SearchWalkPoint();
};

// Turns `gun` to face the player tank's hull body (its first child); false without a player.
bool aimAtPlayer(eng::Transform& gun);
