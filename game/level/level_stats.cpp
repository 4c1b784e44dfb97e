/*
 * Counts enemies and shells for the level, writes them to the HUD and triggers the win or loss
 * through ZuvTankGameManager. EnemyDown1 and BulletDown1 change the counts; update() adds play
 * time only while the HUD is active, so hiding the HUD also stops that clock. HUDClass turns
 * touches into the manager's ShootNow and shows its controls by joystickShootMode(). TimeHandler
 * counts down an offer and then uncovers the fail panel, choosing what to hide by the manager's
 * IsOutOfBullets, which BulletDown1 sets.
 */
#include "game/level/level_stats.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_tutorial.h"
#include "game/menus/level_fail.h"
#include "game/services/analytics/analytics_catalogue.h"
#include "game/tank/weapon_controller.h"

using eng::Routine;

void LevelStats::start() {
    // Alive must hold the full count by now, since the HUD text and EnemiesDestroyed() are
    // measured from this total.
    TotalAlive = Alive;
    writeEnemies();
    eng::log::info("ENEMIES ALIVE : " + std::to_string(Alive));
    ResetBullets();
}

namespace {
HUDClass* hud() {
    ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    return gm ? gm->hUDClass.get() : nullptr;
}
}  // namespace

void LevelStats::writeEnemies() {
    // With TotalAlive 5 and Alive 2 the text reads ENEMIES 3 / 5.
    if (HUDClass* h = hud(); h && h->KILLS)
        h->KILLS->setText("ENEMIES " + std::to_string(TotalAlive - Alive) + " / " +
                          std::to_string(TotalAlive));
}

void LevelStats::writeBullets() {
    if (HUDClass* h = hud(); h && h->Bullets)
        h->Bullets->setText("Bullets " + std::to_string(CurrentBullets) + " / " +
                            std::to_string(TotalBullets));
}

void LevelStats::ResetBullets() {
    // Refills the count only; DieLock, the shot totals and the accuracy stay as they were.
    CurrentBullets = TotalBullets;
    writeBullets();
}

void LevelStats::EnemyDown1() {
    Alive -= 1;
    writeEnemies();
    if (Alive <= 0) startRoutine(LevelCompleteAfterDelay());
}

void LevelStats::CheckForLevelComplete() {
    if (Alive <= 0) startRoutine(LevelCompleteAfterDelay());
}

Routine LevelStats::LevelCompleteAfterDelay() {
    if (HUDClass* h = hud()) h->gameObject().setActive(false);
    co_await eng::seconds(2.f);
    // The manager is looked up after the wait, because a pointer taken before it could be stale by
    // now.
    if (ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get()) gm->LevelComplete();
}

namespace {
// The shells a shot of the player's gun launches: one from every muzzle (TankWeaponController).
int shellsPerShot() {
    ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    const TankWeaponController* gun =
        gm && gm->Player ? gm->Player->getComponentInChildren<TankWeaponController>() : nullptr;
    if (!gun) return 1;
    int n = 0;
    for (const eng::Ref<eng::GameObject>* muzzle : {&gun->Nozzle, &gun->Nozzle1, &gun->Nozzle2})
        n += *muzzle ? 1 : 0;
    // Two muzzles set and one empty give 2; none set still gives 1, so a shot never counts as zero
    // shells.
    return std::max(n, 1);
}
}  // namespace

void LevelStats::update() {
    ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    ZuvScreensManager* sm = screens();
    HUDClass* h = hud();
    if (!gm || !h || !h->gameObject().activeInHierarchy() || gm->gamestate != GameState::Playing) return;
    // A closing interstitial lets the game run on under the pause screen; the player is not playing.
    if (sm && (sm->IsLevelComplete || sm->IsLevelFail || sm->PauseBool)) return;
    playSeconds_ += world().time().deltaTime();
}

float LevelStats::Accuracy() const {
    if (shellsFired_ <= 0) return 0.f;
    // 6 hits from 8 shells give 0.75, and 9 hits from 8 are held at 1. The casts avoid integer
    // division, which would turn 6 / 8 into 0.
    return std::min(1.f, static_cast<float>(shellsHit_) / static_cast<float>(shellsFired_));
}

void LevelStats::BulletDown1() {
    ++shotsFired_;
    shellsFired_ += shellsPerShot();
    CurrentBullets -= 1;
    writeBullets();
    eng::log::info("Bullets Left : " + std::to_string(CurrentBullets));
    // DieLock lets the failure through once: after ResetBullets refills the count, reaching 0
    // again does not call LevelFailed while the lock is set.
    if (CurrentBullets == 0 && !DieLock) {
        DieLock = true;
        if (ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get()) {
            // Set before the call, so the flag already holds when LevelFailed runs; TimeHandler
            // reads it later to pick the offer panel.
            gm->IsOutOfBullets = true;
            gm->LevelFailed(FailCause::Ammunition);
        }
        eng::log::info("Out of Bullets");
    }
}

// ---------------------------------------------------------------------------------------------

bool joystickShootMode() {
    ZuvScreensManager* sm = screens();
    int scheme = sm ? sm->ControlType : 0;
    return scheme == 1 && GameConstants::GetContant(keys::SelectedTank) != 3;
}

void HUDClass::fixedUpdate() {
    // Both controls follow the mode in force, whichever way it came (the stored scheme at the
    // start, or a switch in the pause screen mid-level): hiding FIRE once left it hidden for good.
    const bool joystick = joystickShootMode();
    if (Fire) Fire->setActive(joystick);
    if (Turrent) Turrent->setActive(joystick);
}

void HUDClass::PauseButton() {
    if (ZuvScreensManager* sm = screens()) ZuvScreensManager::create(sm->PauseScreen);
    // Stops time for the whole world; Resume, Retry and MenuSelect in Pause each set the scale
    // back to 1.
    world().time().setTimeScale(0.f);
}

void HUDClass::SetTouchDown() {
    if (GameplayTutHandler* tut = GameplayTutHandler::Instance.get()) tut->ShiftToNextTut();
    if (ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get()) gm->ShootNow = true;
}

void HUDClass::UnSetTouchUp() {
    if (ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get()) gm->ShootNow = false;
}

// ---------------------------------------------------------------------------------------------

void TimeHandler::start() {
    timeLeft = totalduration;
}

void TimeHandler::update() {
    timeLeft -= world().time().deltaTime();
    // Truncation shows 9.7 as 9 and keeps a last value of -0.02 at 0 rather than -1.
    if (TimerText) TimerText->setText(std::to_string(static_cast<int>(std::trunc(timeLeft))));
    // 4 seconds left of 10 fill 0.4; a zero duration is kept out of the division.
    if (CountDownImage) CountDownImage->setFillAmount(totalduration > 0.f ? timeLeft / totalduration : 0.f);
    if (timeLeft >= 0.f) return;
    // The offer has run out. This component sits on the offer panel hidden below, so this runs once.
    ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    ZuvScreensManager* sm = screens();
    bool challenge = world().scenes().activeName() == "DailyBonus";
    const int level = sm ? sm->LevelTeller : 0;
    LevelFailScript* fail = liveFailScreen();
    // A missing manager falls to the health branch, which also asks for the fail ad.
    if (gm && gm->IsOutOfBullets) {
        analytics::progression(analytics::Status::Fail,
                               challenge ? std::string(analytics::text::FailChallangeLevelDueToLessBullets)
                                         : analytics::text::DueToLessBulletsFailLevel(level));
        if (fail && fail->BulletPanel) fail->BulletPanel->setActive(false);
    } else {
        analytics::progression(analytics::Status::Fail,
                               challenge ? std::string(analytics::text::FailChallangeLevelDueToLessHealth)
                                         : analytics::text::DueToLessHealthFailLevel(level));
        if (fail) fail->ShowFailAd();
        if (fail && fail->RevivePanel) fail->RevivePanel->setActive(false);
    }
    if (fail && fail->FailPanel) fail->FailPanel->setActive(true);
    // A countdown that is not on the panel it hides would run out again every frame: stop it here.
    setEnabled(false);
}

void OnReachComplete::onTriggerEnter(eng::GameObject& other) {
    if (!other.compareTag("Player")) return;
    // Reaching the trigger ends the level without looking at the enemy count.
    if (ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get()) gm->LevelCompleteBE();
}
