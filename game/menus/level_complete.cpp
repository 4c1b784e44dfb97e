/*
 * Runs the screen after a won level: it opens the next level, pays the round's coins and leads the
 * player on. Payment passes through takeReward, which lets one claim through, and then ShowClaim
 * waits before AfterClaim picks the way on. A regular level continues by itself through
 * NextLevelButton, while a daily challenge is paid without a press and offers only the way back.
 * LevelTeller, held by the screens manager, is the level just played and is raised before the next
 * scene loads.
 */
#include "game/menus/level_complete.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/services/device.h"
#include "game/core/audio_manager.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/menus/coins_fx.h"
#include "game/menus/screen_helpers.h"
#include "game/services/ads/links.h"
#include "game/services/ads/my_pkg_manager.h"
#include "game/services/analytics/analytics_catalogue.h"

using analytics::Status;
namespace text = analytics::text;

namespace {

// Without a game manager the round counts as 0 coins: the label reads "X0$" and the claim credits
// nothing.
int earned() {
    ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    return gm ? gm->EarnedThisRound : 0;
}

int levelTeller() {
    ZuvScreensManager* sm = screens();
    return sm ? sm->LevelTeller : 0;
}

}  // namespace

void levelcompleteScript::awake() {
    menus::registerIfNone(Instance, this);
    if (VornaPkg::placements().BannerAd)
        if (auto* a = menus::adService()) a->ShowAdmobBanner("bottom");
}

void levelcompleteScript::onDestroy() {
    menus::endRewardFlow();
    // Not tied to the placement switch, so a banner shown in awake is hidden even if the switch
    // has changed since.
    if (auto* a = menus::adService()) a->HideAdmobBanner();
}

// Time is set running first, since the coins fly in game time. LevelLock rises by one only when
// the level played has reached it: with both at 4 it becomes 5, while replaying level 2 leaves it
// at 4.
void levelcompleteScript::start() {
    world().time().setTimeScale(1.f);
    startRoutine(WinInterstitial());
    playSound("levelcomplete");
    if (EarnedDollar) EarnedDollar->setText("X" + std::to_string(earned()) + "$");
    // Only a won regular level opens the next one: a challenge won while LevelTeller stands at the
    // newest open level must not open a level nobody has played.
    if (regularLevel() && levelTeller() >= GameConstants::GetContant(keys::LevelLock))
        GameConstants::SetContant(keys::LevelLock, GameConstants::GetContant(keys::LevelLock) + 1);
    if (ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get()) gm->gamestate = GameState::ClaimTime;
    ActiveRewardSection();
    ZuvScreensManager* sm = screens();
    // The challenge has no choice between plain and doubled reward, so the section is hidden and
    // the plain one claimed at once. The way back is shown here too, because AfterClaim returns
    // before showing it when LevelTeller has reached max_level.
    if (sm && sm->LevelToLoad == "DailyBonus") {
        analytics::progression(Status::Complete,
                               text::CompleteChallangeLevel(GameConstants::GetContant(keys::BonusLevels)));
        if (RewardSection) RewardSection->setActive(false);
        GetSimpleReward();
        showChallengeNext();
    } else {
        analytics::progression(Status::Complete, text::CompleteLevel(levelTeller()));
    }
}

void levelcompleteScript::ActiveRewardSection() {
    if (UIAnim) UIAnim->play("LevelEndEffect1");
}

eng::Routine levelcompleteScript::WinInterstitial() {
    co_await eng::seconds(0.4f);
    if (VornaPkg::placements().WinInter)
        if (auto* a = menus::adService()) a->ShowAdmobInterstitial(VornaPkg::InterstitialPlacement::LevelWin);
}

// Tests and marks in one step, so a second press finds the reward gone. Code that pays this reward
// must ask here before crediting.
bool levelcompleteScript::takeReward() {
    if (rewardTaken_) {
        eng::log::warn("the level's reward was paid already; nothing more is paid");
        return false;
    }
    rewardTaken_ = true;
    return true;
}

void levelcompleteScript::GetSimpleReward() {
    if (!takeReward()) return;
    playSound("ButtonClick");
    analytics::progression(Status::Start, text::SkipDoubleRewardFromLevel(levelTeller()));
    // The balance is stored before the coins fly, so a player who leaves during the claim's wait
    // loses no coins.
    creditCoins(origin.get(), earned());
    startClaim();
}

// Pays nothing and leaves rewardTaken_ alone, so the plain reward can still be claimed if no video
// plays.
void levelcompleteScript::DoubleRewardCall() {
    playSound("ButtonClick");
    analytics::progression(Status::Start, text::OnDoubleRewardButtonClickOnLevel(levelTeller()));
    if (ZuvScreensManager* sm = screens()) sm->adReward = AdRewardType::DoubleReward;
    if (auto* a = menus::adService()) a->ShowAdmobRewardedVideo("doublecoin");
}

void levelcompleteScript::startClaim() {
    startRoutine(ShowClaim());
}
void levelcompleteScript::CallAfterCalimwithdelay() {
    startClaim();
}
void levelcompleteScript::SetTImeTOOne() {
    world().time().setTimeScale(1.f);
}

eng::Routine levelcompleteScript::ShowClaim() {
    // Hidden before the wait, so its buttons cannot be pressed during the two seconds.
    if (RewardSection) RewardSection->setActive(false);
    co_await eng::seconds(2.f);
    AfterClaim();
}

void levelcompleteScript::AfterClaim() {
    // The player left through a button in the frame the wait ran out: that choice stands.
    if (world().scenes().loading()) return;
    // Past the last level nothing moves on by itself; the screen stays until the player chooses.
    if (levelTeller() >= max_level) return;
    if (regularLevel()) {
        NextLevelButton();
    } else {
        showChallengeNext();
    }
}

void levelcompleteScript::showChallengeNext() {
    // Without a way back to show, the other buttons stay, so the player is not left without an
    // exit.
    if (!ChallengeNext) return;
    ChallengeNext->setActive(true);
    // The way back stands where the ways on were: they go, so that nothing lies under it.
    if (WhatsNExt) WhatsNExt->setActive(false);
}

// LevelTeller has to stay below max_level. If that were 10, level 8 would lead on to 9, and level
// 9 would count as the last.
bool levelcompleteScript::atLastLevel() const {
    return levelTeller() + 1 >= max_level;
}

void levelcompleteScript::toLevelSelection() {
    if (ZuvScreensManager* sm = screens()) sm->ToLevelSelection = true;
    ZuvScreensManager::loadWithOverlay("Menu");
}

// Also called by AfterClaim, so it runs without a press. A challenge lies outside the level order:
// it returns to the menu with LevelTeller unchanged.
void levelcompleteScript::NextLevelButton() {
    playSound("ButtonClick");
    ZuvScreensManager* sm = screens();
    if (!regularLevel()) {
        world().time().setTimeScale(1.f);
        ZuvScreensManager::loadWithOverlay("Menu");
        return;
    }
    analytics::progression(Status::Start, text::OnNextLevelButtonClickFromLevel(levelTeller()));
    world().time().setTimeScale(1.f);
    if (atLastLevel()) {
        toLevelSelection();
        return;
    }
    // The scene name is the same for each level, so the raised LevelTeller is what marks the next
    // one.
    if (sm) sm->LevelTeller += 1;
    ZuvScreensManager::loadWithOverlay("RealGamePlay");
}

void levelcompleteScript::MenuSelect() {
    playSound("ButtonClick");
    analytics::progression(Status::Start, text::GamePlayToMainMenuFromLevel(levelTeller()));
    world().time().setTimeScale(1.f);
    menus::createScreen(&ZuvScreensManager::Loading);
    // Both values outlast this scene; left set, they would make the next dialog open a challenge
    // or reward panel.
    ZuvScreensManager::IsChallangeLevelOn = false;
    if (ZuvScreensManager* sm = screens()) sm->adReward = AdRewardType::None;
    world().scenes().loadAsync("Menu");
}

void levelcompleteScript::ShopButton() {
    ZuvScreensManager* sm = screens();
    if (sm) sm->flow = Flow::TankSelection;
    world().time().setTimeScale(1.f);
    // After the last regular level there is no next one to choose a tank for, so level selection
    // replaces the garage and LevelTeller stays within its limit.
    if (regularLevel() && atLastLevel()) {
        toLevelSelection();
        return;
    }
    if (sm) sm->LevelTeller += 1;
    ZuvScreensManager::loadWithOverlay("TankSelection");
}

void levelcompleteScript::RateUsScript() {
    if (auto* d = world().system<eng::Device>()) VornaPkg::openStorePage(d->packageIdentifier());
}
