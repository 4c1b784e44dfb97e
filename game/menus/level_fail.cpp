/*
 * Opens with the offer that fits the defeat, more bullets or a revive, and turns each button press
 * into a video request, a scene load or a screen change. The offer buttons grant nothing
 * themselves: they leave the wanted reward kind in the screens manager and ask for a video. The
 * ways out of the level report the level number to analytics before they start a load.
 */
#include "game/menus/level_fail.h"

#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "game/core/audio_manager.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/menus/screen_helpers.h"
#include "game/services/ads/my_pkg_manager.h"
#include "game/services/analytics/analytics_catalogue.h"

using analytics::Status;
namespace text = analytics::text;

namespace {

// Without a screens manager the analytics labels fall back to level 0.
int levelTeller() {
    ZuvScreensManager* sm = screens();
    return sm ? sm->LevelTeller : 0;
}

void show(const eng::Ref<eng::GameObject>& o, bool on) {
    if (o) o->setActive(on);
}

// Both offers ask for the video under the same "doublecoin" name, so only adReward tells a revive
// from more bullets. It is set first, so that it already holds the right kind when the request
// goes out.
void requestVideo(AdRewardType kind) {
    if (ZuvScreensManager* sm = screens()) sm->adReward = kind;
    if (auto* a = menus::adService()) a->ShowAdmobRewardedVideo("doublecoin");
}

}  // namespace

void LevelFailScript::awake() {
    menus::registerIfNone(Instance, this);
    if (VornaPkg::placements().BannerAd)
        if (auto* a = menus::adService()) a->ShowAdmobBanner("bottom");
}

void LevelFailScript::onDestroy() {
    menus::endRewardFlow();
    if (auto* a = menus::adService()) a->HideAdmobBanner();
}

// Without a game manager the revive offer is shown, as for a destroyed tank.
void LevelFailScript::start() {
    ZuvScreensManager* sm = screens();
    if (sm) sm->IsLevelFail = true;
    show(FailPanel, false);
    ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    if (gm && gm->IsOutOfBullets) show(BulletPanel, true);
    else show(RevivePanel, true);
    playSound("levelfail");
    // The rest is one block that hangs on RestartButton: a screen without it leaves Tanks and
    // ChallangeFailText as they are. Outside regular levels both buttons are hidden and the
    // challenge text takes their place.
    if (!RestartButton) return;
    const bool regular = regularLevel();
    show(RestartButton, regular);
    show(Tanks, regular);
    if (!regular) show(ChallangeFailText, true);
}

void LevelFailScript::ShowFailAd() {
    startRoutine(EnableAd());
}

// The FailInter setting is read after the wait, so its value at that moment decides.
eng::Routine LevelFailScript::EnableAd() {
    co_await eng::seconds(0.6f);
    if (VornaPkg::placements().FailInter)
        if (auto* a = menus::adService())
            a->ShowAdmobInterstitial(VornaPkg::InterstitialPlacement::LevelFail);
}

void LevelFailScript::OnReviveButtonClick() {
    playSound("ButtonClick");
    analytics::progression(Status::Start, text::OnReviveButtonClickOnLevel(levelTeller()));
    requestVideo(AdRewardType::Revive);
}

void LevelFailScript::OnMoreBulletsButtonClick() {
    playSound("ButtonClick");
    analytics::progression(Status::Start, text::OnMoreBulletButtonClickOnLevel(levelTeller()));
    requestVideo(AdRewardType::MoreBullets);
}

void LevelFailScript::Retry() {
    playSound("ButtonClick");
    analytics::progression(Status::Start, text::RetryOnLevel(levelTeller()));
    // The time scale belongs to the world, so it goes back to 1 before the load; otherwise the new
    // scene could start slowed or paused.
    world().time().setTimeScale(1.f);
    ZuvScreensManager::loadWithOverlay("RealGamePlay");
    playSound("ButtonClick");
}

void LevelFailScript::TankSelection() {
    analytics::progression(Status::Start, text::GamePlayToTankSelectionFromLevel(levelTeller()));
    playSound("ButtonClick");
    world().time().setTimeScale(1.f);
    ZuvScreensManager::loadWithOverlay("TankSelection");
}

void LevelFailScript::Menu() {
    analytics::progression(Status::Start, text::GamePlayToMainMenuFromLevel(levelTeller()));
    playSound("ButtonClick");
    menus::createScreen(&ZuvScreensManager::Loading);
    ZuvScreensManager::IsChallangeLevelOn = false;
    // Drops the pending reward kind, so that a revive or bullets request does not follow the
    // player into the menu.
    if (ZuvScreensManager* sm = screens()) sm->adReward = AdRewardType::None;
    world().scenes().loadAsync("Menu");
}

void LevelFailScript::Shop() {
    // The position is read before this object is given up, because the shop opens in the same
    // place.
    const eng::vec3 at = transform().position();
    world().destroy(&gameObject());
    ZuvScreensManager* sm = screens();
    if (sm && sm->Shop) world().instantiate(*sm->Shop, at, eng::kIdentity);
}

void LevelFailScript::TankRevive() {
    if (ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get()) gm->Revive();
}
