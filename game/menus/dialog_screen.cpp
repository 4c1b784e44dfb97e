/*
 * Runs the reward dialog from state that outlives it: the pending kind in adReward and the static
 * IsChallangeLevelOn decide in start which panels appear. The button handlers then change that
 * same state, so what they leave behind is what the next dialog opens with. On the challenge,
 * start stops game time, and the handlers that leave the panel must set it going again. The second
 * component keeps a reward listener registered while it is enabled.
 */
#include "game/menus/dialog_screen.h"

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/services/device.h"
#include "engine/store/store.h"
#include "game/core/audio_manager.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/level/gameplay_tutorial.h"
#include "game/menus/daily_reward.h"
#include "game/menus/screen_helpers.h"
#include "game/services/ads/links.h"
#include "game/services/ads/my_pkg_manager.h"
#include "game/services/analytics/analytics_catalogue.h"

using analytics::Status;
namespace text = analytics::text;

// An index past the end or an empty slot shows nothing, so a dialog may be set up with fewer
// panels.
void DialogScreenScript::showPanel(std::size_t index) {
    if (index < Dialogs.size() && Dialogs[index]) Dialogs[index]->setActive(true);
}

void DialogScreenScript::start() {
    ZuvScreensManager* sm = screens();
    switch (sm ? sm->adReward : AdRewardType::None) {
    case AdRewardType::DoubleReward:
        showPanel(0);
        analytics::progression(Status::Start, text::DoubleRewardPanelOpen);
        break;
    case AdRewardType::CashReward:
        showPanel(1);
        analytics::progression(Status::Start, text::GetCashRewardPanelOpen);
        break;
    case AdRewardType::Info: showPanel(2); break;
    case AdRewardType::Member: showPanel(3); break;
    default: break;
    }
    // Tested apart from the reward kind, so the challenge panel can open together with a reward
    // panel. Returning here keeps time running for plain reward dialogs.
    if (!ZuvScreensManager::IsChallangeLevelOn) return;
    analytics::progression(Status::Start, text::DailyChallengePanelOpen);
    const int bonus = GameConstants::GetContant(keys::BonusLevels);
    if (ChallangeLevelReward) {
        // For any other value the label keeps the text it was set up with.
        if (bonus == 1) ChallangeLevelReward->setText("1500");
        else if (bonus == 0) ChallangeLevelReward->setText("1000");
    }
    showPanel(kChallengePanel);
    // onDestroy does not undo this: any new way out of the challenge panel has to set the scale
    // back to 1 itself.
    world().time().setTimeScale(0.f);
}

void DialogScreenScript::onDestroy() {
    menus::endRewardFlow();
}

void DialogScreenScript::OnGetCashButtonClick() {
    playSound("ButtonClick");
    analytics::progression(Status::Start, text::OnGetCashRewardAdButtonClick);
    // The kind stays pending until something resets it, as BackFromDialog does; a dialog opened
    // before that shows panel 1 again.
    if (ZuvScreensManager* sm = screens()) sm->adReward = AdRewardType::CashReward;
    if (auto* a = menus::adService()) a->ShowAdmobRewardedVideo("doublecoin");
}

void DialogScreenScript::CashGive() {
    if (ZuvScreensManager* sm = screens()) sm->CashPrice(300);
}

void DialogScreenScript::OpenShop() {
    menus::createScreen(&ZuvScreensManager::Shop);
}

void DialogScreenScript::StartChallangeLevel() {
    // The lines below still reach the world through this component, so they rely on the removal
    // not taking effect on the spot.
    world().destroy(&gameObject());
    if (auto* a = menus::adService()) a->HideAdmobBanner();
    analytics::progression(Status::Start, text::StartChallangeLevel);
    if (GameplayTutHandler* tut = GameplayTutHandler::Instance.get()) tut->StartTut();
    world().time().setTimeScale(1.f);
    ZuvScreensManager::IsChallangeLevelOn = false;
    DailyReward::StartChallengeCountdown();
}

void DialogScreenScript::BackFromDialog() {
    playSound("ButtonClick");
    if (ZuvScreensManager* sm = screens()) sm->adReward = AdRewardType::None;
    // Only the challenge scene is left for the menu; over other scenes the dialog just closes.
    // Declining starts no countdown, so the challenge is not spent.
    if (world().scenes().activeName() == "DailyBonus") {
        analytics::progression(Status::Start, text::ChallangeToMainMenu);
        // The declined challenge is over: a later dialog must not show its panel and stop time.
        ZuvScreensManager::IsChallangeLevelOn = false;
        world().time().setTimeScale(1.f);
        ZuvScreensManager::loadWithOverlay("Menu");
    }
    world().destroy(&gameObject());
}

void DialogScreenScript::RateUsScript() {
    if (auto* d = world().system<eng::Device>()) VornaPkg::openStorePage(d->packageIdentifier());
}

// ---------------------------------------------------------------------------------------------

void NewBehaviourScript::onEnable() {
    // Registered under this component's address, the key by which onDisable removes it. The
    // callback ignores its argument and reads the shared rewardType.
    VornaPkg::MyPkgManager::GiveEarnedReward.add(this, [](const std::string&) {
        const std::string& kind = VornaPkg::MyGlobalValues::rewardType;
        if (kind == "doublecoin") eng::log::info("double coin");
        else if (kind == "skiplvl") eng::log::info(" coin");
    });
}

void NewBehaviourScript::onDisable() {
    VornaPkg::MyPkgManager::GiveEarnedReward.remove(this);
}

void NewBehaviourScript::ShowRewarded() {
    // Set before the video is requested, because the listener above reads it when the reward
    // arrives.
    VornaPkg::MyGlobalValues::rewardType = "doublecoin";
    if (auto* a = menus::adService()) a->ShowRewardedAdmobElseTovix("doublecoin");
}
