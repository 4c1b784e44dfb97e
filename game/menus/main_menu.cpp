/*
 * Connects the home screen's buttons to screens, scene loads and coin payments, and plays the
 * tank's shot with the crack it leaves. Play, settings, exit and the daily challenge destroy the
 * menu once the next screen exists, while the shop and the dialogs leave it in place. The daily
 * buttons are found by RewardName among the menu's children, both to attach their presses and to
 * read the reward amount. The crack image belongs to the menu but is driven by the tank's
 * component, which looks the menu up through MainMenu::Instance.
 */
#include "game/menus/main_menu.h"

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/services/device.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "game/core/audio_manager.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/menus/coins_fx.h"
#include "game/menus/daily_reward.h"
#include "game/menus/screen_helpers.h"
#include "game/services/ads/my_pkg_manager.h"
#include "game/services/analytics/analytics_catalogue.h"

using analytics::Status;
namespace text = analytics::text;

namespace {

using menus::createScreen;

// Without an ad service the request is simply dropped and the caller carries on, so no button
// depends on an ad being available.
void requestInterstitial(VornaPkg::InterstitialPlacement at) {
    if (VornaPkg::MyPkgManager* a = menus::adService()) a->ShowAdmobInterstitial(at);
}

void quitApplication(eng::World& w) {
    if (auto* d = w.system<eng::Device>()) d->quit();
}

// The daily countdowns of the daily buttons under this screen, by which button they are.
DailyReward* dailyButton(const eng::GameObject& root, std::string_view which) {
    // The first match wins. Null means that this menu has no such button, and the callers then
    // attach nothing or pay 0.
    for (DailyReward* d : root.getComponentsInChildren<DailyReward>(true))
        if (d->RewardName == which) return d;
    return nullptr;
}

}  // namespace

void MainMenu::awake() {
    menus::registerIfNone(Instance, this);
    // The daily buttons carry their countdowns; what a press starts or pays is this screen's.
    if (DailyReward* d = dailyButton(gameObject(), "DailyChallange"))
        if (auto* b = d->gameObject().getComponent<eng::Button>())
            b->onClick.addListener([this] { PressDailyTaskButton(); });
    // The listener captures this screen directly; that fits because the button is one of the
    // screen's own children.
    if (DailyReward* d = dailyButton(gameObject(), "DailyReward"))
        if (auto* b = d->gameObject().getComponent<eng::Button>())
            b->onClick.addListener([this] { PressDailyRewardButton(); });
}

void MainMenu::start() {
    // The fail screen's Menu button leaves the time scale as it was, so a slowed or stopped clock
    // from the level is put right here.
    world().time().setTimeScale(1.f);
    startMenuMusic();
}

void MainMenu::PressPlayButton() {
    analytics::progression(Status::Start, text::OnPlayButtonClick);
    if (VornaPkg::placements().OpenAppInt) requestInterstitial(VornaPkg::InterstitialPlacement::OpenApp);
    createScreen(&ZuvScreensManager::LevelSelection);
    playSound("ButtonClick");
    world().destroy(&gameObject());
}

void MainMenu::PressSettingsButton() {
    playSound("ButtonClick");
    analytics::progression(Status::Start, text::OnSettingButtonClick);
    createScreen(&ZuvScreensManager::Settings);
    world().destroy(&gameObject());
}

// The menu is not destroyed here, so the shop opens in addition to it.
void MainMenu::Shop() {
    createScreen(&ZuvScreensManager::Shop);
    playSound("ButtonClick");
}

void MainMenu::CallInfo() {
    analytics::progression(Status::Start, text::OnInfoButtonClick);
    // Info and member open the same dialog screen, and adReward tells them apart. It is therefore
    // set before the dialog is created.
    if (ZuvScreensManager* sm = screens()) sm->adReward = AdRewardType::Info;
    createScreen(&ZuvScreensManager::DialogScreen);
    playSound("ButtonClick");
}

void MainMenu::OpenMemberDialog() {
    if (ZuvScreensManager* sm = screens()) sm->adReward = AdRewardType::Member;
    createScreen(&ZuvScreensManager::DialogScreen);
    playSound("ButtonClick");
}

void MainMenu::OnExitButtonClick() {
    playSound("ButtonClick");
    createScreen(&ZuvScreensManager::ExitScreen);
    world().destroy(&gameObject());
}

void MainMenu::Quit() {
    playSound("ButtonClick");
    analytics::progression(Status::Start, text::OnQuitButtonClick);
    eng::log::info("QUIT!!!");
    quitApplication(world());
}

void MainMenu::buttoncoin() {
    creditCoins(origin.get(), 10);
}

void MainMenu::PressDailyTaskButton() {
    analytics::progression(Status::Start, text::OnDailyTaskButtonClick);
    playSound("ButtonClick");
    createScreen(&ZuvScreensManager::Loading);
    // Past the last challenge the cycle starts over; so does a damaged or tampered count.
    const int bonus = GameConstants::GetContant(keys::BonusLevels);
    // With MaxChallanges at 2 the valid counts are 0 and 1; a stored 2 becomes 0. The correction
    // is saved before the count is read again below, so the teller gets the corrected number.
    if (bonus >= MaxChallanges || bonus < 0) GameConstants::SetContant(keys::BonusLevels, 0);
    if (ZuvScreensManager* sm = screens()) {
        sm->BonusLevelTeller = GameConstants::GetContant(keys::BonusLevels);
        // The value also keeps challenge wins out of the star records, which are kept for
        // "RealGamePlay" only.
        sm->LevelToLoad = "DailyBonus";
    }
    world().scenes().loadAsync("TankSelection");
    world().destroy(&gameObject());
}

// The button's own amount: what the last level happened to earn (nothing, or a challenge's 1500)
// is that level's business, already paid by its own screen.
int MainMenu::dailyRewardAmount() const {
    const DailyReward* d = dailyButton(gameObject(), "DailyReward");
    return d ? d->RewardToEarn : 0;
}

void MainMenu::PressDailyRewardButton() {
    analytics::progression(Status::Start, text::ClaimDailyReward);
    // The amount is read from the button at the moment of the press; without that button the claim
    // credits 0.
    creditCoins(DailyRewardOrigin.get(), dailyRewardAmount());
    GameConstants::store().setString(keys::Timer2, "Standby");
}

// ---------------------------------------------------------------------------------------------

void MainMenuTankShootHandler::EnableParticleOnShoot() {
    playSound("Shoot");
    if (ShootParticle) ShootParticle->play();
    // The crack follows in a routine, so the call from the firing animation returns at once.
    startRoutine(ShowCrack());
}

eng::Routine MainMenuTankShootHandler::ShowCrack() {
    co_await eng::seconds(0.25f);
    // The player may have left the menu during the wait, so the live menu is looked up now and not
    // carried over from before it.
    if (MainMenu* menu = menus::live(MainMenu::Instance); menu && menu->CrackImage)
        menu->CrackImage->setActive(true);
    // Started only once the crack has been shown, so that its display time counts from that
    // moment.
    startRoutine(DisableCrack());
}

eng::Routine MainMenuTankShootHandler::DisableCrack() {
    // The clip's length is copied before the wait, and the menu is looked up again after it, since
    // it may be gone by then. Without a clip the length stays 0 and the crack is hidden after a
    // wait of no length.
    float length = 0.f;
    if (MainMenu* menu = menus::live(MainMenu::Instance); menu && menu->CrackAnimation)
        length = menu->CrackAnimation->length;
    co_await eng::seconds(length);
    if (MainMenu* menu = menus::live(MainMenu::Instance); menu && menu->CrackImage)
        menu->CrackImage->setActive(false);
}

// ---------------------------------------------------------------------------------------------

void ExitHandler::awake() {
    // The exit ad is requested as the confirmation opens, not when the player confirms, so going
    // back does not avoid the request.
    if (VornaPkg::placements().ExitAd) requestInterstitial(VornaPkg::InterstitialPlacement::Exit);
}

void ExitHandler::OnExitButtonClick() {
    playSound("ButtonClick");
    quitApplication(world());
}

// The menu destroyed itself when it opened this screen, so going back has to create a new one.
void ExitHandler::OnBackButtonClick() {
    createScreen(&ZuvScreensManager::MainMenu);
    playSound("ButtonClick");
    world().destroy(&gameObject());
}

void EpisodeSelection::BackButton() {
    createScreen(&ZuvScreensManager::MainMenu);
    world().destroy(&gameObject());
}

// No episode is handed on: the level map takes its open levels and its zone from the stored
// progress alone.
void EpisodeSelection::EpisodeButton() {
    createScreen(&ZuvScreensManager::LevelSelection);
    world().destroy(&gameObject());
}
