// The whole-tank panel: sells complete tanks by index (tank 0 is always owned) and remembers the
// chosen one under "SELECTED_TANK". Previous and next wrap round the list; the buy button turns into
// the start button once the shown tank is owned.
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"

class TankSelection final : public eng::Component {
    ENG_COMPONENT(TankSelection)
public:
    int currentTank = 0;
    std::vector<eng::Ref<eng::GameObject>> tanks;
    std::vector<int> Prices;
    std::vector<std::string> Names;
    eng::Ref<eng::Text> Price, TankName;
    eng::Ref<eng::GameObject> PriceButton, StartBUtton;
    eng::Ref<eng::GameObject> TankSelectionPanel;

    template <class V>
    void fields(V& v) {
        v("currentTank", currentTank);
        v("tanks", tanks);
        v("Prices", Prices);
        v("Names", Names);
        v("Price", Price);
        v("TankName", TankName);
        v("PriceButton", PriceButton);
        v("StartBUtton", StartBUtton);
        v("TankSelectionPanel", TankSelectionPanel);
    }
    template <class V>
    static void methods(V& v) {
        v("ChangeTank", &TankSelection::ChangeTank);
        v("BuyTank", &TankSelection::BuyTank);
        v("StartGame", &TankSelection::StartGame);
        v("BackToLevelSelection", &TankSelection::BackToLevelSelection);
        v("SelectTank", &TankSelection::SelectTank);
    }

    void awake() override;

    void ChangeTank(int change);
    void BuyTank();
    void StartGame();
    void BackToLevelSelection();
    void SelectTank(int index);
    void UpdateTankUI(int num);
    void CheckForLock(int num);

private:
    int count() const { return static_cast<int>(tanks.size()); }
};
