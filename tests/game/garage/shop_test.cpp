// The price panel: what it offers for each tab, buying with too few and with just enough coins, the
// stat bars, camera views, and leaving for the level or for level selection; the top bar.
#include "engine/audio/audio_source.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/virtual_camera.h"
#include "game/garage/stat_bar.h"
#include "tests/game/garage/garage_fixture.h"

using garage_testing::Garage;

namespace {

// Drives the price panel from stored ownership and coins to a purchase or a level start. The tab
// in force picks the part whose price is charged; a price of zero offers Start, anything else
// offers Buy, and buying turns coins into ownership flags. Store keys that the first refresh must
// see are set in the callback given to enter, before the garage loads. The tab name and the
// challenge switch are static and outlast a scene, so tests set them on purpose or put them back.
// The rest covers the stat bars, camera views, top bar and layout of the controls.
struct Shop : Garage {
    bool dialogUp() { return world().find("DialogScreen(Clone)") != nullptr; }
    float fillOf(const std::string& bar) {
        return ui("PricePanel/" + bar + "/Bar/Fill")->getComponent<eng::Image>()->fillAmount();
    }
};

}  // namespace

TEST_F(Shop, TheFirstRefreshPricesTheHullTabEvenAfterAnotherTabOnTheLastVisit) {
    // Colour 4 is unowned and priced; a first refresh that used the colour tab would offer it for sale.
    BuyTank::SelectedPartName = "color";
    // Part n's price sits at index n - 1, so colour 4 is checked below against entry 3. The hull
    // tab charges for hull 1 instead, which costs nothing.
    enter([&] { save(1, 1, 4); });
    EXPECT_EQ(BuyTank::SelectedPartName, "hull");
    EXPECT_EQ(tabs()->SelectedPartName, "hull");
    EXPECT_EQ(label("PricePanel/Price/Value"), "0$");
    EXPECT_TRUE(startOffered());
    EXPECT_EQ(label("PricePanel/ColorPrice/Value"), std::to_string(panel()->ColorPrices[3]) + "$");
    EXPECT_EQ(flag(keys::TankHull, 1), 0);  // free, not owned
}

TEST_F(Shop, ThePriceShownFollowsTheTabAndOwnership) {
    enter([&] {
        save(2, 3, 2);
        GameConstants::SetContant(keys::numbered(keys::TankTurret, 3), 1);
    });
    BuyTank* p = panel();
    const int hull2 = p->HullPrices[1];
    // The checks below mean something only if hull 2 costs money; at a price of zero the panel
    // would offer Start.
    ASSERT_GT(hull2, 0);
    EXPECT_EQ(label("PricePanel/Price/Value"), std::to_string(hull2) + "$");
    EXPECT_TRUE(buyOffered());
    EXPECT_EQ(label("PricePanel/HullPrice/Value"), std::to_string(hull2) + "$");
    EXPECT_EQ(label("PricePanel/TurretPrice/Value"), "0$");  // owned
    EXPECT_EQ(label("PricePanel/ColorPrice/Value"), std::to_string(p->ColorPrices[1]) + "$");
    EXPECT_EQ(label("PricePanel/TankName"), p->Names[1]);
    // The same configuration under the turret tab: the owned turret is all the buy button would charge.
    BuyTank::SelectedPartName = "turret";
    // Assigning the static tab name redraws nothing by itself. This call recomputes the prices for
    // hull 2, turret 3 and colour 2 under the new name.
    p->UpdateTankPrices(2, 3, 2, 2);
    EXPECT_EQ(label("PricePanel/Price/Value"), "0$");
    EXPECT_TRUE(startOffered());
    BuyTank::SelectedPartName = "color";
    p->UpdateTankPrices(2, 3, 2, 2);
    // The total is the charge for the tab in force, not the sum of the three parts: hull 2 is
    // still unowned and priced, yet only colour 2 counts here.
    EXPECT_FLOAT_EQ(p->TotalTankPrice, static_cast<float>(p->ColorPrices[1]));
    EXPECT_TRUE(buyOffered());
}

TEST_F(Shop, ATabSwitchPutsUnownedPartsBackTo1AndShowsZero) {
    enter([&] {
        save(3, 4, 2);
        GameConstants::SetContant(keys::numbered(keys::TankHull, 3), 1);
    });
    press("Customize/Tabs/Turret");
    // The space is part of the check. A tab switch writes "0 $" itself, while a price refresh
    // writes "0$" for a free or owned part.
    EXPECT_EQ(label("PricePanel/Price/Value"), "0 $");
    EXPECT_FLOAT_EQ(panel()->TotalTankPrice, 0.f);
    EXPECT_EQ(BuyTank::SelectedPartName, "turret");
    EXPECT_EQ(tabs()->SelectedPartName, "turret");
    EXPECT_EQ(selector("Hull")->GetSelectedOption(), 3);  // owned: stays
    EXPECT_EQ(selector("Turret")->GetSelectedOption(), 1);
    EXPECT_EQ(selector("Color")->GetSelectedOption(), 1);
    EXPECT_EQ(label("Customize/TurretSelector/Value"), "1");
    // The selectors and labels are already right; a frame passes before the tank itself is looked
    // at.
    step(1);
    EXPECT_EQ(assembler()->loadedTank->name(), "Hull3(Clone)");
    EXPECT_EQ(assembler()->loadedTurret->name(), "Turret1(Clone)");
    EXPECT_TRUE(startOffered());
    // The tab lights up and its camera view takes over.
    EXPECT_FLOAT_EQ(ui("Customize/Tabs/Turret")->getComponent<eng::Image>()->getAlpha(), 1.f);
    EXPECT_FLOAT_EQ(ui("Customize/Tabs/Hull")->getComponent<eng::Image>()->getAlpha(), 0.5f);
    // Views follow the order of the tabs: 0 for the hull, 1 for the turret.
    EXPECT_TRUE(panel()->VirtualCam[1]->activeSelf());
    EXPECT_FALSE(panel()->VirtualCam[0]->activeSelf());
}

TEST_F(Shop, OnlyTheRowOfTheTabInForceSteps) {
    // The buy button charges the tab's part alone, so no other row may show a part to buy with it.
    enter();
    const char* rows[] = {"Hull", "Turret", "Color"};
    for (const char* tabName : rows) {
        // A real touch at the button's place, so a row that is held still simply does not react
        // and the loop can go on.
        tap(ui(std::string("Customize/Tabs/") + tabName));
        for (const char* row : rows) {
            const std::string value = std::string("Customize/") + row + "Selector/Value";
            // Read after the tab was tapped, because the switch itself puts unowned parts back to
            // 1. Stepping to hull 2 and then opening the turret tab resets the hull label, and
            // that must not count as a step of its row.
            const std::string before = label(value);
            tap(ui(std::string("Customize/") + row + "Selector/Next"));
            // Compares two yes-or-no answers over the nine pairs of tab and row: the label must
            // change when the row is the tab's own and hold still otherwise.
            EXPECT_EQ(label(value) != before, std::string(row) == tabName)
                << "tab " << tabName << ", row " << row;
        }
    }
}

TEST_F(Shop, BuyingWithTooFewCoinsOpensTheCashOfferAndChangesNothing) {
    int price = 0;
    enter([&] { GameConstants::SetContant(keys::Credits, 0); });
    press("Customize/HullSelector/Next");  // hull 2, unowned
    price = static_cast<int>(panel()->TotalTankPrice);
    ASSERT_GT(price, 0);
    // One coin short is the tightest case that must fail; the purchase with exactly enough is the
    // test that follows.
    GameConstants::SetContant(keys::Credits, price - 1);
    ASSERT_TRUE(buyOffered());
    press("PricePanel/Buy");
    EXPECT_TRUE(dialogUp());
    EXPECT_EQ(screens()->adReward, AdRewardType::CashReward);
    EXPECT_EQ(credits(), price - 1);
    // The free parts on show must stay unmarked too, since a successful purchase also flags turret
    // 1 and colour 1 as owned.
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(flag(keys::TankHull, n), 0);
        EXPECT_EQ(flag(keys::TankTurret, n), 0);
    }
    EXPECT_EQ(flag(keys::TankColor, 1), 0);
    EXPECT_TRUE(buyOffered());
    EXPECT_FALSE(panel()->BuyTankAnimation->activeSelf());
    EXPECT_TRUE(reported("Not Enough Cash To Customize Tank"));
    EXPECT_FALSE(reported("Successfully Customize the Tank"));
}

TEST_F(Shop, BuyingWithJustEnoughSpendsItAllOwnsTheShownTankAndOffersStart) {
    enter();
    press("Customize/HullSelector/Next");
    tap(ui("Customize/ColorSelector/Next"));  // the hull tab is in force: the colour row holds still
    EXPECT_EQ(label("Customize/ColorSelector/Value"), "1");
    const int price = static_cast<int>(panel()->TotalTankPrice);
    ASSERT_EQ(price, panel()->HullPrices[1]);
    // The balance equals the price exactly, so a comparison that wanted more coins than the price
    // would refuse the sale.
    GameConstants::SetContant(keys::Credits, price);
    press("PricePanel/Buy");
    EXPECT_FALSE(dialogUp());
    EXPECT_EQ(credits(), 0);
    EXPECT_EQ(flag(keys::TankHull, 2), 1);
    // Turret 1 and colour 1 cost nothing, but they are part of the tank on show and become owned
    // along with the hull.
    EXPECT_EQ(flag(keys::TankTurret, 1), 1);
    EXPECT_EQ(flag(keys::TankColor, 1), 1);
    EXPECT_EQ(flag(keys::TankColor, 2), 0) << "nothing the price did not charge for";
    for (const char* part : {"Price", "HullPrice", "TurretPrice", "ColorPrice"})
        EXPECT_EQ(label(std::string("PricePanel/") + part + "/Value"), "0$") << part;
    EXPECT_TRUE(startOffered());
    EXPECT_EQ(TopBarScript::Instance->CreditsText->text, "0$");
    EXPECT_TRUE(reported("Buy Hull!!"));
    EXPECT_TRUE(reported("Successfully Customize the Tank"));
    // The celebration plays and then switches itself and its confetti off.
    eng::GameObject* party = panel()->BuyTankAnimation.get();
    EXPECT_TRUE(party->activeSelf());
    // Half a second in, the confetti must be running; two more seconds must be enough for the
    // whole celebration to end.
    seconds(0.5f);
    EXPECT_TRUE(panel()->HappyTankParticle->activeSelf());
    seconds(2.f);
    EXPECT_FALSE(party->activeSelf());
    EXPECT_FALSE(panel()->HappyTankParticle->activeSelf());
}

TEST_F(Shop, StatBarsFollowTheHullAndTheTurret) {
    enter();
    struct Case {
        int h, t;
    };
    // Pairs with different numbers show which part feeds which bar: hull 1 with turret 5 must give
    // a speed of 0.5 but a fire rate and damage of 0.9.
    for (Case k : {Case{1, 1}, Case{1, 5}, Case{5, 2}, Case{3, 4}}) {
        panel()->UpdateTankPrices(k.h, k.t, 1, k.h);
        EXPECT_NEAR(fillOf("Speed"), 0.4f + 0.1f * static_cast<float>(k.h), 1e-5f) << k.h << "," << k.t;
        EXPECT_NEAR(fillOf("FireRate"), 0.4f + 0.1f * static_cast<float>(k.t), 1e-5f) << k.h << "," << k.t;
        EXPECT_NEAR(fillOf("Damage"), 0.4f + 0.1f * static_cast<float>(k.t), 1e-5f) << k.h << "," << k.t;
    }
    press("Customize/HullSelector/Prev");  // 1 -> 5, through the real button
    EXPECT_NEAR(fillOf("Speed"), 0.9f, 1e-5f);
}

// Beside each bar, what the part on show would change on the tank now saved: the steps gained in
// the gain colour over the saved tank's own, the steps lost in the loss colour, and how many.
TEST_F(Shop, TheStatBarsShowBeforeBuyingWhatAPartWouldChange) {
    // The saved tank is the yardstick throughout: hull 3 fills 0.4 + 0.3 = 0.7 of the speed bar
    // and turret 2 fills 0.6 of the other two. Showing another part does not move it.
    enter([&] { save(3, 2, 1); });
    struct Case {
        int h, t;
        const char* speed;  // the speed's change, then fire rate's and damage's (the turret's)
        const char* turret;
    };
    for (const Case c :
         {Case{3, 2, "", ""}, Case{5, 2, "+2", ""}, Case{1, 4, "-2", "+2"}, Case{3, 1, "", "-1"}}) {
        panel()->UpdateTankPrices(c.h, c.t, 1, c.h);
        step(1);
        for (const char* bar : {"Speed", "FireRate", "Damage"}) {
            const std::string change = std::string(bar) == "Speed" ? c.speed : c.turret;
            const auto* stat = ui(std::string("PricePanel/") + bar)->getComponent<StatBar>();
            ASSERT_NE(stat, nullptr);
            EXPECT_EQ(label(std::string("PricePanel/") + bar + "/Delta"), change)
                << c.h << "," << c.t << " " << bar;
            const float saved = stat->savedFill(), shown = fillOf(bar);
            // Reading the first character of an empty string is well defined and gives the null
            // character, so an unchanged bar is neither a gain nor a loss.
            const bool gain = change[0] == '+', loss = change[0] == '-';
            // For a gain the shown bar takes the gain colour and the saved part is drawn over it:
            // from hull 3 to hull 5 the bar reaches 0.9, the cover reaches 0.7, and the 0.2
            // between them shows as gained.
            EXPECT_EQ(stat->source->color, gain ? stat->gain : stat->over->color) << bar;
            EXPECT_FLOAT_EQ(stat->over->fillAmount(), gain ? saved : 0.f) << bar << ": the saved tank's part";
            // For a loss the saved fill lies underneath: from hull 3 to hull 1 it reaches 0.7
            // behind a bar of 0.5, so the stretch between shows as lost.
            EXPECT_FLOAT_EQ(stat->under->fillAmount(), loss ? saved : 0.f) << bar << ": the steps lost";
            // The conversion accepts a leading plus, so "+2" gives 2, but throws on empty text,
            // which is why no change is handled apart.
            EXPECT_EQ(StatBar::steps(shown) - StatBar::steps(saved), change.empty() ? 0 : std::stoi(change))
                << bar;
        }
    }
}

// Each bar's window shows fills 0.4 to 0.9 as one to five steps: model 1's bar is a fifth of it,
// model 5's all of it.
TEST_F(Shop, AStatBarsWindowShowsModelsOneToFiveAsOneToFiveSteps) {
    enter();
    const eng::Rect window = eng::rectOf(*ui("PricePanel/Speed/Bar"));
    const eng::Rect fill = eng::rectOf(*ui("PricePanel/Speed/Bar/Fill"));
    for (int model = 1; model <= 5; ++model) {
        // The fill's rectangle is wider than the window over it. With a window 100 wide the fill
        // must be 200 wide and begin 80 to its left: model 1 then ends at -80 + 200 * 0.5 = 20, a
        // fifth of the window, and model 5 at -80 + 200 * 0.9 = 100.
        const float end = fill.x + fill.width * (0.4f + 0.1f * static_cast<float>(model));
        EXPECT_NEAR((end - window.x) / window.width, static_cast<float>(model) / 5.f, 1e-3f) << model;
    }
}

// Whole amounts carry no decimals and large ones no exponent; std::to_string on a float would give
// "1500.000000".
TEST(CoinLabel, ShowsTheShortestDecimalForm) {
    EXPECT_EQ(BuyTank::coins(1500.f), "1500");
    EXPECT_EQ(BuyTank::coins(0.f), "0");
    EXPECT_EQ(BuyTank::coins(12.5f), "12.5");
    EXPECT_EQ(BuyTank::coins(100000.f), "100000");
}

TEST_F(Shop, StartSavesTheTankAndLoadsTheSceneTheGarageWasEnteredFor) {
    struct Case {
        std::string levelToLoad;
        bool challenge;
    };
    for (const Case& k : {Case{"DailyBonus", true}, Case{"RealGamePlay", false}}) {
        SCOPED_TRACE(k.levelToLoad);
        // The switch is static and the first case turns it on, so without this reset the second
        // case would begin with it set.
        ZuvScreensManager::IsChallangeLevelOn = false;
        enter([&] { screens()->LevelToLoad = k.levelToLoad; });
        // The hull tab is in force, so a touch on these two rows would do nothing; press steps
        // them all the same, to turret 2 and, wrapping down from 1, colour 4. Both cases expect
        // these numbers, so each relies on enter starting from a fresh store, not from the tank
        // saved by the case before.
        press("Customize/TurretSelector/Next");
        press("Customize/ColorSelector/Prev");
        ASSERT_TRUE(startOffered());  // hull 1 is free
        press("PricePanel/Start");
        EXPECT_EQ(ZuvScreensManager::IsChallangeLevelOn, k.challenge);
        EXPECT_EQ(GameConstants::GetContant(keys::SelectedTankHull), 1);
        EXPECT_EQ(GameConstants::GetContant(keys::SelectedTankTurrent), 2);
        EXPECT_EQ(GameConstants::GetContant(keys::SelectedTankColor), 4);
        EXPECT_EQ(GameConstants::GetContant(keys::FirstTimeTankSelection), 1);
        EXPECT_NE(world().find("Loading(Clone)"), nullptr);
        EXPECT_TRUE(reported("On Game Start Button Click"));
        EXPECT_TRUE(runUntilScene(k.levelToLoad));
    }
    // Left off for the tests that follow, since a static outlives this fixture.
    ZuvScreensManager::IsChallangeLevelOn = false;
}

TEST_F(Shop, BackPutsTheTopBarStripAtMinus22AndReopensLevelSelection) {
    enter();
    eng::Transform& strip = TopBarScript::Instance->Stats->transform();
    // The panel and the top bar must refer to the same strip, or the position checked below would
    // belong to another object.
    ASSERT_EQ(panel()->TopBarStats.get(), TopBarScript::Instance->Stats.get());
    // Unusual values on all three axes, so the check after Back can tell that y alone is replaced
    // and that x and z keep what they had.
    strip.setLocalPosition(eng::vec3(15.f, 140.f, 2.f));
    press("Back");
    EXPECT_EQ(strip.localPosition(), eng::vec3(15.f, -22.f, 2.f));
    EXPECT_TRUE(screens()->ToLevelSelection);
    EXPECT_TRUE(reported("Tank Selection To Level Selection"));
    ASSERT_TRUE(runUntilScene("Menu"));
    step(1);
    EXPECT_NE(world().find("LevelSelection(Clone)"), nullptr);
    EXPECT_EQ(world().find("MainMenu(Clone)"), nullptr);
    // The request is used up once the menu has opened level selection, so a later visit to the
    // menu is not sent there again.
    EXPECT_FALSE(screens()->ToLevelSelection);
}

TEST_F(Shop, EachCameraViewSetsItsFieldOfViewAndIsTheOnlyLiveView) {
    enter();
    BuyTank* p = panel();
    // Views and fields of view are matched by index, so the two lists must be equally long.
    ASSERT_EQ(p->VirtualCam.size(), p->CamFov.size());
    EXPECT_FLOAT_EQ(p->Cam->fieldOfView, p->CamFov[0]);
    // The garage opens on view 0, so beginning with 2 makes each call a real change. Ending on 1
    // gives the out-of-range call below a known view to leave alone.
    for (int view : {2, 0, 1}) {
        p->ChangeCamera(view);
        // The real camera is compared with the chosen view after a frame has passed.
        step(1);
        for (std::size_t i = 0; i < p->VirtualCam.size(); ++i)
            EXPECT_EQ(p->VirtualCam[i]->activeSelf(), static_cast<int>(i) == view) << view;
        EXPECT_FLOAT_EQ(p->Cam->fieldOfView, p->CamFov[static_cast<std::size_t>(view)]);
        EXPECT_EQ(p->Cam->transform().position(),
                  p->VirtualCam[static_cast<std::size_t>(view)]->transform().position());
    }
    p->ChangeCamera(7);  // no such view: nothing changes
    EXPECT_TRUE(p->VirtualCam[1]->activeSelf());
}

TEST_F(Shop, TheTopBarIsOneObjectForTheWholeRunAndShowsTheBalance) {
    // This runs when the menu's bar already exists. Changing the store does not redraw the label,
    // which keeps its earlier amount until UpdateCredits is called.
    enter([&] { GameConstants::SetContant(keys::Credits, 1234); });
    TopBarScript* bar = TopBarScript::Instance.get();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->CreditsText->text, "200$");  // shown on its first frame, in the menu
    bar->UpdateCredits(1234);
    EXPECT_EQ(bar->CreditsText->text, "1234$");
    EXPECT_EQ(world().findObjectsOfType<TopBarScript>().size(), 1u);
    ZuvScreensManager::create(screens()->TopBar);  // a copy removes itself
    // The extra bar needs a frame to remove itself before the count is taken.
    step(1);
    EXPECT_EQ(world().findObjectsOfType<TopBarScript>().size(), 1u);
    EXPECT_EQ(TopBarScript::Instance.get(), bar);
    press("Back");
    ASSERT_TRUE(runUntilScene("Menu"));
    reenter();
    // The same address after going to the menu and back shows that the bar was carried across both
    // scene changes, not built again.
    EXPECT_EQ(TopBarScript::Instance.get(), bar);
    EXPECT_NE(bar->HeadCoins.get(), nullptr);
}

TEST_F(Shop, ACameraPoseJumpMovesTheCameraOntoItsReference) {
    enter();
    eng::GameObject* pose = world().createObject("Pose");
    pose->transform().setPosition(eng::vec3(1.f, 2.f, 3.f));
    pose->transform().setEulerAngles(eng::vec3(10.f, 40.f, 0.f));
    auto* jump = world().createObject("Jump")->addComponent<CamPosTankSelection>();
    // Built by hand with just the two references the jump needs, the camera to move and the pose
    // to copy.
    jump->Cam = panel()->Cam;
    jump->CamReferenceTransform = pose;
    jump->ChangeCamera();
    const eng::Transform& cam = panel()->Cam->transform();
    EXPECT_EQ(cam.position(), pose->transform().position());
    // The dot product of two unit quaternions is 1 when they are equal, which avoids comparing
    // four rounded components one by one.
    EXPECT_NEAR(glm::dot(cam.rotation(), pose->transform().rotation()), 1.f, 1e-5f);
}

TEST_F(Shop, EveryGarageControlIsOnScreenClearOfTheTopBarAndOfEachOther) {
    enter();
    const eng::Rect screen{0.f, 0.f, 1280.f, 720.f};  // the headless screen
    const eng::Rect topBar = TopBarScript::Instance->Stats->rect();
    auto inside = [](const eng::Rect& r, const eng::Rect& in) {
        // Edges may coincide: a control flush with the side of the screen still counts as inside.
        return r.x >= in.x && r.y >= in.y && r.x + r.width <= in.x + in.width &&
               r.y + r.height <= in.y + in.height;
    };
    auto overlap = [](const eng::Rect& a, const eng::Rect& b) {
        // Strict comparisons, so controls that merely share an edge do not overlap.
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    std::vector<std::pair<std::string, eng::Rect>> controls;
    for (eng::Button* b : object("GarageUI")->getComponentsInChildren<eng::Button>())
        controls.emplace_back(b->gameObject().name() + " of " + b->transform().parent()->gameObject().name(),
                              eng::rectOf(b->gameObject()));
    // Guards the loops below, which would pass without checking anything if no buttons were found.
    // The count is 3 + 6 + 1 + 1 = 11.
    ASSERT_GE(controls.size(), 11u);  // three tabs, three selectors' two buttons, start, back
    for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_TRUE(inside(controls[i].second, screen)) << controls[i].first;
        EXPECT_FALSE(overlap(controls[i].second, topBar)) << controls[i].first;
        // Starting after i compares each pair once and never a control with itself; 11 controls
        // make 55 pairs.
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(overlap(controls[i].second, controls[j].second))
                << controls[i].first << " / " << controls[j].first;
    }
    // The tutorial's panels and hands are on screen too.
    for (const auto& step : tutorial()->AllTuts)
        for (eng::Transform* part : step->transform().children())
            EXPECT_TRUE(inside(eng::rectOf(part->gameObject()), screen))
                << step->name() << "/" << part->gameObject().name();
}
