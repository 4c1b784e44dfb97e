#include "game/garage/customization_selector.h"

#include <string_view>

#include "game/core/audio_manager.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/garage/buy_tank.h"
#include "game/garage/garage_tutorial.h"

namespace {

// Back to option 1 unless the shown option is owned, then a zero step: the tank is rebuilt and the
// price panel refreshed for the new tab.
void resetUnowned(UIIntSelector* selector, std::string_view ownedPrefix) {
    if (!selector) return;
    if (GameConstants::GetContant(keys::numbered(ownedPrefix, selector->GetSelectedOption())) != 1)
        selector->SetSelectedOption(1);
    selector->ChangedOption(0);
}

}  // namespace

void CustomizationSelector::awake() {
    if (!Instance) Instance = this;
}

void CustomizationSelector::start() {
    SelectedPartName = "hull";
    BuyTank::SelectedPartName = "hull";
}

void CustomizationSelector::SetSelectedPart(std::string name) {
    BuyTank::SelectedPartName = name;
    resetUnowned(Hull.get(), keys::TankHull);
    resetUnowned(Turret.get(), keys::TankTurret);
    resetUnowned(Color.get(), keys::TankColor);
    BuyTank* panel = BuyTank::Instance.get();
    if (panel) {
        panel->TotalTankPrice = 0.f;
        if (panel->Price) panel->Price->setText("0 $");
    }
    playSound("ButtonClick");
    if (!name.empty()) SelectedPartName = name;
    if (panel && panel->IsToutorialOn)
        if (TankSelectioTutHandler* tut = TankSelectioTutHandler::Instance.get()) tut->ShiftToNexTut();
}
