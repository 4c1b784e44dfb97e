// Named sounds, the two stored switches and the settings screen.
#include "engine/audio/audio_source.h"
#include "game/core/audio_manager.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "tests/game/support/game_fixture.h"

using testing_support::GameFixture;

namespace {

// Each accessor looks things up afresh in the running game, so nothing here outlives a reboot.
struct AudioSettings : GameFixture {
    AudioManager* audio() { return AudioManager::instance.get(); }
    // Returns the first entry with this name, or null when the list has none, which lets the first
    // test report every absent name instead of stopping at one.
    eng::AudioSource* source(std::string_view name) {
        for (Sound& s : audio()->sounds)
            if (s.name == name) return s.source.get();
        return nullptr;
    }
    // Creates the screen as a new root and gives it one frame before handing it over, so the
    // pictures and words a test reads are those of a screen that has already run.
    SettingsScript* openSettings() {
        eng::GameObject* s = ZuvScreensManager::create(screens()->Settings);
        step(1);
        return s->getComponent<SettingsScript>();
    }
    // Boots a new game each time, so a test that calls it in a loop starts from a new store. It
    // returns void because the ASSERT_ macros can only be used in such functions.
    void menu() {
        boot();
        ASSERT_TRUE(runUntilScene("Menu", 300));
        step(1);
        ASSERT_NE(audio(), nullptr);
    }
};

}  // namespace

TEST_F(AudioSettings, TheListHasEffectsAtTheShotAndImpactPositionsAndEveryCatalogueName) {
    menu();
    // Checked with ASSERT because the next line reads index 13, which needs at least 14 entries.
    ASSERT_GE(audio()->sounds.size(), 14u);
    for (std::size_t i : {0u, 1u, 12u, 13u}) EXPECT_FALSE(audio()->sounds[i].BG) << i;
    for (const char* name : {"ButtonClick", "MenuBG", "GamePlayBG", "ready", "levelcomplete", "levelfail",
                             "moneybag", "Achievment", "PowerUp", "Shoot"})
        EXPECT_NE(source(name), nullptr) << name;
    for (const Sound& s : audio()->sounds) EXPECT_TRUE(s.clip) << s.name << " has no clip";
    audio()->Play("ready");
    EXPECT_TRUE(audio()->CheckPlay("ready"));
    audio()->Stop("ready");
    EXPECT_FALSE(audio()->CheckPlay("ready"));
    EXPECT_FALSE(audio()->CheckPlay("NoSuchSound"));
    audio()->Play("NoSuchSound");  // nothing happens
}

TEST_F(AudioSettings, SwitchingMusicOffMutesButKeepsItPlayingAndOnBringsMenuMusicBack) {
    menu();
    // Starts from the reverse of the menu's own state, level music on and menu music stopped, so
    // that the last checks can only pass if switching on swaps the two.
    audio()->Play("GamePlayBG");
    audio()->Stop("MenuBG");
    SettingsScript* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->BGSImage->sprite.ptr, settings->ONMPIC.ptr);
    // The stored value goes from 0 to 1, and 1 means off. The track must go on playing at volume
    // 0.
    settings->SwitchBGS();
    EXPECT_EQ(GameConstants::GetContant(keys::Bgs), 1);
    EXPECT_TRUE(audio()->CheckPlay("GamePlayBG"));
    EXPECT_FLOAT_EQ(source("GamePlayBG")->volume, 0.f);
    EXPECT_EQ(settings->BGSImage->sprite.ptr, settings->OFFMPIC.ptr);
    // Back to 0: both tracks get their volume back, but only the menu's is left playing.
    settings->SwitchBGS();
    EXPECT_TRUE(audio()->CheckPlay("MenuBG"));
    EXPECT_FALSE(audio()->CheckPlay("GamePlayBG"));
    EXPECT_GT(source("MenuBG")->volume, 0.f);
    EXPECT_GT(source("GamePlayBG")->volume, 0.f);
}

TEST_F(AudioSettings, EffectsOffSilencesTheClickAndOnSoundRespectsTheStoredSwitch) {
    menu();
    SettingsScript* settings = openSettings();
    // The test never plays ButtonClick itself, so the CheckPlay below shows that the game started
    // it even with effects off.
    settings->SwitchSFX();
    EXPECT_EQ(GameConstants::GetContant(keys::Sfx), 1);
    EXPECT_FLOAT_EQ(source("ButtonClick")->volume, 0.f);
    EXPECT_TRUE(audio()->CheckPlay("ButtonClick"));  // played, at volume 0
    audio()->ONSound();                              // the switch says off: no change
    EXPECT_FLOAT_EQ(source("ButtonClick")->volume, 0.f);
    EXPECT_GT(source("MenuBG")->volume, 0.f);  // music untouched
    settings->SwitchSFX();
    EXPECT_GT(source("ButtonClick")->volume, 0.f);
}

TEST_F(AudioSettings, StoredSwitchesApplyAtStartUpAndTheScreenShowsThem) {
    // A switch is off when it is not 0, the 1 the game writes or anything a damaged save holds:
    // what plays and what the screen shows must agree.
    struct Case {
        int sfx, bgs;
    };
    // Declared outside the loop because Back is pressed on the last case's screen. Every boot
    // destroys the game before it, and with it the screen this pointed to.
    SettingsScript* settings = nullptr;
    for (const Case c : {Case{1, 0}, Case{0, 1}, Case{2, -1}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << "SFX " << c.sfx << " BGS " << c.bgs);
        boot();
        // Written after boot, which creates the store, and before the first frame, so the start-up
        // code meets the values as saved ones.
        store().setInt(keys::Sfx, c.sfx);
        store().setInt(keys::Bgs, c.bgs);
        ASSERT_TRUE(runUntilScene("Menu", 300));
        step(1);
        // Compares two truths, silent and switched off. For the case 2, -1 both sounds must be at
        // volume 0, though neither stored value is 1.
        EXPECT_EQ(source("ButtonClick")->volume == 0.f, c.sfx != 0);
        EXPECT_EQ(source("MenuBG")->volume == 0.f, c.bgs != 0);
        settings = openSettings();
        EXPECT_EQ(settings->SFXImage->sprite.ptr, c.sfx != 0 ? settings->OFFPIC.ptr : settings->ONPIC.ptr);
        EXPECT_EQ(settings->BGSImage->sprite.ptr, c.bgs != 0 ? settings->OFFMPIC.ptr : settings->ONMPIC.ptr);
    }
    settings->Back();
    step(1);
    EXPECT_EQ(world().find("Settings(Clone)"), nullptr);
    EXPECT_NE(world().find("MainMenu(Clone)"), nullptr);
}

// Each switch says what it switches and, in words beside its picture, whether it is on.
TEST_F(AudioSettings, EachSwitchShowsItsStateInWordsAsItFlips) {
    struct Case {
        int sfx, bgs;  // stored before the screen opens (1: off)
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}}) {
        menu();
        // The menu is already up with both switches at their defaults, so the right words can only
        // appear if the screen reads the store when it opens.
        GameConstants::SetContant(keys::Sfx, c.sfx);
        GameConstants::SetContant(keys::Bgs, c.bgs);
        SettingsScript* settings = openSettings();
        ASSERT_NE(settings->SFXState.get(), nullptr);
        ASSERT_NE(settings->BGSState.get(), nullptr);
        EXPECT_EQ(settings->SFXState->text, c.sfx ? "OFF" : "ON");
        EXPECT_EQ(settings->BGSState->text, c.bgs ? "OFF" : "ON");
        // Both switches flip in every case: stored 1, 0 opens as OFF and ON and must end as ON and
        // OFF.
        settings->SwitchSFX();
        settings->SwitchBGS();
        EXPECT_EQ(settings->SFXState->text, c.sfx ? "ON" : "OFF");
        EXPECT_EQ(settings->BGSState->text, c.bgs ? "ON" : "OFF");
    }
}
