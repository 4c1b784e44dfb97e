#include "game/core/screens_manager.h"

#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/level/game_manager.h"
#include "game/menus/coins_fx.h"
#include "game/menus/dialog_screen.h"
#include "game/menus/level_complete.h"

using eng::GameObject;

GameObject* ZuvScreensManager::create(const eng::Ref<GameObject>& screen) {
    eng::World* w = eng::World::current();
    if (!screen || !w) return nullptr;
    return w->instantiate(*screen);
}

void ZuvScreensManager::loadWithOverlay(std::string_view scene) {
    if (ZuvScreensManager* m = screens()) create(m->Loading);
    if (eng::World* w = eng::World::current()) w->scenes().loadAsync(scene);
}

void ZuvScreensManager::awake() {
    ZuvScreensManager* live = Instance.get();
    if (!live || live == this) {
        Instance = this;
        world().keepAcrossLoads(&gameObject());
        return;
    }
    // A copy that came with a newly loaded menu scene opens the first screen, then goes.
    if (live->ToLevelSelection) {
        // Cleared on use, so the next return to the menu opens the main menu again.
        live->ToLevelSelection = false;
        create(LevelSelection);
    } else if (!DirectGamePlayTestBool) {
        create(MainMenu);
    }
    world().destroy(&gameObject());
}

void ZuvScreensManager::start() {
    if (Instance.get() != this) return;
    ControlType = GameConstants::GetContant(keys::ControlType);
    if (Test) {
        // Each seed lands whole: a kill between its writes would leave the test start half cleared,
        // or the coins without the first-start mark (and seed them again).
        eng::Store::Batch seed(GameConstants::store());
        GameConstants::store().deleteAll();
        GameConstants::SetContant(keys::Credits, 20000);
        GameConstants::SetContant(keys::LevelLock, 19);
        GameConstants::SetContant(keys::FirstTime, 1);
    } else if (GameConstants::GetContant(keys::FirstTime) == 0) {
        eng::Store::Batch seed(GameConstants::store());
        GameConstants::SetContant(keys::Credits, 200);
        GameConstants::SetContant(keys::FirstTime, 1);
    }
    if (world().scenes().activeBuildIndex() == 1) create(MainMenu);
    create(TopBar);
    GameConstants::OpenGame = true;
}

void ZuvScreensManager::LoadGame() {
    world().scenes().loadAsync("GamePlay");
}

void ZuvScreensManager::DoubleRewardClaim() {
    levelcompleteScript* screen = levelcompleteScript::Instance.get();
    // takeReward() comes before any credit, so a refused claim pays nothing.
    if (!screen || !screen->takeReward()) return;
    ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    // Earnings of 150 pay 300; without a level manager the payout is 0.
    const int doubled = 2 * (gm ? gm->EarnedThisRound : 0);
    creditCoins(origin.get(), doubled);
    if (screen->EarnedDollar) screen->EarnedDollar->setText("X" + std::to_string(doubled) + "$");
    screen->startClaim();
}

void ZuvScreensManager::CashPrice(int cash) {
    if (auto* dialog = world().findObjectOfType<DialogScreenScript>()) world().destroy(&dialog->gameObject());
    creditCoins(origin.get(), cash);
    adReward = AdRewardType::None;
}
