/*
 * Turns stick input into the motion, aim and shots of the player's tank, with simpler drivers
 * beside it. Input is read as raw axes, and a missing input system reads as centred sticks.
 * NewTankControls handles driving, then the release that fires, then the turret's aim, and this
 * order matters: the release step needs the aim remembered from the frame before. Turret control
 * is split by joystickShootMode(): the aim stick turns it in that mode, AutoRotateTowardsCursor in
 * the other.
 */
#include "game/tank/tank_controls.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/graphics/particle_system.h"
#include "engine/input/touch_input.h"
#include "engine/physics/physics_system.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_tutorial.h"
#include "game/level/level_stats.h"
#include "game/tank/dev_testing.h"
#include "game/tank/weapon_controller.h"

using eng::vec3;

float stickHeading(float x, float y) {
    // The arguments are swapped from the usual atan2(y, x), so the angle starts at +Z and grows
    // toward +X: (1, 0) gives 90, (1, 1) gives 45 and (-1, 0) gives -90.
    return std::atan2(x, y) * 180.f / 3.1415927f;
}

bool inLevelScene(eng::World& world) {
    const ZuvScreensManager* sm = screens();
    if (!sm) return false;
    const std::string& active = world.scenes().activeName();
    // The garage is ruled out by part of its name, so it fails this test even when it is the scene
    // in LevelToLoad.
    return active == sm->LevelToLoad && active.find("TankSelection") == std::string::npos;
}

namespace {

eng::TouchInput* input(eng::World& w) {
    return w.system<eng::TouchInput>();
}

float axis(eng::World& w, std::string_view name) {
    eng::TouchInput* in = input(w);
    return in ? in->axisRaw(name) : 0.f;
}

eng::ParticleSystem* weaponParticles(const TankWeaponController* weapon) {
    return weapon ? weapon->gameObject().getComponentInChildren<eng::ParticleSystem>() : nullptr;
}

}  // namespace

void NewTankControls::update() {
    if (!inLevelScene(world())) return;
    Twist();
    // The tank is moved through its transform, so the body's velocity is wiped after each step;
    // otherwise a push from a collision would keep it drifting.
    zeroVelocity();
}

void NewTankControls::zeroVelocity() {
    if (auto* body = getComponent<eng::Rigidbody>()) body->setVelocity(vec3(0.f));
}

void NewTankControls::Twist() {
    eng::World& w = world();
    const float dt = w.time().deltaTime();
    h1 = axis(w, "Horizontal");
    v1 = axis(w, "Vertical");
    Th1 = axis(w, "Mouse X");
    Tv1 = axis(w, "Mouse Y");

    // Driving: the hull body turns toward the stick; the tank only slides once it nearly faces it.
    if (h1 == 0.f && v1 == 0.f) {
        zeroVelocity();
    } else {
        if (GameplayTutHandler* tut = GameplayTutHandler::Instance.get()) tut->ShiftToNextTut();
        eng::quat target = eng::angleAxis(stickHeading(h1, v1), vec3(0, 1, 0));
        if (Base) {
            eng::Transform& base = Base->transform();
            // The share of the remaining turn grows with the frame time. At 60 frames per second
            // it is half: a 90 degree turn leaves 45, then 22.5, and sliding begins on that second
            // frame. From 1/30 s upward the hull snaps round.
            base.setRotation(eng::slerpClamped(base.rotation(), target, dt * 30.f));
            if (eng::angleBetween(base.rotation(), target) < 30.f)
                transform().translate(vec3(h1, 0.f, v1) * dt * moveSpeed);
        }
        if (Wheelrender)
            Wheelrender->setTextureOffset("_MainTex",
                                          {static_cast<float>(w.time().time()) * wheelspeed, 0.f});
    }

    // Release to fire: the knob shows a scale of exactly 1 only at rest.
    float scale = 1.f;
    // Without a game manager, HUD or knob the scale stays 1, which reads as a knob at rest and
    // never fires.
    if (ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get())
        if (gm->hUDClass && gm->hUDClass->ShootJoyStickNob)
            scale = gm->hUDClass->ShootJoyStickNob->transform().localScale().x;
    if (scale != lastLoggedScale_) {  // once per change: the value alone says nothing new each frame
        eng::log::info("X scale " + std::to_string(scale));
        lastLoggedScale_ = scale;
    }
    TankWeaponController* weapon = WeaponController.get();
    if (scale != 1.f) {
        JoyStickWasUsing = true;
        // Plays the aiming particles once per pull, not again in each frame the knob is held.
        if (!IsParticelOn) {
            IsParticelOn = true;
            if (eng::ParticleSystem* ps = weaponParticles(weapon)) ps->play();
        }
    } else if (JoyStickWasUsing) {
        // Cleared on the first frame back at rest, so one release gives one shot.
        JoyStickWasUsing = false;
        // `aim_` still describes the previous frame here, because the aim step below has not run
        // yet. The turret must be turned back before DoTheShoot(). For example, a heading of -45
        // that jumped to 0 just 0.02 s ago is set back to -45.
        if (aim_.held && Turret && joystickShootMode() && w.time().realTime() - aim_.jumpedAt <= kAimGrace)
            Turret->transform().setLocalEulerAngles({0.f, aim_.beforeJump, 0.f});
        if (weapon) weapon->DoTheShoot();
        if (eng::ParticleSystem* ps = weaponParticles(weapon)) {
            ps->gameObject().setActive(false);
            ps->gameObject().setActive(true);
        }
        IsParticelOn = false;
        eng::log::info("SHooot now");
    }

    // Turret aim: snaps to the aim stick; a centred stick keeps the last heading.
    if (Th1 == 0.f && Tv1 == 0.f) {
        aim_.held = false;
    } else if (joystickShootMode() && Turret) {
        followAim(stickHeading(Th1, Tv1));
        Turret->transform().setLocalEulerAngles({0.f, aim_.heading, 0.f});
    }
}

void NewTankControls::followAim(float heading) {
    const double now = world().time().realTime();
    if (aim_.held) {
        // remainder() takes the short way round the circle: from 175 to -175 is a turn of 10
        // degrees, not 350, so crossing the back is not taken for a jump.
        const float turn = std::abs(std::remainder(heading - aim_.heading, 360.f));
        if (turn > kAimJump) {
            // Of several jumps in a row (a key up, then another), the direction before the first.
            if (now - aim_.jumpedAt > kAimGrace) aim_.beforeJump = aim_.heading;
            aim_.jumpedAt = now;
        }
    } else {
        // A fresh hold forgets earlier jumps, so a quick second pull cannot be turned back to a
        // heading from the first.
        aim_.jumpedAt = -1e9;
    }
    aim_.heading = heading;
    aim_.held = true;
}

void AutoRotateTowardsCursor::start() {
    restLocal_ = transform().localRotation();
}

void AutoRotateTowardsCursor::update() {
    if (!inLevelScene(world())) return;
    if (joystickShootMode()) {
        // Restores the mount pose once, on the first frame after the mode changes; later frames
        // leave the turret alone.
        if (turned_) transform().setLocalRotation(restLocal_);
        turned_ = false;
        return;
    }
    if (!Cursor) return;
    turned_ = true;
    eng::Transform& t = transform();
    vec3 d = Cursor->transform().position() - t.position();
    float heading = std::atan2(d.x, d.z) * 180.f / 3.1415927f;
    // The pitch is the rotation's x component taken as degrees: 0 for an upright turret.
    eng::quat target = eng::eulerToQuat({t.rotation().x, heading, 0.f});
    // At 60 frames per second this covers two thirds of the remaining turn, and from 1/40 s per
    // frame it snaps.
    t.setRotation(eng::slerpClamped(t.rotation(), target, world().time().deltaTime() * 40.f));
}

void TankController::update() {
    eng::World& w = world();
    h1 = axis(w, "Horizontal");
    v1 = axis(w, "Vertical");
    if (h1 == 0.f && v1 == 0.f) return;
    transform().setLocalEulerAngles({0.f, stickHeading(h1, v1), 0.f});
    transform().translate(transform().forward() * w.time().deltaTime() * 5.f);
}

void testing::update() {
    // The engine's smoothed axes: the raw ones followed at three units per second.
    eng::World& w = world();
    float step = 3.f * w.time().deltaTime();
    // Takes the raw value once it is within one step, so the result never overshoots or jitters
    // around it. With frames of 0.02 s the step is 0.06, and going from 0 to 1 takes 17 frames.
    auto follow = [step](float current, float raw) {
        float d = raw - current;
        return std::abs(d) <= step ? raw : current + (d > 0.f ? step : -step);
    };
    h1 = follow(h1, axis(w, "Horizontal"));
    v1 = follow(v1, axis(w, "Vertical"));
    if (h1 == 0.f && v1 == 0.f) return;
    transform().setLocalEulerAngles({0.f, stickHeading(h1, v1), 0.f});
}
