// The first-visit garage tutorial, driven with real touches: each step lifts one control above the
// overlay, only that control reacts, and the buy button ends the tutorial whether or not it can pay.
#include "engine/ui/button.h"
#include "tests/game/garage/garage_fixture.h"

using garage_testing::Garage;

namespace {

struct Tutorial : Garage {
    eng::GameObject* overlay1() { return tutorial()->Tut1FadeImage.get(); }
    eng::GameObject* overlay2() { return tutorial()->Tut2FadeImage.get(); }
    eng::GameObject* parentOf(const std::string& uiPath) {
        eng::Transform* p = ui(uiPath) ? ui(uiPath)->transform().parent() : nullptr;
        return p ? &p->gameObject() : nullptr;
    }
    // The control lifted at each step, as a path under the garage screen before it was lifted.
    struct Step {
        const char* control;
        const char* home;  // its own parent's path
    };
    static constexpr Step kSteps[] = {
        {"Customize/Tabs/Turret", "Customize/Tabs"},
        {"Customize/TurretSelector/Next", "Customize/TurretSelector"},
        {"Customize/Tabs/Color", "Customize/Tabs"},
        {"Customize/ColorSelector/Next", "Customize/ColorSelector"},
        {"PricePanel/Buy", "PricePanel"},
    };
    // The lifted control sits under the overlay now, so its path there is the overlay's.
    eng::GameObject* lifted(int step) {
        eng::GameObject* overlay = step < 4 ? overlay1() : overlay2();
        std::string name = kSteps[step].control;
        return overlay->findChild(name.substr(name.rfind('/') + 1));
    }
    bool interactable(eng::GameObject* o) {
        auto* b = o ? o->getComponent<eng::Button>() : nullptr;
        return b && b->interactable;
    }
    bool interactable(const std::string& uiPath) { return interactable(ui(uiPath)); }
    // Taps a covered control where it is on screen: nothing may react.
    void tapCovered(const std::string& uiPath) {
        ASSERT_NE(ui(uiPath), nullptr) << uiPath;
        ASSERT_TRUE(ui(uiPath)->activeInHierarchy()) << uiPath;
        tap(ui(uiPath));
    }
};

}  // namespace

TEST_F(Tutorial, FivePressesInOrderWalkThroughItAndTheBuyButtonEndsIt) {
    enter({}, true);
    ASSERT_TRUE(panel()->IsToutorialOn);
    EXPECT_EQ(GameConstants::GetContant(keys::TankSelectionTut), 1);  // written on entry, not at the end
    EXPECT_TRUE(overlay1()->activeSelf());
    EXPECT_FALSE(interactable("PricePanel/Start"));
    EXPECT_FALSE(interactable("PricePanel/Buy"));
    // Lifted in place: the turret tab still sits between its two neighbours, at their size.
    const eng::Rect hullTab = eng::rectOf(*ui("Customize/Tabs/Hull"));
    const eng::Rect colorTab = eng::rectOf(*ui("Customize/Tabs/Color"));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        ASSERT_EQ(tutorial()->TutNumber, i);
        eng::GameObject* control = lifted(i);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->transform().parent()->child(0), &control->transform());  // first child
        EXPECT_EQ(tutorial()->previousParent.get(), ui(kSteps[i].home));
        EXPECT_TRUE(tutorial()->AllTuts[static_cast<std::size_t>(i)]->activeInHierarchy());
        EXPECT_EQ(overlay1()->activeSelf(), i < 4);
        EXPECT_EQ(overlay2()->activeSelf(), i == 4);
        if (i == 0) {
            const eng::Rect r = eng::rectOf(*control);
            EXPECT_NEAR(r.center().x, (hullTab.center().x + colorTab.center().x) / 2.f, 1e-3f);
            EXPECT_NEAR(r.center().y, hullTab.center().y, 1e-3f);
            EXPECT_NEAR(r.width, hullTab.width, 1e-3f);
            EXPECT_NEAR(r.height, hullTab.height, 1e-3f);
        }
        tap(control);
        EXPECT_FALSE(tutorial()->AllTuts[static_cast<std::size_t>(i)]->activeSelf());
        EXPECT_FALSE(tutorial()->AllHands[static_cast<std::size_t>(i)]->activeSelf());
        if (i < 4) {
            EXPECT_EQ(parentOf(kSteps[i].control), ui(kSteps[i].home));  // put back
        }
    }
    EXPECT_FALSE(panel()->IsToutorialOn);
    EXPECT_FALSE(overlay1()->activeSelf());
    EXPECT_FALSE(overlay2()->activeSelf());
    EXPECT_EQ(parentOf("PricePanel/Buy"), ui("PricePanel"));
    EXPECT_TRUE(interactable("PricePanel/Start"));
    // Along the way the presses did their own work: turret 2 was tried, the colour tab put it back,
    // and colour 2 was bought from the first-run coins.
    EXPECT_EQ(tabs()->SelectedPartName, "color");
    EXPECT_EQ(selector("Turret")->GetSelectedOption(), 1);
    EXPECT_EQ(selector("Color")->GetSelectedOption(), 2);
    EXPECT_EQ(flag(keys::TankColor, 2), 1);
    EXPECT_EQ(credits(), 200 - panel()->ColorPrices[1]);
    EXPECT_TRUE(startOffered());

    // Afterwards the controls work and no longer touch the tutorial.
    tap(ui("Customize/HullSelector/Next"));
    press("Customize/Tabs/Turret");
    EXPECT_EQ(tutorial()->TutNumber, 5);
    EXPECT_EQ(selector("Hull")->GetSelectedOption(), 1);  // hull 2 was not owned
}

TEST_F(Tutorial, CoveredControlsTakeNoTouches) {
    enter({}, true);
    for (const char* covered : {"Customize/Tabs/Hull", "Customize/Tabs/Color", "Customize/HullSelector/Next",
                                "Customize/TurretSelector/Next", "PricePanel/Start", "Back"}) {
        tapCovered(covered);
        ASSERT_FALSE(world().scenes().loading()) << covered;
        ASSERT_EQ(tutorial()->TutNumber, 0) << covered;
    }
    EXPECT_EQ(selector("Hull")->GetSelectedOption(), 1);
    EXPECT_EQ(selector("Turret")->GetSelectedOption(), 1);
    EXPECT_EQ(BuyTank::SelectedPartName, "hull");
    EXPECT_EQ(GameConstants::GetContant(keys::FirstTimeTankSelection), 0);  // start never ran

    tap(lifted(0));  // the turret tab
    ASSERT_EQ(tutorial()->TutNumber, 1);
    tapCovered("Customize/Tabs/Turret");  // back in its place, covered again
    tapCovered("Customize/ColorSelector/Next");
    EXPECT_EQ(tutorial()->TutNumber, 1);
    EXPECT_EQ(selector("Color")->GetSelectedOption(), 1);
}

TEST_F(Tutorial, WithTooFewCoinsTheBuyButtonStillEndsItAndOpensTheCashOffer) {
    enter([&] { GameConstants::SetContant(keys::Credits, 10); }, true);
    for (int i = 0; i < 4; ++i) tap(lifted(i));
    ASSERT_EQ(tutorial()->TutNumber, 4);
    ASSERT_TRUE(interactable(lifted(4)));
    tap(lifted(4));
    EXPECT_FALSE(panel()->IsToutorialOn);
    EXPECT_FALSE(overlay2()->activeSelf());
    EXPECT_NE(world().find("DialogScreen(Clone)"), nullptr);
    EXPECT_EQ(credits(), 10);
    EXPECT_EQ(flag(keys::TankColor, 2), 0);
}

TEST_F(Tutorial, WhenTheColourStepShowsAnOwnedColourTheStartButtonIsLiftedInsteadOfBuy) {
    // A save from before the tutorial: colour 4 owned and chosen, so the colour step wraps to the
    // free colour 1 and the panel offers start, not buy.
    enter(
        [&] {
            GameConstants::SetContant(keys::SelectedTankColor, 4);
            GameConstants::SetContant(keys::numbered(keys::TankColor, 4), 1);
            GameConstants::SetContant(keys::FirstTimeTankSelection, 1);
        },
        true);
    for (int i = 0; i < 4; ++i) tap(lifted(i));
    ASSERT_EQ(tutorial()->TutNumber, 4);
    step(1);
    eng::GameObject* start = overlay2()->findChild("Start");
    ASSERT_NE(start, nullptr) << "the start button sits above the overlay";
    EXPECT_TRUE(start->activeInHierarchy());
    EXPECT_EQ(overlay2()->findChild("Buy"), nullptr);
    tap(start);
    EXPECT_TRUE(world().scenes().loading() || scene() == "RealGamePlay");
}

TEST_F(Tutorial, ASecondVisitHasNoTutorialEvenIfTheFirstWasLeftUnfinished) {
    enter({}, true);
    tap(lifted(0));
    ASSERT_EQ(tutorial()->TutNumber, 1);
    press("Back");
    ASSERT_TRUE(runUntilScene("Menu"));
    reenter();
    EXPECT_FALSE(panel()->IsToutorialOn);
    EXPECT_FALSE(overlay1()->activeSelf());
    EXPECT_FALSE(overlay2()->activeSelf());
    EXPECT_TRUE(interactable("PricePanel/Start"));
    EXPECT_TRUE(interactable("PricePanel/Buy"));
    tap(ui("Customize/HullSelector/Next"));  // reachable at once
    EXPECT_EQ(selector("Hull")->GetSelectedOption(), 2);
    EXPECT_EQ(tutorial()->TutNumber, 0);
}
