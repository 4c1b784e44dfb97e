// The garage as a player reaches it: the game boots to the menu, the store is prepared as the test
// wants, and the garage loads behind the loading overlay as level selection would load it. Helpers
// read the garage's parts by their scene paths and press controls with real touches.
#pragma once

#include <functional>
#include <string>

#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/services/analytics.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/garage/buy_tank.h"
#include "game/garage/customization_selector.h"
#include "game/garage/garage_tutorial.h"
#include "game/garage/tank_assembler.h"
#include "game/garage/top_bar.h"
#include "game/garage/ui_int_selector.h"
#include "tests/game/support/game_fixture.h"

namespace garage_testing {

struct Garage : testing_support::GameFixture {
    // Boots to the menu, runs `prepare` (store keys, screen-flow fields), then enters the garage and
    // runs its first frame. The tutorial is switched off unless `tutorial` is set.
    void enter(const std::function<void()>& prepare = {}, bool tutorial = false) {
        boot();
        ASSERT_TRUE(runUntilScene("Menu", 400));
        step(1);
        if (!tutorial) GameConstants::SetContant(keys::TankSelectionTut, 1);
        if (prepare) prepare();
        reenter();
    }
    // Loads the garage again from wherever the game is.
    void reenter() {
        ZuvScreensManager::loadWithOverlay("TankSelection");
        ASSERT_TRUE(runUntilScene("TankSelection"));
        step(1);
        ASSERT_NE(assembler(), nullptr);
    }

    MyTanksAssembler* assembler() { return world().findObjectOfType<MyTanksAssembler>(); }
    BuyTank* panel() { return BuyTank::Instance.get(); }
    CustomizationSelector* tabs() { return CustomizationSelector::Instance.get(); }
    TankSelectioTutHandler* tutorial() { return TankSelectioTutHandler::Instance.get(); }

    eng::GameObject* object(const std::string& path) {
        std::size_t slash = path.find('/');
        eng::GameObject* root = world().find(path.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        return root->findChild(path.substr(slash + 1));
    }
    // Paths under the garage screen: "Customize/HullSelector", "PricePanel/Buy"...
    eng::GameObject* ui(const std::string& path) { return object("GarageUI/" + path); }
    UIIntSelector* selector(const std::string& part) {
        eng::GameObject* o = ui("Customize/" + part + "Selector");
        return o ? o->getComponent<UIIntSelector>() : nullptr;
    }
    bool shown(const std::string& uiPath) {
        eng::GameObject* o = ui(uiPath);
        return o && o->activeInHierarchy();
    }
    bool buyOffered() { return shown("PricePanel/Buy") && !shown("PricePanel/Start"); }
    bool startOffered() { return shown("PricePanel/Start") && !shown("PricePanel/Buy"); }
    std::string label(const std::string& uiPath) {
        eng::GameObject* o = ui(uiPath);
        auto* t = o ? o->getComponent<eng::Text>() : nullptr;
        return t ? t->text : "<no label>";
    }
    void press(const std::string& uiPath) { click("GarageUI/" + uiPath); }

    // A finger down and up on the middle of the object as it is on screen now.
    void tap(eng::GameObject* o) {
        ASSERT_NE(o, nullptr);
        tapAt(eng::rectOf(*o).center());
    }
    void tapAt(eng::vec2 p) {
        auto* in = world().system<eng::TouchInput>();
        in->touchDown(7, p);
        step(1);
        in->touchUp(7);
        step(1);
    }

    bool reported(const std::string& text) {
        for (const auto& e : world().system<eng::Analytics>()->events())
            if (e.kind == eng::AnalyticsEvent::Kind::Progression && e.text == text) return true;
        return false;
    }
    int credits() { return GameConstants::GetContant(keys::Credits); }
    int flag(std::string_view prefix, int n) { return GameConstants::GetContant(keys::numbered(prefix, n)); }
    void save(int hull, int turret, int color) {
        GameConstants::SetContant(keys::SelectedTankHull, hull);
        GameConstants::SetContant(keys::SelectedTankTurrent, turret);
        GameConstants::SetContant(keys::SelectedTankColor, color);
        GameConstants::SetContant(keys::FirstTimeTankSelection, 1);
    }
};

}  // namespace garage_testing
