/*
 * Drives a panel that sells complete tanks by index. Waking restores the stored choice and hands
 * it to SelectTank, which keeps the visible model, the price and name texts and the buy or start
 * button on one index. Stepping changes currentTank and stores it, and buying acts on whatever
 * currentTank names. Ownership is one numbered lock key per tank, where 1 means owned.
 */
#include "game/garage/tank_selection.h"

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "game/core/audio_manager.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/garage/buy_tank.h"
#include "game/garage/top_bar.h"

namespace {

void setActive(const eng::Ref<eng::GameObject>& o, bool on) {
    if (o) o->setActive(on);
}

// Null for an index outside the list: Prices and Names are filled separately from tanks and may be
// shorter.
template <class T>
const T* at(const std::vector<T>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(i)] : nullptr;
}

}  // namespace

void TankSelection::awake() {
    startMenuMusic();
    // Written before SelectTank below reads the lock, so tank 0 shows the start button even with
    // nothing saved.
    GameConstants::SetContant(keys::numbered(keys::SelectedTankLock, 0), 1);
    currentTank = GameConstants::GetContant(keys::SelectedTank);
    if (currentTank < 0 || (count() > 0 && currentTank >= count())) {
        // A stored index past the list (an edited store, a shorter list) would select nothing.
        eng::log::warn("saved tank " + std::to_string(currentTank) + " is not on the panel: showing tank 0");
        currentTank = 0;
    }
    SelectTank(currentTank);
    if (ZuvScreensManager* sm = screens(); sm && sm->flow == Flow::TankSelection) sm->flow = Flow::Menu;
}

// currentTank is not touched here, so ChangeTank sets it first. An index outside the list hides
// every tank.
void TankSelection::SelectTank(int index) {
    for (int i = 0; i < count(); ++i) setActive(tanks[static_cast<std::size_t>(i)], i == index);
    UpdateTankUI(index);
    CheckForLock(index);
}

void TankSelection::UpdateTankUI(int num) {
    if (const int* p = at(Prices, num); p && Price) Price->setText(std::to_string(*p) + "$");
    if (const std::string* n = at(Names, num); n && TankName) TankName->setText(*n);
}

void TankSelection::CheckForLock(int num) {
    bool owned = GameConstants::GetContant(keys::numbered(keys::SelectedTankLock, num)) == 1;
    setActive(PriceButton, !owned);
    setActive(StartBUtton, owned);
}

void TankSelection::ChangeTank(int change) {
    playSound("ButtonClick");
    if (count() > 0) {
        // With 5 tanks, -1 from tank 0 gives 4 and +1 from tank 4 gives 0; other values move
        // nothing.
        if (change == -1) {
            currentTank = currentTank <= 0 ? count() - 1 : currentTank - 1;
            SelectTank(currentTank);
        } else if (change == 1) {
            currentTank = currentTank >= count() - 1 ? 0 : currentTank + 1;
            SelectTank(currentTank);
        }
    }
    GameConstants::SetContant(keys::SelectedTank, currentTank);
}

void TankSelection::BuyTank() {
    const int* price = at(Prices, currentTank);
    if (!price) {
        eng::log::error("the whole-tank panel has no price for tank " + std::to_string(currentTank));
        return;
    }
    // A balance equal to the price is enough: 500 credits buy a tank priced 500. The reward kind
    // is set before the dialog is created because the dialog picks its extra panel by it.
    if (GameConstants::GetContant(keys::Credits) < *price) {
        if (ZuvScreensManager* sm = screens()) {
            sm->adReward = AdRewardType::CashReward;
            ZuvScreensManager::create(sm->DialogScreen);
        }
        return;
    }
    playSound("Achievment");
    {
        // The coins and the tank land together: a kill leaves them agreeing.
        eng::Store::Batch purchase(GameConstants::store());
        GameConstants::ChangeConstant(keys::Credits, -*price);
        GameConstants::SetContant(keys::numbered(keys::SelectedTankLock, currentTank), 1);
    }
    if (TopBarScript* bar = TopBarScript::Instance.get())
        bar->UpdateCredits(GameConstants::GetContant(keys::Credits));
    // Reads the lock just written, which swaps the buy button for the start button.
    SelectTank(currentTank);
}

void TankSelection::StartGame() {
    playSound("ButtonClick");
    setActive(TankSelectionPanel, false);
    ZuvScreensManager::loadWithOverlay("RealGamePlay");
}

void TankSelection::BackToLevelSelection() {
    playSound("ButtonClick");
    if (ZuvScreensManager* sm = screens()) sm->ToLevelSelection = true;
    ZuvScreensManager::loadWithOverlay("Menu");
}
