// The road from a fresh start through a won level and on, and the level complete screen's rules:
// progress, one reward per win (plain or doubled), the automatic next level, the daily challenge and
// the last level.
#include <functional>

#include "engine/input/touch_input.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/menus/level_complete.h"
#include "game/menus/level_selection.h"
#include "tests/game/menus/menus_fixture.h"

using menus_test::MenuFixture;

namespace {

struct LevelCompleteTest : MenuFixture {
    levelcompleteScript* complete() { return levelcompleteScript::Instance.get(); }
    std::string earnedLabel() { return complete()->EarnedDollar->text; }

    // A fresh store, Play, level 0 on the map, the garage's start: level 0 is running.
    void playFirstLevelFromAFreshStart() {
        bootToMenu();
        EXPECT_EQ(credits(), 200);  // the first start's coins
        press("MainMenu", "Play");
        step(1);
        LevelSelection* ls = LevelSelection::Instance.get();
        ASSERT_NE(ls, nullptr);
        for (int j = 0; j < 30; ++j)
            EXPECT_EQ(ls->LockButtons[static_cast<std::size_t>(j)]
                          ->transform()
                          .parent()
                          ->gameObject()
                          .getComponent<eng::Button>()
                          ->interactable,
                      j == 0)
                << j;
        press("LevelSelection", "Map/Content/Zone1/Level1");
        ASSERT_TRUE(runUntilScene("TankSelection"));
        step(2);
        click("GarageUI/PricePanel/Start");
        ASSERT_TRUE(runUntilScene("RealGamePlay"));
        step(2);
        ASSERT_NE(gm(), nullptr);
        EXPECT_EQ(gm()->CurrentLevel, 0);
    }
    // After the reward: the next level loads by itself two seconds of game time later.
    void expectNextLevelAfterTwoSeconds(int nextLevel) {
        const auto loads = world().scenes().loadCount();
        seconds(1.9f);
        EXPECT_EQ(world().scenes().loadCount(), loads);
        EXPECT_FALSE(world().scenes().loading());
        seconds(0.2f);
        EXPECT_TRUE(world().scenes().loading() || world().scenes().loadCount() > loads);
        EXPECT_EQ(sm().LevelTeller, nextLevel);
        ASSERT_TRUE(runUntilScene("RealGamePlay"));
        step(2);
        EXPECT_EQ(gm()->CurrentLevel, nextLevel);
    }
};

}  // namespace

TEST_F(LevelCompleteTest, FromAFreshStartThePlainRewardPaysOpensLevelOneAndMovesOn) {
    playFirstLevelFromAFreshStart();
    const int reward = stats()->LevelReward;
    ASSERT_GT(reward, 0);
    winLevel();
    EXPECT_EQ(GameConstants::GetContant(keys::LevelLock), 1);
    EXPECT_EQ(gm()->gamestate, GameState::ClaimTime);
    EXPECT_EQ(earnedLabel(), "X" + std::to_string(reward) + "$");
    EXPECT_EQ(progressions("Complete Level 0"), 1);
    const int before = credits();
    press("LevelComplete", "Panel/RewardSection/Collect");
    EXPECT_EQ(credits(), before + reward);  // stored before any coin flies
    EXPECT_FALSE(shown("LevelComplete", "Panel/RewardSection"));
    EXPECT_EQ(progressions("Skip Double Reward From Level 0"), 1);
    expectNextLevelAfterTwoSeconds(1);
    EXPECT_EQ(credits(), before + reward);
    // The count of the coins goes on over the next level's load and ends on the balance.
    EXPECT_TRUE(stepUntil([&] { return counter() == std::to_string(before + reward) + "$"; }, 60))
        << counter();
    EXPECT_EQ(progressions("On Next Level Button Click From Level 0"), 1);
}

TEST_F(LevelCompleteTest, AWatchedVideoPaysTheDoubledRewardInsteadAndMovesOn) {
    playFirstLevelFromAFreshStart();
    const int reward = stats()->LevelReward;
    winLevel();
    videoReady();
    const int before = credits();
    press("LevelComplete", "Panel/RewardSection/CollectDoubled");
    EXPECT_EQ(sm().adReward, AdRewardType::DoubleReward);
    EXPECT_EQ(credits(), before);  // nothing until the video has been watched
    // The reward arrives some frames after the press, so any change in the balance marks the
    // moment of payment; the exact amount is checked next.
    ASSERT_TRUE(stepUntil([&] { return credits() != before; }, 600));
    EXPECT_EQ(credits(), before + 2 * reward);
    EXPECT_EQ(earnedLabel(), "X" + std::to_string(2 * reward) + "$");
    EXPECT_EQ(progressions("Double Cash Reward Granted"), 1);
    EXPECT_FALSE(shown("LevelComplete", "Panel/RewardSection"));
    press("LevelComplete", "Panel/RewardSection/Collect");  // too late: paid already
    EXPECT_EQ(credits(), before + 2 * reward);
    expectNextLevelAfterTwoSeconds(1);
    EXPECT_EQ(credits(), before + 2 * reward);
}

TEST_F(LevelCompleteTest, AVideoEarnedAfterThePlainRewardPaysNothingMore) {
    bootIntoLevel(2);
    winLevel();
    videoReady();
    // The video is started first and the plain reward collected while it plays, so both ways of
    // being paid are under way at once.
    press("LevelComplete", "Panel/RewardSection/CollectDoubled");
    const int before = credits();
    press("LevelComplete", "Panel/RewardSection/Collect");  // while the video plays
    const int reward = gm()->EarnedThisRound;
    EXPECT_EQ(credits(), before + reward);
    // 1.8 s is long enough for the video but stays under the two-second wait, so the complete
    // screen is still there for the label check.
    seconds(1.8f);  // the video ends and its reward is earned
    // The grant is still logged, but the balance and the label stay at the single reward because
    // the plain one was already paid.
    EXPECT_EQ(progressions("Double Cash Reward Granted"), 1);
    EXPECT_EQ(credits(), before + reward);
    EXPECT_EQ(earnedLabel(), "X" + std::to_string(reward) + "$");
}

TEST_F(LevelCompleteTest, WinningOpensTheNextLevelOnlyFromTheNewestOpenOne) {
    struct Case {
        int level, stored, after;
    };
    // Winning level 3 with 3 stored opens 4. Replaying level 3 with 7 stored must leave 7, not
    // pull the progress back to 4. Level 0 with 0 stored opens 1.
    for (const Case c : {Case{3, 3, 4}, Case{3, 7, 7}, Case{0, 0, 1}}) {
        bootIntoLevel(c.level, "RealGamePlay", [&] { store().setInt(keys::LevelLock, c.stored); });
        // A fixed reward replaces the level's own, so the label and the payment can be compared
        // with 150 in every case.
        stats()->LevelReward = 150;
        winLevel();
        EXPECT_EQ(GameConstants::GetContant(keys::LevelLock), c.after) << c.level << " with " << c.stored;
        EXPECT_EQ(earnedLabel(), "X150$");
        const int before = credits();
        press("LevelComplete", "Panel/RewardSection/Collect");
        EXPECT_EQ(credits(), before + 150);
    }
}

// Levels open strictly in order and only by being won: a won challenge, a lost level and a level
// left halfway all leave the newest open level where it was.
TEST_F(LevelCompleteTest, NothingButAWonRegularLevelOpensTheNextOne) {
    struct Case {
        const char* what;
        const char* scene;
        std::function<void()> play;
    };
    const Case cases[] = {
        {"a daily challenge won", "DailyBonus",
         [&] {
             press("DialogScreen", "Challenge/Start");
             winLevel();
             press("LevelComplete", "Panel/ChallengeNext/Continue");
         }},
        {"a regular level lost, then left for the menu", "RealGamePlay",
         [&] {
             gm()->LevelFailed();
             ASSERT_TRUE(stepUntil([&] { return screen("LevelFailed") != nullptr; }, 200));
             step(1);
             press("LevelFailed", "FailPanel/Menu");
         }},
        {"a regular level left from the pause screen", "RealGamePlay",
         [&] {
             click("HUD(Clone)/Pause");
             step(1);
             press("PauseScreen", "Panel/Menu");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bootIntoLevel(0, c.scene);
        ASSERT_EQ(sm().LevelTeller, 0);
        c.play();
        ASSERT_TRUE(runUntilScene("Menu"));
        step(2);
        EXPECT_EQ(GameConstants::GetContant(keys::LevelLock), 0);
    }
}

TEST_F(LevelCompleteTest, TheButtonsLeaveForTheMenuAndForTheGarageOfTheNextLevel) {
    bootIntoLevel(4);
    winLevel();
    press("LevelComplete", "Panel/WhatsNext/Garage");
    // The garage button moves on to the next level before loading: 4 becomes 5. The menu button in
    // the second half leaves the index at 4.
    EXPECT_EQ(sm().LevelTeller, 5);
    EXPECT_EQ(sm().flow, Flow::TankSelection);
    ASSERT_TRUE(runUntilScene("TankSelection"));

    bootIntoLevel(4);
    winLevel();
    // Both values are set by hand so that the checks after the press show the menu button clearing
    // them.
    ZuvScreensManager::IsChallangeLevelOn = true;
    sm().adReward = AdRewardType::DoubleReward;
    press("LevelComplete", "Panel/WhatsNext/Menu");
    EXPECT_FALSE(ZuvScreensManager::IsChallangeLevelOn);
    EXPECT_EQ(sm().adReward, AdRewardType::None);
    ASSERT_TRUE(runUntilScene("Menu"));
    step(1);
    EXPECT_NE(screen("MainMenu"), nullptr);
    EXPECT_EQ(sm().LevelTeller, 4);
}

TEST_F(LevelCompleteTest, AButtonReleasedInTheFrameTheClaimWaitEndsIsTheOneThatCounts) {
    // The wait's end and the finger's release fall in one frame: the button is handled first.
    auto collect = [&] {
        bootIntoLevel(4);
        winLevel();
        press("LevelComplete", "Panel/RewardSection/Collect");
    };
    collect();
    int frames = 0;  // steps up to and with the one in which the wait sends the player on
    while (!world().scenes().loading() && frames < 400) {
        step(1);
        ++frames;
    }
    ASSERT_TRUE(world().scenes().loading());
    struct Case {
        const char* button;
        const char* scene;
        int levelTeller;
    };
    for (const Case& c :
         {Case{"Next", "RealGamePlay", 5}, Case{"Garage", "TankSelection", 5}, Case{"Menu", "Menu", 4}}) {
        collect();
        step(frames - 2);
        auto* in = world().system<eng::TouchInput>();
        in->touchDown(
            7, eng::rectOf(*part("LevelComplete", std::string("Panel/WhatsNext/") + c.button)).center());
        step(1);
        ASSERT_FALSE(world().scenes().loading()) << c.button;
        in->touchUp(7);
        step(1);  // the release, then the wait's end
        ASSERT_TRUE(runUntilScene(c.scene)) << c.button;
        EXPECT_EQ(sm().LevelTeller, c.levelTeller) << c.button;
        EXPECT_LE(progressions("On Next Level Button Click From Level 4"), 1) << c.button;
    }
}

TEST_F(LevelCompleteTest, TheWinInterstitialComesFourTenthsOfASecondAfterTheScreenWhenSwitchedOn) {
    for (bool on : {true, false}) {
        bootIntoLevel(4);
        ASSERT_NE(VornaPkg::GoogleAdMobController::Instance.get(), nullptr);
        VornaPkg::GoogleAdMobController::Instance->WinInter = on;
        winLevel();  // the screen's first frame has run
        // Counted after winLevel, so interstitials requested earlier do not matter.
        const int before = interstitials();
        seconds(0.3f);
        EXPECT_EQ(interstitials(), before) << on;
        // The two checks stand at 0.3 s and 0.5 s, either side of the 0.4 s delay. With the switch
        // off the count must not move at either.
        seconds(0.2f);
        EXPECT_EQ(interstitials(), before + (on ? 1 : 0)) << on;
    }
}

TEST_F(LevelCompleteTest, AReviveDuringTheLastKillsWinWaitWinsTheLevelOnce) {
    // The last enemy falls just before the fail screen; a revive then starts a second win wait
    // while the first is still running.
    bootIntoLevel(3);
    // The failure is started first and the enemies are brought down 1.5 s later, so the win wait
    // begins while the fail screen is still on its way.
    gm()->LevelFailed();
    seconds(1.5f);
    while (stats()->Alive > 0) stats()->EnemyDown1();
    seconds(0.6f);
    ASSERT_TRUE(sm().IsLevelFail);
    gm()->Revive();
    // Long enough for both win waits to run out; a second completion would show up as another
    // screen or another event.
    seconds(5.f);
    EXPECT_EQ(screenCount("LevelComplete"), 1);
    EXPECT_EQ(progressions("Complete Level 3"), 1);
}

TEST_F(LevelCompleteTest, ADailyChallengeWinPaysAtOnceAndOffersOnlyTheWayBack) {
    bootIntoLevel(1, "DailyBonus", [&] { store().setInt(keys::BonusLevels, 1); });
    press("DialogScreen", "Challenge/Start");
    const int teller = sm().LevelTeller;
    const int reward = stats()->LevelReward;
    const int before = credits();
    winLevel();
    // The challenge reward is credited by the win itself, so the collect section is hidden and
    // Continue must not pay again.
    EXPECT_EQ(credits(), before + reward);  // no press
    EXPECT_FALSE(shown("LevelComplete", "Panel/RewardSection"));
    EXPECT_TRUE(shown("LevelComplete", "Panel/ChallengeNext"));
    EXPECT_EQ(progressions("Complete Challange Level2"), 1);
    // Longer than the two seconds after which a regular level moves on.
    seconds(3.f);
    EXPECT_EQ(scene(), "DailyBonus");  // no next level by itself
    press("LevelComplete", "Panel/ChallengeNext/Continue");
    ASSERT_TRUE(runUntilScene("Menu"));
    EXPECT_EQ(sm().LevelTeller, teller);
    EXPECT_EQ(credits(), before + reward);
}

TEST_F(LevelCompleteTest, TheLastLevelLeadsToTheMapAndNothingPastItMovesByItself) {
    // The map has 30 levels, so index 29 is the last. Winning it still raises the stored progress
    // to 30, one past the last index, which readers of that value have to cope with.
    bootIntoLevel(29, "RealGamePlay", [&] { store().setInt(keys::LevelLock, 29); });
    winLevel();
    EXPECT_EQ(GameConstants::GetContant(keys::LevelLock), 30);
    press("LevelComplete", "Panel/RewardSection/Collect");
    // Just past the two-second wait. With no level 30 to load, it leads to the menu scene with the
    // map open, and the level index stays at 29.
    seconds(2.1f);
    ASSERT_TRUE(runUntilScene("Menu"));
    step(1);
    EXPECT_NE(screen("LevelSelection"), nullptr);
    EXPECT_EQ(sm().LevelTeller, 29);

    bootIntoLevel(29);
    winLevel();
    // There is no next level to prepare a tank for, so the garage button also ends at the map.
    press("LevelComplete", "Panel/WhatsNext/Garage");
    ASSERT_TRUE(runUntilScene("Menu"));
    step(1);
    EXPECT_NE(screen("LevelSelection"), nullptr);

    bootIntoLevel(30);  // a saved index past the last level
    winLevel();
    press("LevelComplete", "Panel/RewardSection/Collect");
    // Twice the usual wait, to show that nothing loads from an index outside the list.
    seconds(4.f);
    EXPECT_EQ(scene(), "RealGamePlay");
    EXPECT_FALSE(world().scenes().loading());
    press("LevelComplete", "Panel/WhatsNext/Menu");  // the buttons still work
    ASSERT_TRUE(runUntilScene("Menu"));
}
