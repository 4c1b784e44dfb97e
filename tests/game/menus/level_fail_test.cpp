// The level fail screen: the offer matched to the cause, the countdown's expiry into the fail
// panel, the fail interstitial, second chances paid by watched videos, and the ways out.
#include "game/menus/level_fail.h"
#include "game/arena/health.h"
#include "tests/game/menus/menus_fixture.h"

using menus_test::MenuFixture;

namespace {

// The two causes a test can pass to lose(). Health is answered by the revive offer, Ammunition by
// the bullet offer.
enum class Loss { Health, Ammunition };

// Tests boot a level, call lose() to bring up the fail screen, then either let the offer lapse
// with untilExpiry() or press a button and poll resumed().
struct LevelFailTest : MenuFixture {
    // The tank destroyed (as its health does at zero) or the last shell fired; then the screen.
    void lose(Loss how) {
        // A destroyed tank is staged by hand: the health bar is emptied and DieLock set before
        // LevelFailed() is called, and the tank is switched off last. The ammunition branch makes
        // no such call, because counting the shells down to zero has to bring up the screen by
        // itself.
        if (how == Loss::Health) {
            auto* health = gm()->Player->getComponent<PlayerHeathController>();
            health->image->setFillAmount(0.f);
            health->DieLock = true;
            gm()->LevelFailed();
            gm()->Player->setActive(false);
        } else {
            while (stats()->CurrentBullets > 0) stats()->BulletDown1();
        }
        // The screen comes some steps after the loss, hence the polling. A failed ASSERT here
        // leaves only this helper, so the calling test carries on. The extra step gives the new
        // screen a frame before anything is read or pressed.
        ASSERT_TRUE(stepUntil([&] { return screen("LevelFailed") != nullptr; }, 200));
        step(1);
    }
    LevelFailScript* fail() { return LevelFailScript::Instance.get(); }
    // Runs until the offer's countdown has run out and the fail panel shows.
    void untilExpiry() {
        ASSERT_TRUE(stepUntil([&] { return shown("LevelFailed", "FailPanel"); }, 900));
    }
    // True only when every trace of the loss is gone: screen closed, fail flag cleared, tank and
    // HUD both active again. One condition alone could hold while the level is still being
    // restored.
    bool resumed() {
        return screen("LevelFailed") == nullptr && !sm().IsLevelFail && gm()->Player->activeSelf() &&
               gm()->hUDClass->gameObject().activeSelf();
    }
};

}  // namespace

TEST_F(LevelFailTest, TheOfferMatchesTheLossAndOnlyADestroyedTankEndsInAnInterstitial) {
    struct Case {
        Loss how;
        const char* offer;
        const char* other;
        const char* expiryEvent;
        int interstitials;
    };
    const Case cases[] = {
        {Loss::Health, "RevivePanel", "BulletPanel", "Due To Less Health Fail Level 4", 1},
        {Loss::Ammunition, "BulletPanel", "RevivePanel", "Due To Less Bullets Fail Level 4", 0}};
    for (const Case& c : cases) {
        bootIntoLevel(4);
        lose(c.how);
        EXPECT_TRUE(sm().IsLevelFail);
        EXPECT_TRUE(shown("LevelFailed", c.offer)) << c.offer;
        EXPECT_FALSE(shown("LevelFailed", c.other)) << c.offer;
        EXPECT_FALSE(shown("LevelFailed", "FailPanel")) << c.offer;
        EXPECT_EQ(plays("levelfail"), 1);
        untilExpiry();
        EXPECT_FALSE(shown("LevelFailed", c.offer)) << c.offer;
        EXPECT_TRUE(shown("LevelFailed", "FailPanel/Retry")) << c.offer;
        EXPECT_TRUE(shown("LevelFailed", "FailPanel/Tanks")) << c.offer;
        EXPECT_EQ(progressions(c.expiryEvent), 1) << c.offer;
        // The baseline is read once the panel is up, so only later interstitials count. None may
        // come by 0.5 s; by 0.7 s a destroyed tank has brought one and an empty magazine none.
        const int before = interstitials();
        seconds(0.5f);
        EXPECT_EQ(interstitials(), before) << c.offer;
        seconds(0.2f);
        EXPECT_EQ(interstitials() - before, c.interstitials) << c.offer;
        // Longer than the ten-second countdown, so a countdown that started again would log its
        // event a second time.
        seconds(11.f);
        EXPECT_EQ(progressions(c.expiryEvent), 1) << "the expiry runs once";
    }
}

TEST_F(LevelFailTest, RetryGarageAndMenuEachLoadTheirScene) {
    struct Case {
        const char* button;
        const char* scene;
        const char* event;
    };
    const Case cases[] = {{"FailPanel/Retry", "RealGamePlay", "Retry on Level 3"},
                          {"FailPanel/Tanks", "TankSelection", "GamePlay To Tank Selection From Level 3"},
                          {"FailPanel/Menu", "Menu", "GamePlay To Main Menu From Level 3"}};
    for (const Case& c : cases) {
        bootIntoLevel(3);
        lose(Loss::Health);
        untilExpiry();
        // Set only after the loss, so the screen was built for a regular level. It gives the menu
        // button something to clear, which is checked in the Menu case below.
        ZuvScreensManager::IsChallangeLevelOn = true;
        press("LevelFailed", c.button);
        EXPECT_EQ(progressions(c.event), 1) << c.button;
        EXPECT_NE(screen("Loading"), nullptr) << c.button;
        ASSERT_TRUE(runUntilScene(c.scene)) << c.button;
        step(2);
        EXPECT_EQ(sm().LevelTeller, 3) << c.button;
        if (std::string(c.scene) == "RealGamePlay") {
            EXPECT_EQ(gm()->CurrentLevel, 3);
        }
        if (std::string(c.scene) == "Menu") {
            EXPECT_NE(screen("MainMenu"), nullptr);
            EXPECT_FALSE(ZuvScreensManager::IsChallangeLevelOn);
            EXPECT_EQ(sm().adReward, AdRewardType::None);
        }
    }
}

TEST_F(LevelFailTest, AWatchedVideoResumesTheLevelWithItsSecondChance) {
    struct Case {
        Loss how;
        const char* button;
        AdRewardType kind;
        const char* event;
    };
    const Case cases[] = {
        {Loss::Health, "RevivePanel/Watch", AdRewardType::Revive, "On Revive Button Click On Level 2"},
        {Loss::Ammunition, "BulletPanel/Watch", AdRewardType::MoreBullets,
         "On More Bullet Button Click On Level 2"}};
    for (const Case& c : cases) {
        bootIntoLevel(2);
        videoReady();
        lose(c.how);
        press("LevelFailed", c.button);
        // The press records which reward is due before the video has paid anything; the level
        // resumes only later.
        EXPECT_EQ(sm().adReward, c.kind);
        EXPECT_EQ(progressions(c.event), 1);
        ASSERT_TRUE(stepUntil([&] { return resumed(); }, 600)) << c.button;
        EXPECT_FLOAT_EQ(world().time().timeScale(), 1.f);
        EXPECT_EQ(stats()->CurrentBullets,
                  c.how == Loss::Ammunition ? stats()->TotalBullets : stats()->CurrentBullets);
        EXPECT_EQ(scene(), "RealGamePlay");
    }
}

TEST_F(LevelFailTest, AVideoEarnedAfterTheCountdownRanOutStillRevives) {
    bootIntoLevel(1);
    videoReady();
    lose(Loss::Health);
    // About 0.3 s of the offer is left at the press, so the countdown ends during the video and
    // the reward arrives roughly 0.7 s after the fail panel.
    seconds(9.7f);  // the countdown lasts ten seconds; the video about one
    ASSERT_TRUE(shown("LevelFailed", "RevivePanel"));
    press("LevelFailed", "RevivePanel/Watch");
    // The offer runs out while the video plays: the plain fail panel is up when the reward comes.
    ASSERT_TRUE(stepUntil([&] { return shown("LevelFailed", "FailPanel"); }, 60));
    // Still lost at this point: the expiry came first, and the reward must undo a failure whose
    // panel is already showing.
    EXPECT_TRUE(sm().IsLevelFail);
    ASSERT_TRUE(stepUntil([&] { return resumed(); }, 600));
    EXPECT_EQ(progressions("Revive Player Reward Granted"), 1);
}

TEST_F(LevelFailTest, ALostChallengeHidesRetryAndGarageAndItsExpiryCarriesNoLevel) {
    bootIntoLevel(0, "DailyBonus");
    press("DialogScreen", "Challenge/Start");
    lose(Loss::Health);
    untilExpiry();
    EXPECT_FALSE(shown("LevelFailed", "FailPanel/Retry"));
    EXPECT_FALSE(shown("LevelFailed", "FailPanel/Tanks"));
    EXPECT_TRUE(shown("LevelFailed", "FailPanel/ChallangeFailText"));
    EXPECT_TRUE(shown("LevelFailed", "FailPanel/Menu"));
    // Unlike the regular event, such as "Due To Less Health Fail Level 4", this one ends without a
    // level number.
    EXPECT_EQ(progressions("Fail Challange Level Due To Less Health"), 1);
    press("LevelFailed", "FailPanel/Menu");
    ASSERT_TRUE(runUntilScene("Menu"));
}
