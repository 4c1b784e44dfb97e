// A level from its start to its end: counters, the special-attack recharge, win and fail with their
// two-second waits and the races between them, revive and more ammunition.
#include "engine/core/log.h"
#include "engine/services/analytics.h"
#include "game/arena/health.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/level/level_stats.h"
#include "game/menus/level_fail.h"
#include "tests/game/support/game_fixture.h"

using testing_support::GameFixture;

namespace {

struct LevelFlow : GameFixture {
    // Read through the static instance on each call, so the helpers follow the game that is
    // running now.
    ZuvTankGameManager* gm() { return ZuvTankGameManager::Instance.get(); }
    LevelStats* stats() { return gm()->levelStats(); }
    HUDClass* hud() { return gm()->hUDClass.get(); }
    bool completeUp() { return world().find("LevelComplete(Clone)") != nullptr; }
    bool failUp() { return world().find("LevelFailed(Clone)") != nullptr; }
    // `level` counts from 0, so 0 is the level labelled LVL 1. The extra frame after the scene
    // change lets the level run once before its manager and counters are read.
    void startLevel(int level = 0, const std::string& scene = "RealGamePlay") {
        bootLevel(level, scene);
        ASSERT_TRUE(runUntilScene(scene));
        step(1);
        ASSERT_NE(gm(), nullptr);
        ASSERT_NE(stats(), nullptr);
    }
    // Lowers the counter directly and leaves the enemy objects alone. The loop ends because each
    // call takes one from Alive, and the call that reaches 0 starts the win.
    void killAll() {
        while (stats()->Alive > 0) stats()->EnemyDown1();
    }
    // What the player's health does when the bar reaches zero.
    void die() {
        // Sets up the death by hand, without a hit: the bar is emptied, the lock set and the fail
        // routine started before the tank is switched off.
        auto* health = gm()->Player->getComponent<PlayerHeathController>();
        health->image->setFillAmount(0.f);
        health->DieLock = true;
        gm()->LevelFailed();
        gm()->Player->setActive(false);
    }
    // Counts custom events named Episode0 that carry `key` as a parameter, whatever its value.
    // Events under another name are not counted, so the tests that use it play level 0.
    int customEvents(const std::string& key) {
        int n = 0;
        for (const auto& e : world().system<eng::Analytics>()->events())
            if (e.kind == eng::AnalyticsEvent::Kind::Custom && e.name == "Episode0" && e.params.count(key))
                ++n;
        return n;
    }
};

}  // namespace

TEST_F(LevelFlow, ARegularLevelStartsPlayingWithFullCountersAndItsLabel) {
    startLevel(0);
    EXPECT_EQ(gm()->gamestate, GameState::Playing);
    EXPECT_EQ(hud()->Leveltxt->text, "LVL 1");
    EXPECT_EQ(hud()->KILLS->text, "ENEMIES 0 / " + std::to_string(stats()->TotalAlive));
    EXPECT_EQ(hud()->Bullets->text, "Bullets " + std::to_string(stats()->TotalBullets) + " / " +
                                        std::to_string(stats()->TotalBullets));
    EXPECT_FLOAT_EQ(hud()->PlayerHealth->fillAmount(), 1.f);
    EXPECT_FLOAT_EQ(world().time().timeScale(), 1.f);
    // The start has a key of its own: a "Completed" entry is a won level and nothing else.
    EXPECT_EQ(customEvents("Started"), 1);
    EXPECT_EQ(customEvents("Completed"), 0);
    // The two counters run in opposite directions: kills go up from 0, shells go down from the
    // total. With a total of 10, one shot would read "Bullets 9 / 10".
    stats()->EnemyDown1();
    stats()->BulletDown1();
    EXPECT_EQ(hud()->KILLS->text, "ENEMIES 1 / " + std::to_string(stats()->TotalAlive));
    EXPECT_EQ(hud()->Bullets->text, "Bullets " + std::to_string(stats()->TotalBullets - 1) + " / " +
                                        std::to_string(stats()->TotalBullets));
}

TEST_F(LevelFlow, AChallengeLevelShowsItsLabelAndPlaysTheRecordOfTheChallengeIndex) {
    startLevel(1, "DailyBonus");
    EXPECT_EQ(hud()->Leveltxt->text, "Challenge Level");
    EXPECT_EQ(gm()->CurrentLevel, 1);
    // The index counts from 0 and the arena names from 1, so index 1 is ChallengeArena2. The label
    // carries no number.
    EXPECT_EQ(gm()->LevelGO->name(), "ChallengeArena2(Clone)");
}

TEST_F(LevelFlow, ALevelIndexPastTheLastRecordPlaysTheLastRecord) {
    // Must exist before the level starts, because the line it waits for is logged while the level
    // is being set up.
    eng::log::Capture log;
    startLevel(45);
    // Only the arena falls back to the last record. The label still follows the index asked for:
    // 45 + 1 gives LVL 46.
    EXPECT_EQ(gm()->LevelGO->name(), "Arena30(Clone)");
    EXPECT_TRUE(log.contains("has no record"));
    EXPECT_EQ(hud()->Leveltxt->text, "LVL 46");
}

TEST_F(LevelFlow, TheSpecialAttackRechargesOver25SecondsOfGameTimeOnly) {
    startLevel();
    EXPECT_TRUE(gm()->IsSpecialAttackAvailable);
    EXPECT_FLOAT_EQ(hud()->SpecialAttackFiller->fillAmount(), 1.f);
    gm()->SetSpecialAttackTimer();
    EXPECT_FALSE(gm()->IsSpecialAttackAvailable);
    // Half of the 25 seconds, so the filler stands at 12.5 / 25 = 0.5.
    seconds(12.5f);
    EXPECT_NEAR(hud()->SpecialAttackFiller->fillAmount(), 0.5f, 0.01f);
    world().time().setTimeScale(0.f);
    // Longer than a whole recharge, so a timer running on real time would have finished here.
    seconds(30.f);
    EXPECT_NEAR(hud()->SpecialAttackFiller->fillAmount(), 0.5f, 0.01f);
    EXPECT_FALSE(gm()->IsSpecialAttackAvailable);
    world().time().setTimeScale(1.f);
    // 12.5 + 12.4 = 24.9 seconds of game time, just short of the end. The 0.2 that follows makes
    // it 25.1.
    seconds(12.4f);
    EXPECT_FALSE(gm()->IsSpecialAttackAvailable);
    seconds(0.2f);
    EXPECT_TRUE(gm()->IsSpecialAttackAvailable);
    EXPECT_LT(hud()->SpecialAttackFiller->fillAmount(), 1.f);  // left just under full
    EXPECT_GT(hud()->SpecialAttackFiller->fillAmount(), 0.98f);
}

TEST_F(LevelFlow, TheLastEnemyHidesTheHudAtOnceAndTheCompleteScreenComesTwoSecondsLater) {
    startLevel();
    killAll();
    // No frame has been stepped since the last kill, so the HUD must be hidden within the kill
    // itself.
    EXPECT_FALSE(hud()->gameObject().activeSelf());
    // 114 frames, short of the 120 that two seconds take. The next 12 bring it to 126.
    seconds(1.9f);
    EXPECT_FALSE(completeUp());
    seconds(0.2f);
    EXPECT_TRUE(completeUp());
    EXPECT_TRUE(screens()->IsLevelComplete);
    EXPECT_EQ(gm()->EarnedThisRound, stats()->LevelReward);
    EXPECT_EQ(customEvents("Completed"), 1);
}

TEST_F(LevelFlow, HealthAndAmmunitionRunningOutTogetherGiveOneFailScreen) {
    startLevel();
    while (stats()->CurrentBullets > 1) stats()->BulletDown1();
    stats()->BulletDown1();  // the last shell
    die();                   // and the tank in the same moment
    // Long enough for both waits to end, so a second screen would be up by now.
    seconds(2.2f);
    int failScreens = 0;
    // Counts the roots because find() would only tell that there is at least one.
    for (eng::GameObject* r : world().roots()) failScreens += r->name() == "LevelFailed(Clone)";
    EXPECT_EQ(failScreens, 1);
    EXPECT_TRUE(screens()->IsLevelFail);
    EXPECT_EQ(customEvents("Failed"), 2);  // each fail routine reports
    EXPECT_EQ(customEvents("Completed"), 0);
}

TEST_F(LevelFlow, ADeathDuringTheWinWaitStillCompletes) {
    startLevel();
    killAll();
    // The death falls halfway through the win wait. The three seconds after it cover the rest of
    // that wait and a whole fail wait, so a late fail screen would show too: the end that began
    // first holds.
    seconds(1.f);
    die();
    seconds(3.f);
    EXPECT_TRUE(completeUp());
    EXPECT_FALSE(failUp());
}

TEST_F(LevelFlow, ALastKillDuringTheFailWaitStillFails) {
    startLevel();
    die();
    // The mirror of the test above: the kill comes one second into the fail wait, and three more
    // seconds would be enough for a win screen to appear.
    seconds(1.f);
    killAll();
    seconds(3.f);
    EXPECT_TRUE(failUp());
    EXPECT_FALSE(completeUp());
}

TEST_F(LevelFlow, ReviveRestoresHealthButNotAmmunitionAndCompletesALevelWithNoEnemiesLeft) {
    startLevel();
    // One shell is spent so that the count differs from the full one. Otherwise a refill on revive
    // would go unnoticed.
    stats()->BulletDown1();
    die();
    seconds(2.2f);
    // The order matters: a kill before the fail screen is up would test the race of the previous
    // test instead.
    ASSERT_TRUE(failUp());
    killAll();  // the enemies fell after the fail screen came up
    int bullets = stats()->CurrentBullets;
    gm()->Revive();
    step(1);
    EXPECT_FALSE(failUp());
    EXPECT_FALSE(screens()->IsLevelFail);
    EXPECT_TRUE(gm()->Player->activeSelf());
    EXPECT_FALSE(hud()->gameObject().activeSelf());  // shown again, then hidden by the win wait it started
    EXPECT_FLOAT_EQ(hud()->PlayerHealth->fillAmount(), 1.f);
    EXPECT_EQ(stats()->CurrentBullets, bullets);
    // The two seconds count from the revive, not from the last kill, which happened while the fail
    // screen was up.
    seconds(2.1f);
    EXPECT_TRUE(completeUp());
}

TEST_F(LevelFlow, MoreAmmunitionRefillsButLeavesHealthAndASecondRunOutFailsAgain) {
    startLevel();
    // Neither full nor empty, so a refill that also touched the health bar would change it.
    hud()->PlayerHealth->setFillAmount(0.6f);
    while (stats()->CurrentBullets > 0) stats()->BulletDown1();
    EXPECT_TRUE(gm()->IsOutOfBullets);
    seconds(2.2f);
    ASSERT_TRUE(failUp());
    gm()->AddMoreBullets();
    step(1);
    EXPECT_FALSE(failUp());
    EXPECT_FALSE(gm()->IsOutOfBullets);
    EXPECT_FLOAT_EQ(hud()->PlayerHealth->fillAmount(), 0.6f);
    EXPECT_EQ(stats()->CurrentBullets, stats()->TotalBullets);
    EXPECT_EQ(hud()->Bullets->text, "Bullets " + std::to_string(stats()->TotalBullets) + " / " +
                                        std::to_string(stats()->TotalBullets));
    while (stats()->CurrentBullets > 0) stats()->BulletDown1();
    // Running out must work a second time, which needs the refill to have cleared IsOutOfBullets
    // and the first fail.
    seconds(2.2f);
    EXPECT_TRUE(failUp());
}
