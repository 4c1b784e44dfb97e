// Scenery that reacts to shells and hurts tanks: barrels that blow up into a blast (an object tagged
// "Barrel") when any shell strikes them, walls that fall after enough shell hits, lava that takes 0.1
// off the player's bar every lavaDamageInBetweenTime seconds of game time while the tank touches it
// (through the same path as every other hit: shields protect, death fails the level), and
// DestroyObject, which removes its object 1 s of game time after its first frame.
#pragma once

#include "engine/core/fields.h"
#include "engine/core/game_object.h"

class PlayerHeathController;

class ExplodingBarrel final : public eng::Component {
    ENG_COMPONENT(ExplodingBarrel)
public:
    eng::Ref<eng::GameObject> DamagingSphere;
    eng::LayerMask mask;
    float power = 10.f;
    float radius = 5.f;
    float upForce = 1.f;
    template <class V>
    void fields(V& v) {
        v("DamagingSphere", DamagingSphere);
        v("mask", mask);
        v("power", power);
        v("radius", radius);
        v("upForce", upForce);
    }
    void onContactBegin(const eng::ContactInfo& contact) override;
    void Detonate();
};

class BreakableWall final : public eng::Component {
    ENG_COMPONENT(BreakableWall)
public:
    float damage = 1.f;
    float health = 2.f;
    template <class V>
    void fields(V& v) {
        v("damage", damage);
        v("health", health);
    }
    void start() override;
    void onContactBegin(const eng::ContactInfo& contact) override;
};

class LavaDamage final : public eng::Component {
    ENG_COMPONENT(LavaDamage)
public:
    float lavaDamageInBetweenTime = 1.f;
    template <class V>
    void fields(V& v) {
        v("lavaDamageInBetweenTime", lavaDamageInBetweenTime);
    }
    static constexpr float kDamage = 0.1f;

    // The player's tank touching the lava is handed to its LavaDamageController, which the lava
    // gives the tank if its template has none.
    void onContactBegin(const eng::ContactInfo& contact) override;
    void onTriggerEnter(eng::GameObject& other) override;

    // The damage routine of one stay: 0.1 at once, then 0.1 after each wait for as long as `tank`
    // still touches lava and has health left. Started on the tank's LavaDamageController.
    eng::Routine ApplyDamage(eng::Ref<PlayerHeathController> health, eng::Ref<eng::GameObject> tank);
};

// On the player's tank: a touch of lava ("Lava", solid or trigger) starts one damage routine; more
// touches during the same stay start none. While the routine runs and the tank is still in the
// lava, the looping sound "LavaHiss" follows the tank; it stops when the tank leaves, dies or goes,
// and while time stands still behind the pause screen.
class LavaDamageController final : public eng::Component {
    ENG_COMPONENT(LavaDamageController)
public:
    void onContactBegin(const eng::ContactInfo& contact) override;
    void onTriggerEnter(eng::GameObject& other) override;
    void update() override;
    void onDisable() override;
    bool burning() const { return burning_.running(); }
    // `other` touched the tank: starts the stay's routine if it is lava and none runs.
    void touched(eng::GameObject& other);

private:
    eng::RoutineHandle burning_;
    bool hissing_ = false;
};

// Whether any collider of `tank` overlaps any collider of an object tagged "Lava" (or under one).
bool touchesLava(const eng::GameObject& tank);

class DestroyObject final : public eng::Component {
    ENG_COMPONENT(DestroyObject)
public:
    static constexpr float kDelay = 1.f;
    void start() override;
};
