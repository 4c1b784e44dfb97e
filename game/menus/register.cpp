/*
 * Makes the menu components known to the content system and connects the reward payments of the ad
 * service to the menus. The ad controller calls the two slots filled at the end when a rewarded
 * video has earned its reward, and each slot forwards the call to the screen manager.
 */
#include "game/register.h"
#include "engine/core/component_type.h"
#include "game/core/screens_manager.h"
#include "game/menus/coins_fx.h"
#include "game/menus/daily_reward.h"
#include "game/menus/dialog_screen.h"
#include "game/menus/level_complete.h"
#include "game/menus/level_fail.h"
#include "game/menus/level_result.h"
#include "game/menus/level_selection.h"
#include "game/menus/main_menu.h"
#include "game/menus/shop.h"
#include "game/menus/time_manager.h"
#include "game/services/ads/reward_payments.h"

void game::registerMenuTypes() {
    using eng::ComponentRegistry;
    ComponentRegistry::add<MainMenu>();
    ComponentRegistry::add<MainMenuTankShootHandler>();
    ComponentRegistry::add<ExitHandler>();
    ComponentRegistry::add<EpisodeSelection>();
    ComponentRegistry::add<LevelSelection>();
    ComponentRegistry::add<levelcompleteScript>();
    ComponentRegistry::add<LevelFailScript>();
    ComponentRegistry::add<LevelResult>();
    ComponentRegistry::add<BestStars>();
    ComponentRegistry::add<DialogScreenScript>();
    ComponentRegistry::add<NewBehaviourScript>();
    ComponentRegistry::add<CoinsCollectFx>();
    ComponentRegistry::add<ShopScript>();
    ComponentRegistry::add<DailyReward>();
    ComponentRegistry::add<TimeManager>();
    // The ad service pays the two rewards the menus own through these slots (unless something,
    // a test for instance, has taken them already).
    using VornaPkg::RewardPayments;
    // A slot that is already filled is kept, so a second call of this function leaves the slots as
    // they are.
    if (!RewardPayments::DoubleRewardClaim)
        RewardPayments::DoubleRewardClaim = [] {
            // The manager is looked up when the reward is paid, not captured here, so the slot
            // holds no pointer that could go stale. Without a manager the call does nothing.
            if (ZuvScreensManager* sm = screens()) sm->DoubleRewardClaim();
        };
    if (!RewardPayments::CashPrice)
        RewardPayments::CashPrice = [](int cash) {
            if (ZuvScreensManager* sm = screens()) sm->CashPrice(cash);
        };
}
