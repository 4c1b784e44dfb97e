// The level's counters and HUD: enemies left and shells left decide a level's end (last enemy down:
// win after two seconds; last shell fired: fail two seconds after its shells have landed, unless
// they won the level). The HUD shows the aim stick and FIRE exactly while
// joystick-shoot mode is in force. HUDClass holds the HUD's elements and controls;
// TimeHandler is the offer countdown of the fail screen.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"

class LevelStats final : public eng::Component {
    ENG_COMPONENT(LevelStats)
public:
    int Alive = 0;
    int TotalAlive = 0;
    int TotalBullets = 0;
    int CurrentBullets = 0;
    int LevelReward = 0;
    bool DieLock = false;
    template <class V>
    void fields(V& v) {
        // The visitor sees the string, not the C++ name, so renaming a member alone leaves its
        // visible name as it was.
        v("Alive", Alive);
        v("TotalAlive", TotalAlive);
        v("TotalBullets", TotalBullets);
        v("CurrentBullets", CurrentBullets);
        v("LevelReward", LevelReward);
        v("DieLock", DieLock);
    }
    template <class V>
    static void methods(V& v) {
        v("EnemyDown", &LevelStats::EnemyDown);
    }

    void start() override;
    void update() override;
    void EnemyDown1();
    void BulletDown1();
    void ResetBullets();
    void CheckForLevelComplete();
    void EnemyDown() {}

    // The level's numbers for the result screens. A shot is a BulletDown1 (the special shot too);
    // each shot launches a shell from every muzzle of the player's gun, and a shell of the player's
    // that strikes an enemy is a hit. The time of play runs while the HUD is up, the level is
    // neither won nor lost and the pause screen is not up, in game time.
    int ShotsFired() const { return shotsFired_; }
    int ShellsFired() const { return shellsFired_; }
    int ShellsHit() const { return shellsHit_; }
    float PlaySeconds() const { return playSeconds_; }
    int EnemiesDestroyed() const { return TotalAlive - std::max(Alive, 0); }
    // Hits over shells fired, 0..1 (0 before the first shot).
    float Accuracy() const;
    void ShellHit() { ++shellsHit_; }

private:
    eng::Routine LevelCompleteAfterDelay();
    void writeEnemies();
    void writeBullets();
    int shotsFired_ = 0, shellsFired_ = 0, shellsHit_ = 0;
    float playSeconds_ = 0.f;
};

// Of its elements this class switches only Fire and Turrent itself. KILLS and Bullets are written
// by LevelStats, which reaches the HUD through the game manager, and each of these four is tested
// for null before use.
class HUDClass final : public eng::Component {
    ENG_COMPONENT(HUDClass)
public:
    eng::Ref<eng::Image> PlayerHealth;
    eng::Ref<eng::Text> KILLS;
    eng::Ref<eng::Text> Bullets;
    eng::Ref<eng::GameObject> Fire, Turrent, Base, Basetut, Turrettut, Firetut;
    eng::Ref<eng::Image> SpecialAttackFiller;
    eng::Ref<eng::GameObject> ShootJoyStickNob;
    eng::Ref<eng::Text> Leveltxt;
    template <class V>
    void fields(V& v) {
        v("PlayerHealth", PlayerHealth);
        v("KILLS", KILLS);
        v("Bullets", Bullets);
        v("Fire", Fire);
        v("Turrent", Turrent);
        v("Base", Base);
        v("Basetut", Basetut);
        v("Turrettut", Turrettut);
        v("Firetut", Firetut);
        v("SpecialAttackFiller", SpecialAttackFiller);
        v("ShootJoyStickNob", ShootJoyStickNob);
        v("Leveltxt", Leveltxt);
    }
    template <class V>
    static void methods(V& v) {
        v("PauseButton", &HUDClass::PauseButton);
        // Belongs with UnSetTouchUp: a control bound to the press alone would leave ShootNow set
        // after release.
        v("SetTouchDown", &HUDClass::SetTouchDown);
        v("UnSetTouchUp", &HUDClass::UnSetTouchUp);
    }
    void fixedUpdate() override;
    void PauseButton();
    void SetTouchDown();
    void UnSetTouchUp();
};

// True in joystick-shoot mode: the scheme is 1 and the stored tank is not the touch-only tank 3.
bool joystickShootMode();

// Counts down by frame time; on expiry it reports the failure, swaps the offer for the fail panel
// and disables itself.
class TimeHandler final : public eng::Component {
    ENG_COMPONENT(TimeHandler)
public:
    eng::Ref<eng::Text> TimerText;
    eng::Ref<eng::Image> CountDownImage;
    // Overwritten by start, so a different length has to be set in totalduration.
    float timeLeft = 0.f;
    float totalduration = 10.f;
    template <class V>
    void fields(V& v) {
        v("TimerText", TimerText);
        v("CountDownImage", CountDownImage);
        v("timeLeft", timeLeft);
        v("totalduration", totalduration);
    }
    void start() override;
    void update() override;
};

// Ends a level by arrival instead of by kills: LevelStats::Alive is not consulted, so enemies may
// still be standing.
class OnReachComplete final : public eng::Component {
    ENG_COMPONENT(OnReachComplete)
public:
    void onTriggerEnter(eng::GameObject& other) override;
};

// Holds data only: the list is exposed to the field visitor and the class adds no behaviour of its
// own.
class BonusLevelEnemyManager final : public eng::Component {
    ENG_COMPONENT(BonusLevelEnemyManager)
public:
    std::vector<eng::Ref<eng::GameObject>> Enemies;
    template <class V>
    void fields(V& v) {
        v("Enemies", Enemies);
    }
};
