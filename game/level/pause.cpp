/*
 * Opens with a banner and an interstitial when their placements are on, marks the game as paused,
 * and undoes the pause on the way out. HUDClass::PauseButton creates the screen and stops time;
 * PauseBool, set in start() and cleared in onDestroy(), tells LevelStats to hold its play clock.
 * The scheme chosen in switchAttack goes to the store and to the screens manager, whose copy
 * joystickShootMode() reads.
 */
#include "game/level/pause.h"

#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "game/core/audio_manager.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/services/ads/my_pkg_manager.h"
#include "game/services/analytics/analytics_catalogue.h"

namespace {

VornaPkg::MyPkgManager* ads() {
    return VornaPkg::MyPkgManager::Instance.get();
}

int levelTeller() {
    ZuvScreensManager* sm = screens();
    return sm ? sm->LevelTeller : 0;
}

}  // namespace

void Pause::awake() {
    VornaPkg::MyPkgManager* m = ads();
    if (!m) return;
    if (VornaPkg::placements().BannerAd) m->ShowAdmobBanner("bottom");
    if (VornaPkg::placements().PauseInter) m->ShowAdmobInterstitial(VornaPkg::InterstitialPlacement::Pause);
}

void Pause::start() {
    analytics::progression(analytics::Status::Start, analytics::text::OpenPauseOnLevel(levelTeller()));
    // Goes through switchAttack to set the sprites from the stored scheme, so opening the screen
    // also plays the click and logs the scheme.
    switchAttack(GameConstants::GetContant(keys::ControlType));
    if (world().scenes().activeName() == "DailyBonus" && restart) restart->interactable = false;
    if (ZuvScreensManager* sm = screens()) sm->PauseBool = true;
}

void Pause::onDestroy() {
    if (ZuvScreensManager* sm = screens()) sm->PauseBool = false;
    if (VornaPkg::MyPkgManager* m = ads()) m->HideAdmobBanner();
}

void Pause::switchAttack(int i) {
    // Only 1 means joystick-shoot mode to every reader; anything else (a tampered store) is touch.
    if (i != 1) i = 0;
    playSound("ButtonClick");
    GameConstants::SetContant(keys::ControlType, i);
    if (ZuvScreensManager* sm = screens()) sm->ControlType = i;
    if (i == 1) {
        analytics::progression(analytics::Status::Start, analytics::text::JoyStickShootSelected);
        if (TouchShoot) TouchShoot->sprite = Off;
        if (JoystickSHoot) JoystickSHoot->sprite = On;
    } else {
        analytics::progression(analytics::Status::Start, analytics::text::TouchShootSelected);
        if (TouchShoot) TouchShoot->sprite = On;
        if (JoystickSHoot) JoystickSHoot->sprite = Off;
    }
}

void Pause::Resume() {
    playSound("ButtonClick");
    analytics::progression(analytics::Status::Start, analytics::text::ResumeOnLevel(levelTeller()));
    // Destroying the screen leads to onDestroy, which clears PauseBool and hides the banner.
    world().destroy(&gameObject());
    world().time().setTimeScale(1.f);
}

void Pause::Retry() {
    playSound("ButtonClick");
    // A reload does not pass through Resume, so the 0 set by PauseButton has to be lifted here.
    world().time().setTimeScale(1.f);
    ZuvScreensManager::loadWithOverlay("RealGamePlay");
}

void Pause::MenuSelect() {
    playSound("ButtonClick");
    analytics::progression(analytics::Status::Start,
                           analytics::text::PauseToMainMenuFromLevel(levelTeller()));
    world().time().setTimeScale(1.f);
    // IsChallangeLevelOn is static and would keep its value in the menu; the pending reward is
    // dropped with it.
    ZuvScreensManager::IsChallangeLevelOn = false;
    if (ZuvScreensManager* sm = screens()) sm->adReward = AdRewardType::None;
    ZuvScreensManager::loadWithOverlay("Menu");
}
