// The bot inside one process: it taps through the first level's control tutorial, wins levels in
// both control modes through the input service, keeps its tank out of lava on the way, and leaves
// a daily challenge by the only way its result screens offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/autoplay.h"
#include "engine/core/scene_manager.h"
#include "engine/services/analytics.h"
#include "engine/store/store.h"
#include "game/arena/hazards.h"
#include "game/arena/health.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_tutorial.h"
#include "game/level/level_stats.h"
#include "tests/game/support/game_fixture.h"

namespace {

struct BotRun : testing_support::GameFixture {
    app::Autoplay bot{3};
    bool everBurnt = false;

    // Frames with the bot at the controls until `done` holds or `seconds` have passed.
    template <class Done>
    bool playUntil(float seconds, Done done) {
        for (int f = 0; f < static_cast<int>(seconds * 60.f); ++f) {
            bot.beforeFrame(world());
            step(1);
            if (ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get(); gm && gm->Player)
                if (auto* lava = gm->Player->getComponent<LavaDamageController>())
                    everBurnt |= lava->burning();
            if (done()) {
                bot.beforeFrame(world());  // the bot sees the result too
                return true;
            }
        }
        return false;
    }
    static bool levelWon() {
        ZuvScreensManager* sm = screens();
        return sm && sm->IsLevelComplete;
    }
};

// The tutorial hides the drive stick until its last panel: the bot taps each panel away, as a
// player would, and its first drive on the last panel ends it.
TEST_F(BotRun, TheBotTapsThroughTheControlTutorialPanelsAndThenDrives) {
    bootLevel(0);  // a fresh save: the tutorial shows
    step(1);
    GameplayTutHandler* tut = GameplayTutHandler::Instance.get();
    ASSERT_TRUE(tut && tut->IsTutOn);
    const eng::GameObject& tank = *ZuvTankGameManager::Instance->Player;
    const eng::vec3 start = tank.transform().position();
    std::vector<int> panels;
    float movedBeforeTheLastPanel = 0.f;
    ASSERT_TRUE(playUntil(20.f, [&] {
        if (!tut->IsTutOn) return true;
        if (panels.empty() || panels.back() != GameplayTutHandler::TutNumber)
            panels.push_back(GameplayTutHandler::TutNumber);
        if (GameplayTutHandler::TutNumber < 4)
            movedBeforeTheLastPanel =
                std::max(movedBeforeTheLastPanel, glm::length(tank.transform().position() - start));
        return false;
    }));
    EXPECT_EQ(panels, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_LT(movedBeforeTheLastPanel, 1e-3f);
    EXPECT_EQ(bot.tally().directPresses, 0);  // each panel went by a tap that reached the darkening
    playUntil(2.f, [] { return false; });
    EXPECT_GT(glm::length(tank.transform().position() - start), 2.f);
}

struct ControlModes : BotRun, ::testing::WithParamInterface<int> {};

TEST_P(ControlModes, TheBotWinsTheFirstLevelFiringAsTheModeWants) {
    bootLevel(0);
    store().setInt(keys::ControlType, GetParam());
    screens()->ControlType = GetParam();
    step(1);
    ASSERT_EQ(joystickShootMode(), GetParam() == 1);
    ASSERT_TRUE(playUntil(90.f, levelWon))
        << "enemies left: " << ZuvTankGameManager::Instance->levelStats()->Alive;
    const auto& t = bot.tally();
    EXPECT_EQ(t.levelsWon, 1);
    ASSERT_EQ(t.results.size(), 1u);
    EXPECT_TRUE(t.results[0].won);
    // Every shot the bot made took one bullet: the weapon fired through the controls, not around them.
    LevelStats* stats = ZuvTankGameManager::Instance->levelStats();
    EXPECT_GT(t.shots, 0);
    EXPECT_LT(stats->CurrentBullets, stats->TotalBullets);
    EXPECT_GE(stats->TotalBullets - stats->CurrentBullets, t.shots / 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, ControlModes, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& mode) {
                             return mode.param == 1 ? "JoystickShoot" : "TouchShoot";
                         });

struct LavaLevels : BotRun, ::testing::WithParamInterface<int> {};

TEST_P(LavaLevels, TheBotWinsWithoutEverStandingInLava) {
    bootLevel(GetParam());
    ASSERT_TRUE(playUntil(150.f, levelWon));
    EXPECT_FALSE(everBurnt);
}

// Arenas of these levels have lava fields between the tank and the enemies.
INSTANTIATE_TEST_SUITE_P(Levels, LavaLevels, ::testing::Values(9, 15, 18));

}  // namespace

// A challenge's result screens hide the retry and the doubled reward: won or lost, the bot must go
// back to the menu through the buttons shown, never by calling what the screen does not offer.
struct ChallengeEnds : BotRun, ::testing::WithParamInterface<bool> {};

TEST_P(ChallengeEnds, TheBotLeavesAChallengeByTheWayItsScreenOffers) {
    const bool win = GetParam();
    bootLevel(0, "DailyBonus");
    ASSERT_TRUE(playUntil(10.f, [&] { return world().time().timeScale() > 0.f; }));  // the dialog is gone
    ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    if (win)
        while (gm->levelStats()->Alive > 0) gm->levelStats()->EnemyDown1();
    // A loss may be revived through a video: the tank dies again each time it is back.
    auto lose = [&] {
        if (win || scene() != "DailyBonus" || !ZuvTankGameManager::Instance) return;
        if (eng::GameObject* tank = ZuvTankGameManager::Instance->Player.get(); tank && tank->activeSelf())
            if (auto* health = tank->getComponent<PlayerHeathController>(); health && !health->DieLock)
                health->DecreaseHealth(1.f);
    };
    ASSERT_TRUE(playUntil(60.f,
                          [&] {
                              lose();
                              return scene() == "Menu";
                          }))
        << "stuck in " << scene();
    EXPECT_EQ(bot.tally().directPresses, 0);
    for (const auto& e : world().system<eng::Analytics>()->events()) {
        EXPECT_EQ(e.text.find("Retry on Level"), std::string::npos) << e.text;
        EXPECT_EQ(e.text.find("Double Reward Button"), std::string::npos) << e.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Results, ChallengeEnds, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& won) {
                             return won.param ? "Won" : "Lost";
                         });
