// Shells and their impacts. A shell flies (TankProjectile straight along its own forward axis,
// HyperBolicBall on its own gravity arc, or a lobbed physics body), and on its first solid contact
// spawns its explosion, plays its impact sound while the level is being played, and removes itself.
// A shell never changes anybody's health: the struck object reads its `damage`.
#pragma once

#include "engine/core/game_object.h"

class TankProjectile final : public eng::Component {
    ENG_COMPONENT(TankProjectile)
public:
    bool WhoShell = true;       // impact sound: set = the player's shell hit, clear = the enemy's
    bool Isporjectile = false;  // flown by its physics body; clear: this component moves it
    float damage = 0.f;
    float Speed = 20.f;
    float Lifetime = 3.f;
    eng::Ref<eng::GameObject> clone;  // the impact effect spawned last

    template <class V>
    void fields(V& v) {
        v("WhoShell", WhoShell);
        v("Isporjectile", Isporjectile);
        v("damage", damage);
        v("Speed", Speed);
        v("Lifetime", Lifetime);
    }
    template <class V>
    static void methods(V& v) {
        v("DestroySelf", &TankProjectile::DestroySelf);
    }

    void start() override;
    void update() override;
    void onContactBegin(const eng::ContactInfo& contact) override;
    void DestroySelf();

    // True for the spawned copies of the five special shells ("SpecialBulletForT1(Clone)" ...).
    static bool isSpecialShellName(std::string_view name);

private:
    bool exploded_ = false;
};

class HyperBolicBall final : public eng::Component {
    ENG_COMPONENT(HyperBolicBall)
public:
    eng::vec3 gravity{0.f, -9.81f, 0.f};
    eng::vec3 velocity{0.f};
    float Lifetime = 5.f;

    template <class V>
    void fields(V& v) {
        v("gravity", gravity);
        v("velocity", velocity);
        v("Lifetime", Lifetime);
    }
    template <class V>
    static void methods(V& v) {
        v("DestroySelf", &HyperBolicBall::DestroySelf);
    }

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void onContactBegin(const eng::ContactInfo& contact) override;
    // Launches along `angle` applied to the world's forward axis at `power` units per second.
    void Initialise(float power, eng::quat angle);
    void DestroySelf();

private:
    bool exploded_ = false;
};

// The impact of a lobbed shell: explosion, impact sound, gone.
class parabollicCanon final : public eng::Component {
    ENG_COMPONENT(parabollicCanon)
public:
    void onContactBegin(const eng::ContactInfo& contact) override;

private:
    bool exploded_ = false;
};

// Removes its object `seconds` after its first frame (effects that must not pile up).
class DestroyAfter final : public eng::Component {
    ENG_COMPONENT(DestroyAfter)
public:
    float seconds = 2.f;
    template <class V>
    void fields(V& v) {
        v("seconds", seconds);
    }
    void start() override;
};
