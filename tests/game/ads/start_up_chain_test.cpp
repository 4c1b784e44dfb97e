// Start-up: the splash waits 1.5 s of real time and loads the ad scene, whose timed changer moves
// on to the menu 2 s later; the ad objects stay alive, once, through every later scene load.
#include "game/core/loading.h"
#include "game/core/screens_manager.h"
#include "tests/game/ads/ads_fixture.h"

using ads_test::AdsFixture;

namespace {
struct StartUpChain : AdsFixture {};
}  // namespace

TEST_F(StartUpChain, StartGoesToTheAdSceneAfterOneAndAHalfRealSecondsAndThenToTheMenu) {
    boot();
    ASSERT_EQ(world().scenes().buildIndex("Menu"), 1);
    step(1);
    ASSERT_EQ(scene(), "Start");
    world().time().setTimeScale(0.f);  // the splash waits in real time
    seconds(1.4f);
    EXPECT_EQ(scene(), "Start");
    seconds(0.2f);
    ASSERT_EQ(scene(), "MyAds");
    const double adsAt = world().time().realTime();
    world().time().setTimeScale(1.f);
    ASSERT_NE(facade(), nullptr);
    ASSERT_TRUE(runUntilScene("Menu", 300));
    EXPECT_NEAR(world().time().realTime() - adsAt, 2.0, 0.05);
}

TEST_F(StartUpChain, TheFacadeAndBothControllersSurviveEverySceneLoadOnce) {
    bootToMenu();
    VornaPkg::MyPkgManager* m = facade();
    VornaPkg::GoogleAdMobController* a = admob();
    VornaPkg::TovixAdController* t = tovix();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(m->admobAds.get(), a);
    EXPECT_EQ(m->tovixAds.get(), t);
    EXPECT_EQ(a->gameObject().transform().parent(), &m->gameObject().transform());
    for (const char* next : {"RealGamePlay", "TankSelection", "Menu"}) {
        SCOPED_TRACE(next);
        world().scenes().loadAsync(next);
        ASSERT_TRUE(runUntilScene(next));
        step(2);
        EXPECT_EQ(facade(), m);
        EXPECT_EQ(admob(), a);
        EXPECT_EQ(tovix(), t);
        EXPECT_EQ(world().findObjectsOfType<VornaPkg::MyPkgManager>().size(), 1u);
    }
    // The primary network started once and the interstitial chain has a loaded slot to show.
    EXPECT_EQ(primary().initializeCount(), 1);
    EXPECT_TRUE(admob()->isInterstitial1Loaded);
    EXPECT_TRUE(facade()->isAdmobRewardedLoaded);
}

TEST_F(StartUpChain, AnotherAdSceneLeavesTheLiveFacadeAndControllersInCharge) {
    bootToMenu();
    VornaPkg::MyPkgManager* m = facade();
    VornaPkg::GoogleAdMobController* a = admob();
    world().scenes().loadAsync("MyAds");
    ASSERT_TRUE(runUntilScene("MyAds"));
    ASSERT_TRUE(runUntilScene("Menu", 300));
    step(2);
    EXPECT_EQ(facade(), m);
    EXPECT_EQ(admob(), a);
    EXPECT_EQ(m->admobAds.get(), a);
    EXPECT_EQ(primary().initializeCount(), 1);
    EXPECT_EQ(world().findObjectsOfType<VornaPkg::MyPkgManager>().size(), 1u);
}
