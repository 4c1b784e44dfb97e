// The whole-tank panel on a small panel built for the test: selection wraps round, tank 0 is always
// owned, buying needs the coins and turns the buy button into the start button.
#include "game/core/audio_manager.h"
#include "game/garage/tank_selection.h"
#include "tests/game/garage/garage_fixture.h"

using garage_testing::Garage;

namespace {

// Assembles a four-tank selection panel by hand inside the running game and checks what it shows,
// stores and charges as tanks are stepped through and bought. A test goes to the menu with
// startInMenu first, then writes the constants it needs, and calls make last, because the panel
// takes the stored tank when it is switched on. The object pointers are filled by make, so
// shownTank and the button checks tell nothing before it has run.
struct WholeTankPanel : Garage {
    eng::GameObject* root = nullptr;
    eng::GameObject* buy = nullptr;
    eng::GameObject* start = nullptr;
    eng::Text* price = nullptr;
    eng::Text* name = nullptr;
    std::vector<eng::GameObject*> tanks;

    eng::GameObject* child(const std::string& n) {
        eng::GameObject* o = world().createObject(n);
        o->transform().setParent(&root->transform(), false);
        return o;
    }
    // A panel of four tanks, created (and so started) with the store as it is.
    TankSelection* make() {
        root = world().createObject("TankPanel");
        // The root stays off while its parts are attached, so the component does not start with
        // empty lists; switching it on at the end is what starts it.
        root->setActive(false);
        for (int i = 0; i < 4; ++i) tanks.push_back(child("Tank" + std::to_string(i)));
        buy = child("Buy");
        start = child("Start");
        price = child("Price")->addComponent<eng::Text>();
        name = child("Name")->addComponent<eng::Text>();
        auto* p = root->addComponent<TankSelection>();
        for (eng::GameObject* t : tanks) p->tanks.emplace_back(t);
        // Prices and names go by tank index: index 2 costs 700, the figure the buying test works
        // around.
        p->Prices = {0, 300, 700, 1200};
        p->Names = {"ONE", "TWO", "THREE", "FOUR"};
        p->Price = price;
        p->TankName = name;
        p->PriceButton = buy;
        p->StartBUtton = start;
        p->TankSelectionPanel = root;
        root->setActive(true);
        return p;
    }
    int shownTank() {
        int shown = -1, count = 0;
        for (std::size_t i = 0; i < tanks.size(); ++i)
            if (tanks[i]->activeSelf()) {
                shown = static_cast<int>(i);
                ++count;
            }
        // An index comes back only if exactly one tank is active. None or several give -2, which
        // equals no valid index, so a panel showing two tanks at once fails the check.
        return count == 1 ? shown : -2;
    }
    void startInMenu() {
        boot();
        ASSERT_TRUE(runUntilScene("Menu", 400));
        step(1);
    }
};

}  // namespace

TEST_F(WholeTankPanel, PreviousAndNextWrapRoundAndRememberTheTank) {
    startInMenu();
    GameConstants::SetContant(keys::SelectedTank, 0);
    TankSelection* p = make();
    EXPECT_EQ(GameConstants::GetContant(keys::numbered(keys::SelectedTankLock, 0)), 1);
    EXPECT_EQ(shownTank(), 0);
    EXPECT_TRUE(start->activeSelf());
    EXPECT_FALSE(buy->activeSelf());
    // One step back from 0 wraps to 3 in a list of four. That tank is not owned, so its price and
    // the buy button replace start.
    p->ChangeTank(-1);
    EXPECT_EQ(shownTank(), 3);
    EXPECT_EQ(price->text, "1200$");
    EXPECT_EQ(name->text, "FOUR");
    EXPECT_TRUE(buy->activeSelf());
    EXPECT_FALSE(start->activeSelf());
    EXPECT_EQ(GameConstants::GetContant(keys::SelectedTank), 3);
    p->ChangeTank(1);
    EXPECT_EQ(shownTank(), 0);
    p->ChangeTank(1);
    p->ChangeTank(5);  // not a step: the tank stays, and is written again
    EXPECT_EQ(shownTank(), 1);
    EXPECT_EQ(GameConstants::GetContant(keys::SelectedTank), 1);
}

TEST_F(WholeTankPanel, BuyingNeedsTheCoinsThenPlaysTheFanfareAndOffersStart) {
    startInMenu();
    GameConstants::SetContant(keys::SelectedTank, 2);
    // One coin short of tank 2's price of 700: the purchase is refused, the balance stays and the
    // reward dialog opens instead.
    GameConstants::SetContant(keys::Credits, 699);
    TankSelection* p = make();
    ASSERT_EQ(shownTank(), 2);
    p->BuyTank();
    EXPECT_NE(world().find("DialogScreen(Clone)"), nullptr);
    EXPECT_EQ(screens()->adReward, AdRewardType::CashReward);
    EXPECT_EQ(credits(), 699);
    EXPECT_TRUE(buy->activeSelf());
    // Exactly the price is enough, leaving 700 - 700 = 0.
    GameConstants::SetContant(keys::Credits, 700);
    p->BuyTank();
    EXPECT_TRUE(isSoundPlaying("Achievment"));
    EXPECT_EQ(credits(), 0);
    EXPECT_EQ(GameConstants::GetContant(keys::numbered(keys::SelectedTankLock, 2)), 1);
    EXPECT_FALSE(buy->activeSelf());
    EXPECT_TRUE(start->activeSelf());
    EXPECT_EQ(TopBarScript::Instance->CreditsText->text, "0$");
}

TEST_F(WholeTankPanel, AStoredTankPastTheListShowsTank0) {
    startInMenu();
    // The list ends at index 3, so 9 must fall back to 0 rather than index past it.
    GameConstants::SetContant(keys::SelectedTank, 9);
    make();
    EXPECT_EQ(shownTank(), 0);
}

TEST_F(WholeTankPanel, StartHidesThePanelAndLoadsTheLevel) {
    startInMenu();
    TankSelection* p = make();
    p->StartGame();
    EXPECT_FALSE(root->activeSelf());
    EXPECT_NE(world().find("Loading(Clone)"), nullptr);
    EXPECT_TRUE(runUntilScene("RealGamePlay"));
}
