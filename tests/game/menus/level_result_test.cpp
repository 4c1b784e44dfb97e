// What the result screens show besides their buttons: the level's numbers as it was played; the
// stars of a win by the health left, the best of each level kept and shown on the level map; and
// the coins of a win counting up to their end, on over the next level's load.
#include "game/menus/level_result.h"
#include "game/arena/health.h"
#include "game/menus/coins_fx.h"
#include "game/menus/level_selection.h"
#include "game/tank/shells.h"
#include "tests/game/menus/menus_fixture.h"

using menus_test::MenuFixture;

namespace {

// Plays whole levels through the booted game and reads the outcome off the result screens, the
// store and the coin counter. A test boots a level, shapes the run with hits taken, shells spent
// or enemies struck, then ends it with winLevel() or by running out of shells. Since winLevel()
// returns on the complete screen's first frame, animated values are checked twice: at their start
// and again after some seconds. An ASSERT inside a helper leaves only that helper, so the calling
// test goes on after it.
struct LevelResultTest : MenuFixture {
    PlayerHeathController& playerHealth() { return *gm()->Player->getComponent<PlayerHeathController>(); }
    void takeHits(int n) {
        for (int i = 0; i < n; ++i) playerHealth().DecreaseHealth(PlayerHeathController::kShellDamage);
    }
    int starsShown() {
        // A slot whose star is hidden or not found adds 0, and so does a complete screen that is
        // not up.
        int n = 0;
        for (int i = 1; i <= 3; ++i)
            n += shown("LevelComplete", "Panel/Stars/Slot" + std::to_string(i) + "/Star");
        return n;
    }
    int kept(int level) { return store().getInt(keys::numbered(keys::LevelStars, level)); }
    std::string value(const std::string& screenName, const std::string& stat) {
        const std::string panel = screenName == "LevelComplete" ? "Panel" : "FailPanel";
        return part(screenName, panel + "/Stats/" + stat + "/Value")->getComponent<eng::Text>()->text;
    }
    // A shell of the player's gun, still, inside the first live enemy: it strikes on the next step.
    void hitAnEnemy() {
        DecreaseHealth* enemy = nullptr;
        for (DecreaseHealth* e : world().findObjectsOfType<DecreaseHealth>())
            if (!e->dielock && e->gameObject().activeInHierarchy()) enemy = e;
        ASSERT_NE(enemy, nullptr);
        eng::GameObject* shell = world().instantiate(*host_->content().findTemplate("ShellT1"),
                                                     enemy->transform().position(), eng::kIdentity);
        // Without speed the shell stays where it was put, so the hit does not hang on aim or
        // flight.
        shell->getComponent<TankProjectile>()->Speed = 0.f;
        shell->getComponent<TankProjectile>()->damage = 0.01f;
        step(3);
    }
};

}  // namespace

TEST_F(LevelResultTest, AWinEarnsOneToThreeStarsByTheHealthLeft) {
    struct Case {
        int hits;  // enemy shells taken, 0.1 of the bar each
        int stars;
    };
    // Both edges of each band are tried: 3 hits leave 0.7 of the bar and still earn three stars, 4
    // leave 0.6 and earn two, 7 leave 0.3 and earn one. The expected record falls along the list
    // although a best is never lowered, so each boot has to begin without the record of the case
    // before.
    for (const Case c : {Case{0, 3}, Case{3, 3}, Case{4, 2}, Case{6, 2}, Case{7, 1}, Case{9, 1}}) {
        bootIntoLevel(4);
        takeHits(c.hits);
        winLevel();
        EXPECT_EQ(starsShown(), 0) << "the stars come after the screen";
        seconds(1.5f);
        EXPECT_EQ(starsShown(), c.stars) << c.hits << " hits";
        EXPECT_EQ(kept(4), c.stars) << c.hits << " hits";
    }
}

TEST_F(LevelResultTest, TheBestStarsOfALevelAreKeptAcrossWorseRunsAndShownOnTheMap) {
    struct Run {
        int hits, kept;
    };
    bootIntoLevel(2);
    // Traced: 7 hits earn one star and set the best to 1; 4 hits raise it to 2; 9 hits earn one,
    // so 2 stays; no hits raise it to 3; 5 hits earn two, so 3 stays.
    for (const Run r : {Run{7, 1}, Run{4, 2}, Run{9, 2}, Run{0, 3}, Run{5, 3}}) {
        // Read before the boot and written back in its prepare step, which carries the best from
        // one run into the next.
        const int before = kept(2);
        bootIntoLevel(2, "RealGamePlay",
                      [&] { store().setInt(keys::numbered(keys::LevelStars, 2), before); });
        takeHits(r.hits);
        winLevel();
        // No wait is needed here: the record is in the store by the complete screen's first frame,
        // before the stars themselves appear.
        EXPECT_EQ(kept(2), r.kept) << r.hits << " hits after a best of " << before;
    }

    // The map: a finished level's card shows its best stars; one won before the stars were kept
    // shows one; open and locked levels show none.
    bootToMenu([&] {
        // With the lock at 4, levels 0 to 3 are finished, 4 is open and 5 is locked. Level 3 gets
        // no record on purpose, as a level won before stars were kept.
        store().setInt(keys::LevelLock, 4);
        store().setInt(keys::numbered(keys::LevelStars, 0), 3);
        store().setInt(keys::numbered(keys::LevelStars, 1), 1);
        store().setInt(keys::numbered(keys::LevelStars, 2), 2);
    });
    press("MainMenu", "Play");
    step(2);
    LevelSelection* map = LevelSelection::Instance.get();
    ASSERT_NE(map, nullptr);
    auto starsOn = [&](int level) {
        eng::GameObject* done = map->LevelNumbertexts[static_cast<std::size_t>(level)]->gameObject().child(0);
        // -1 tells a card without the finished mark from a finished card that shows no star, which
        // would give 0.
        if (!done->activeInHierarchy()) return -1;
        int n = 0;
        // The slots are there whether earned or not, so the sprite's name decides what counts as a
        // star.
        for (const auto& s : done->getComponent<BestStars>()->Stars)
            n += s->sprite && s->sprite->name == "Star";
        return n;
    };
    const int expected[] = {3, 1, 2, 1, -1, -1};
    for (int level = 0; level < 6; ++level) EXPECT_EQ(starsOn(level), expected[level]) << "level " << level;
}

TEST_F(LevelResultTest, AChallengeWinShowsItsStarsButKeepsNoneForTheRegularLevel) {
    // The flag has to be set in the prepare step, because bootIntoLevel clears it first through
    // freshRun().
    bootIntoLevel(0, "DailyBonus", [] { ZuvScreensManager::IsChallangeLevelOn = true; });
    sm().LevelToLoad = "DailyBonus";
    step(2);
    press("DialogScreen", "Challenge/Start");
    step(2);
    winLevel();
    seconds(1.5f);
    EXPECT_EQ(starsShown(), 3);
    // hasKey instead of kept(): a stored 0 would be a record too, and the challenge must leave
    // none at all.
    EXPECT_FALSE(store().hasKey(keys::numbered(keys::LevelStars, sm().LevelTeller)));
}

TEST_F(LevelResultTest, BothScreensShowTheLevelsNumbersCountedUp) {
    bootIntoLevel(3);
    const int muzzles = stats()->ShellsFired();  // nothing fired yet
    ASSERT_EQ(muzzles, 0);
    for (int i = 0; i < 4; ++i) stats()->BulletDown1();  // four shots, as the gun spends them
    // One shot may send off more than one shell, so the count is read back for the accuracy below
    // instead of being taken as 4.
    const int shells = stats()->ShellsFired();
    ASSERT_GE(shells, 4);
    hitAnEnemy();
    hitAnEnemy();
    // The flag is static and outlives the level, so it has to be cleared again below or later runs
    // would go on without damage.
    GameConstants::NoDamage = true;  // a shield: the enemies keep at it for a minute
    seconds(64.f);
    GameConstants::NoDamage = false;
    // Paused, the clock stands.
    click("HUD(Clone)/Pause");
    // If the three paused seconds counted, the time checked further down would read 1:07 and not
    // 1:04.
    const float played = stats()->PlaySeconds();
    seconds(3.f);
    EXPECT_FLOAT_EQ(stats()->PlaySeconds(), played);
    click("PauseScreen(Clone)/Panel/Resume");
    const int total = stats()->TotalAlive;
    winLevel();
    // Checked on the screen's first frame; a second later the count has reached its end.
    EXPECT_EQ(value("LevelComplete", "Shots"), "0") << "counted up from nothing";
    seconds(1.f);
    EXPECT_EQ(value("LevelComplete", "Enemies"), std::to_string(total) + " / " + std::to_string(total));
    EXPECT_EQ(value("LevelComplete", "Shots"), "4");
    // Two hits over the shells fired, in percent and rounded to the nearest: 4 shells give 50%, 12
    // would give 16.67 and so 17%.
    EXPECT_EQ(value("LevelComplete", "Accuracy"),
              std::to_string(static_cast<int>(200.f / shells + 0.5f)) + "%");
    EXPECT_EQ(value("LevelComplete", "Time"), "1:04");
    const float won = stats()->PlaySeconds();
    seconds(1.f);
    EXPECT_FLOAT_EQ(stats()->PlaySeconds(), won) << "the clock stops at the last enemy";

    bootIntoLevel(3);
    while (stats()->CurrentBullets > 0) stats()->BulletDown1();
    // Spending the last shell is enough to lose the level; no enemy has fallen and the player need
    // not be hit.
    ASSERT_TRUE(stepUntil([&] { return screen("LevelFailed") != nullptr; }, 200));
    seconds(1.f);
    EXPECT_EQ(value("LevelFailed", "Enemies"), "0 / " + std::to_string(stats()->TotalAlive));
    EXPECT_EQ(value("LevelFailed", "Shots"), std::to_string(stats()->TotalBullets));
    // Every shell was fired and none struck, so the accuracy is a true zero.
    EXPECT_EQ(value("LevelFailed", "Accuracy"), "0%");
}

TEST_F(LevelResultTest, TheCoinsOfAWinCountUpToTheirEndOnOverTheNextLevelsLoad) {
    bootIntoLevel(3);
    winLevel();
    // The counter's text ends in a currency sign; stoi reads the leading digits and stops there.
    const int before = std::stoi(counter());
    // Taken before the press, since gm() can stand for the next level's manager once that has
    // loaded.
    const int reward = gm()->EarnedThisRound;
    const int loads = world().scenes().loadCount();
    press("LevelComplete", "Panel/RewardSection/Collect");
    // The most the counter may gain in one frame: the reward less 10, spread over kRestFrames and
    // rounded up. Were the reward 315 and the frames 30, it would be (305 + 29) / 30 = 11.
    const int share = (reward - 10 + CoinsCollectFx::kRestFrames - 1) / CoinsCollectFx::kRestFrames;
    // atLoad stays -1 until the load count first changes, then holds the counter's value in that
    // frame.
    int last = before, atLoad = -1;
    for (int frame = 0; frame < 60 * 5; ++frame) {
        step(1);
        const int now = std::stoi(counter());
        EXPECT_GE(now, last);
        // A counter that jumped to the full balance when the new scene came up would break this
        // bound.
        EXPECT_LE(now - last, share) << "frame " << frame;
        if (atLoad < 0 && world().scenes().loadCount() != loads) atLoad = now;
        last = now;
    }
    EXPECT_EQ(scene(), "RealGamePlay");
    ASSERT_GE(atLoad, 0) << "the next level loaded";
    // Without this the test could pass with the counting already over before the load, and prove
    // nothing about carrying on across it.
    EXPECT_LT(atLoad, before + reward) << "still counting when the next level loaded";
    EXPECT_EQ(last, before + reward);
    EXPECT_EQ(credits(), before + reward);
}
