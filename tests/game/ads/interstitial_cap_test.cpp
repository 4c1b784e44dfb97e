// The interstitial cap of the ad settings, met through the facade every screen calls, over the two
// network simulators: none before the player's third level, at most one per 90 real seconds (a
// request that finds no ad uses nothing up), none on the pause screen unless the settings allow
// it, and the placement switches still deciding at their screens.
#include "game/core/screens_manager.h"
#include "game/level/level_stats.h"
#include "tests/game/ads/ads_fixture.h"

using ads_test::AdsFixture;
using eng::AdAction;
using eng::AdKind;
using VornaPkg::InterstitialPlacement;

namespace {

struct InterstitialCap : AdsFixture {
    // Interstitials put up by either network so far.
    int shown() {
        return countRequests(primary(), AdAction::Show, AdKind::Interstitial) +
               countRequests(secondary(), AdAction::Show, AdKind::Video);
    }
    // Asks as the main menu's Play button does, then lets the ad (if any) play out.
    int askFromTheMenu() {
        const int before = shown();
        facade()->ShowAdmobInterstitial(InterstitialPlacement::OpenApp);
        const int now = shown();
        seconds(1.5f);
        return now - before;
    }
    // A level, and the pause button pressed in it.
    void pauseInLevel(int level) {
        screens()->LevelTeller = level;
        world().scenes().loadAsync("RealGamePlay");
        ASSERT_TRUE(runUntilScene("RealGamePlay"));
        seconds(0.5f);
        auto* hud = world().findObjectOfType<HUDClass>();
        ASSERT_NE(hud, nullptr);
        hud->PauseButton();
        step(1);
    }
};

}  // namespace

TEST_F(InterstitialCap, NoneBeforeThePlayersThirdLevel) {
    struct Case {
        int newestOpenLevel, shown;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{12, 1}}) {
        SCOPED_TRACE(c.newestOpenLevel);
        bootToMenu();
        store().setInt(keys::LevelLock, c.newestOpenLevel);
        EXPECT_EQ(askFromTheMenu(), c.shown);
    }
}

TEST_F(InterstitialCap, AtMostOnePerNinetyRealSecondsWhateverTheGamesTimeDoes) {
    bootToMenu();
    pastTheFirstLevels();
    ASSERT_EQ(askFromTheMenu(), 1);
    world().time().setTimeScale(0.f);  // real time runs on while the game stands
    seconds(30.f);
    EXPECT_EQ(askFromTheMenu(), 0);
    world().time().setTimeScale(1.f);
    seconds(56.f);  // 89 s after the first
    EXPECT_EQ(askFromTheMenu(), 0);
    seconds(0.5f);  // 91 s after it
    EXPECT_EQ(askFromTheMenu(), 1);
    EXPECT_EQ(askFromTheMenu(), 0);
}

TEST_F(InterstitialCap, ARequestThatFindsNoAdUsesNothingUp) {
    boot();
    setPrimaryFill(0.f);  // no network fills, from the start
    change(secondary(), [](eng::AdSimSettings& s) { s.fillRate = 0.f; });
    ASSERT_TRUE(runUntilScene("Menu", 600));
    seconds(1.f);
    pastTheFirstLevels();
    const int primaryShows = countRequests(primary(), AdAction::Show, AdKind::Interstitial);
    facade()->ShowAdmobInterstitial(InterstitialPlacement::OpenApp);
    EXPECT_FALSE(primary().currentlyShowing().has_value());
    EXPECT_FALSE(secondary().currentlyShowing().has_value());
    EXPECT_EQ(countRequests(primary(), AdAction::Show, AdKind::Interstitial), primaryShows);

    setPrimaryFill(1.f);
    seconds(6.f);  // the primary chain is asked again five real seconds after the failed show
    ASSERT_TRUE(admob()->isInterstitial1Loaded);
    facade()->ShowAdmobInterstitial(InterstitialPlacement::OpenApp);
    step(1);
    EXPECT_TRUE(primary().currentlyShowing().has_value());
}

// The settings keep the pause screen free of interstitials; allowed there, the pause placement's
// switch still decides, as every screen's switch does under the cap.
TEST_F(InterstitialCap, ThePauseScreenShowsOneOnlyWhenTheSettingsAndItsSwitchBothAllowIt) {
    struct Case {
        bool onPause, pauseSwitch;
        int shown;
    };
    for (const Case c : {Case{false, true, 0}, Case{true, true, 1}, Case{true, false, 0}}) {
        SCOPED_TRACE(::testing::Message() << "settings " << c.onPause << ", switch " << c.pauseSwitch);
        bootToMenu();
        config().interstitials.onPause = c.onPause;
        admob()->PauseInter = c.pauseSwitch;
        const int before = shown();
        pauseInLevel(3);
        EXPECT_EQ(shown() - before, c.shown);
    }
}

TEST_F(InterstitialCap, TheSettingsFileHoldsTheCap) {
    std::vector<std::string> errors;
    auto c = VornaPkg::AdConfig::parse(
        R"({"interstitials": {"minSecondsApart": 45, "fromLevel": 5, "onPause": true}})", errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_FLOAT_EQ(c.interstitials.minSecondsApart, 45.f);
    EXPECT_EQ(c.interstitials.fromLevel, 5);
    EXPECT_TRUE(c.interstitials.onPause);
    VornaPkg::AdConfig::parse(R"({"interstitials": {"fromLevel": 2.5, "onPause": "no"}})", errors);
    EXPECT_EQ(errors,
              (std::vector<std::string>{"ads.json:1:33: /interstitials/fromLevel: expected a whole number",
                                        "ads.json:1:49: /interstitials/onPause: expected true or false"}));
    // What ships: one a minute and a half, from the third level, none on pause.
    const VornaPkg::AdConfig shipped = VornaPkg::AdConfig::load("content/config/ads.json");
    EXPECT_FLOAT_EQ(shipped.interstitials.minSecondsApart, 90.f);
    EXPECT_EQ(shipped.interstitials.fromLevel, 3);
    EXPECT_FALSE(shipped.interstitials.onPause);
}
