// Driving and aiming of the player's tank. NewTankControls sits on the hull's root: it turns the hull
// body toward the drive stick, slides the whole tank, aims the turret from the aim stick and fires when
// the aim stick's knob is let go. The hull root itself never turns, so the turret mount under it keeps
// world headings. Nothing here moves outside the level scene (the garage shows the same templates).
#pragma once

#include "engine/core/game_object.h"
#include "engine/graphics/mesh_renderer.h"

class TankWeaponController;

// Heading in degrees about the vertical axis of a stick vector (x right, y up): 0 along +Z, 90 along
// +X, in (-180, 180].
float stickHeading(float x, float y);

// True only in the level scene: the active scene is the one the screen-flow manager loaded, and it is
// not the garage. Without a screen-flow manager nothing counts as the level scene.
bool inLevelScene(eng::World& world);

class NewTankControls final : public eng::Component {
    ENG_COMPONENT(NewTankControls)
public:
    eng::Ref<eng::MeshRenderer> Wheelrender;
    float wheelspeed = 0.f;
    float moveSpeed = 0.f;
    eng::Ref<eng::GameObject> Turret;
    eng::Ref<eng::GameObject> Base;
    eng::Ref<TankWeaponController> WeaponController;
    bool JoyStickWasUsing = false;
    bool IsParticelOn = false;
    float h1 = 0.f, v1 = 0.f;
    float Th1 = 0.f, Tv1 = 0.f;

    template <class V>
    void fields(V& v) {
        v("Wheelrender", Wheelrender);
        v("wheelspeed", wheelspeed);
        v("moveSpeed", moveSpeed);
        v("Turret", Turret);
        v("Base", Base);
        v("WeaponController", WeaponController);
        v("JoyStickWasUsing", JoyStickWasUsing);
        v("IsParticelOn", IsParticelOn);
    }

    void update() override;
    void Twist();

    // Keys let go together rarely come up in the same frame: releasing I and J leaves the stick
    // straight for a frame before the release fires. A jump of the aim's heading this close before
    // the release is undone, so the shot leaves along the direction held before it.
    static constexpr double kAimGrace = 0.1;  // real seconds
    static constexpr float kAimJump = 20.f;   // degrees in one frame: no finger or spring moves so

private:
    void zeroVelocity();
    void followAim(float heading);
    float lastLoggedScale_ = -1.f;
    struct AimMemory {
        bool held = false;
        float heading = 0.f;     // the aim's heading in the latest frame
        float beforeJump = 0.f;  // the heading held before the latest jumps
        double jumpedAt = -1e9;  // real time of the latest jump
    } aim_;
};

// Turns the turret toward the aim cursor in touch-shoot mode.
class AutoRotateTowardsCursor final : public eng::Component {
    ENG_COMPONENT(AutoRotateTowardsCursor)
public:
    eng::Ref<eng::GameObject> Cursor;
    template <class V>
    void fields(V& v) {
        v("Cursor", Cursor);
    }
    void start() override;
    void update() override;

private:
    // The turret's own pose on its mount, given back when joystick-shoot mode takes over mid-level:
    // from then on the aim stick alone turns the turret, through the mount.
    eng::quat restLocal_ = eng::kIdentity;
    bool turned_ = false;
};

// A plain drive: faces the drive stick at once and moves 5 units per second whatever the deflection.
class TankController final : public eng::Component {
    ENG_COMPONENT(TankController)
public:
    float h1 = 0.f, v1 = 0.f;
    void update() override;
};
