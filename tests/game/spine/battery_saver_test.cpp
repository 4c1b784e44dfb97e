// The settings screen's battery-saver switch: a saved switch of the window's own, which the game
// itself never reads.
#include "engine/platform/battery_saver.h"
#include "engine/ui/graphic.h"
#include "game/core/screens_manager.h"
#include "tests/game/support/game_fixture.h"

using testing_support::GameFixture;

namespace {

struct BatterySaver : GameFixture {
    // Searches every root for the row, since the screen is a root of its own, and returns null
    // while no settings screen is open. Call it again after reopening: the label belongs to one
    // screen object and goes with it.
    eng::Text* label() {
        for (eng::GameObject* r : world().roots())
            if (eng::GameObject* b = r->findChild("Panel/BatterySaverRow/State"))
                return b->getComponent<eng::Text>();
        return nullptr;
    }
    void openSettings() {
        ZuvScreensManager::create(screens()->Settings);
        step(1);
    }
};

}  // namespace

TEST_F(BatterySaver, TheSettingsSwitchFlipsTheSavedSettingAndShowsIt) {
    boot();
    ASSERT_TRUE(runUntilScene("Menu", 300));
    step(1);
    openSettings();
    ASSERT_NE(label(), nullptr);
    // The word is OFF although the key is absent, so a missing setting counts as off.
    EXPECT_EQ(label()->text, "OFF");
    EXPECT_FALSE(store().hasKey(eng::kBatterySaverKey)) << "nothing is saved until the player switches";
    click("Settings(Clone)/Panel/BatterySaverRow/BatterySaver");
    EXPECT_EQ(store().getInt(eng::kBatterySaverKey), 1);
    EXPECT_TRUE(eng::batterySaverOn(store()));
    EXPECT_EQ(label()->text, "ON");

    // The frame after Back lets the closed screen leave the world, so the lookups below find the
    // new one. Its ON must then come from the store.
    click("Settings(Clone)/Panel/Back");
    step(1);
    openSettings();
    EXPECT_EQ(label()->text, "ON") << "a screen opened again shows the saved setting";
    click("Settings(Clone)/Panel/BatterySaverRow/BatterySaver");
    EXPECT_EQ(store().getInt(eng::kBatterySaverKey), 0);
    EXPECT_FALSE(eng::batterySaverOn(store()));
    EXPECT_EQ(label()->text, "OFF");
}
