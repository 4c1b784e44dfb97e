// Ballistic launchers: lob a shell on an arc that lands on a chosen point after `flightTime` seconds
// under the physics world's gravity. PlayerProjectile fires where the player touches the arena, a
// shot like the gun's: a bullet each, ready again after the turret's shot interval, nothing once the
// level is lost;
// lol123 is the opponents' launcher (mortars, boss turrets) that keeps aiming at the player's tank
// and fires on a fixed period while the player is in reach, arming on one tick and firing on the next.
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/graphics/animator.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/line_renderer.h"
#include "engine/physics/physics_system.h"

class BallisticLauncher : public eng::Component {
    ENG_COMPONENT(BallisticLauncher)
public:
    eng::Ref<eng::GameObject> shootPoint;
    eng::Ref<eng::GameObject> projectile;
    float flightTime = 1.f;  // must stay above 0: the launch velocity divides by it
    int lineSegment = 10;
    eng::Ref<eng::LineRenderer> lineVisual;
    eng::Ref<eng::GameObject> cursor;

    // The launch velocity that carries a body from origin to target in `time` seconds.
    eng::vec3 CalculateVelocty(eng::vec3 target, eng::vec3 origin, float time) const;
    // Where a body launched from shootPoint with `vo` is `time` seconds later.
    eng::vec3 CalculatePosInTime(eng::vec3 vo, float time) const;
    // Writes the aim line: lineSegment points along the arc, then finalPos.
    void Visualize(eng::vec3 vo, eng::vec3 finalPos);

protected:
    template <class V>
    void launcherFields(V& v) {
        v("shootPoint", shootPoint);
        v("projectile", projectile);
        v("flightTime", flightTime);
        v("lineSegment", lineSegment);
        v("lineVisual", lineVisual);
        v("cursor", cursor);
    }
    float gravityMagnitude() const;
    eng::vec3 shootPosition() const;
    void sizeLine();
    // Spawns `projectile` at `position`, unrotated, moving at `velocity`; null without a template.
    eng::GameObject* launch(eng::vec3 position, eng::vec3 velocity);
};

class PlayerProjectile final : public BallisticLauncher {
    ENG_COMPONENT(PlayerProjectile)
public:
    eng::Ref<eng::Animator> anim;
    std::string animstring;
    eng::LayerMask layer = eng::LayerMask::all();
    eng::Ref<eng::Camera> cam;
    bool delaytime = false;
    std::string shotSound;  // played at each launch; none when empty

    template <class V>
    void fields(V& v) {
        launcherFields(v);
        v("anim", anim);
        v("animstring", animstring);
        v("layer", layer);
        v("shotSound", shotSound);
    }
    void start() override;
    void update() override;
    // The touch delay's routine stops with a hidden tank: a death within it must not leave the
    // turret waiting for good.
    void onDisable() override { delaytime = false; }

    static constexpr float kTouchDelay = 0.1f;  // from the touch to the launch

private:
    void tryTouch(int touchIndex);
    bool levelLost() const;
    eng::Routine launchAt(eng::vec3 target);
    eng::Routine touchDelay();
};

class lol123 final : public BallisticLauncher {
    ENG_COMPONENT(lol123)
public:
    int Boss = 0;
    float ShootRange = 25.f;
    eng::LayerMask whatIsPlayer = eng::LayerMask::of(8);
    float ShootPeriod = 2.f;
    bool ShootProjectile = false;
    std::vector<eng::Ref<eng::GameObject>> BossShootPoints;
    int BossI = 0;
    int ShotEffect = 12;
    std::string shotSound;  // an ordinary launcher's own launch sound; the list's first when empty
    eng::vec3 vo{0.f};
    eng::Ref<eng::Rigidbody> obj;

    template <class V>
    void fields(V& v) {
        launcherFields(v);
        v("Boss", Boss);
        v("ShootRange", ShootRange);
        v("whatIsPlayer", whatIsPlayer);
        v("ShootPeriod", ShootPeriod);
        v("ShootProjectile", ShootProjectile);
        v("BossShootPoints", BossShootPoints);
        v("BossI", BossI);
        v("ShotEffect", ShotEffect);
        v("shotSound", shotSound);
    }
    void start() override;
    void update() override;

private:
    eng::Routine firing();
    bool mayFire();
    eng::vec3 originPoint() const;
};
