// The HUD's controls and the level manager's smaller operations: control layout by scheme, the
// pause button, the fail screen's offer countdown, the goal trigger, the in-place next level and
// the hint chain.
#include "engine/core/log.h"
#include "engine/services/analytics.h"
#include "engine/ui/pointer_events.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/level/level_stats.h"
#include "game/menus/level_fail.h"
#include "tests/game/support/game_fixture.h"

using testing_support::GameFixture;

namespace {

struct LevelHud : GameFixture {
    ZuvTankGameManager* gm() { return ZuvTankGameManager::Instance.get(); }
    HUDClass* hud() { return gm()->hUDClass.get(); }
    void startLevel(int level = 0) {
        bootLevel(level);
        ASSERT_TRUE(runUntilScene("RealGamePlay"));
        step(1);
        ASSERT_NE(gm(), nullptr);
    }
    // Looks for a failed progression event whose text matches exactly, level index included.
    bool failProgression(const std::string& text) {
        for (const auto& e : world().system<eng::Analytics>()->events())
            if (e.kind == eng::AnalyticsEvent::Kind::Progression &&
                e.status == eng::ProgressionStatus::Fail && e.text == text)
                return true;
        return false;
    }
};

}  // namespace

TEST_F(LevelHud, TheTurretControlAndFireButtonFollowTheSchemeAtEachPhysicsStep) {
    // Of these four, only scheme 1 with tank 0 shows the controls. Tank 3 hides them even under
    // scheme 1.
    struct Case {
        int scheme, selectedTank;
        bool turretShown;
    } cases[] = {{0, 0, false}, {1, 0, true}, {1, 3, false}, {0, 3, false}};
    for (const Case& c : cases) {
        startLevel();
        // Tank and scheme are changed with the level already running, so the layout has to follow
        // them during play and not just at the start.
        store().setInt(keys::SelectedTank, c.selectedTank);
        screens()->ControlType = c.scheme;
        // Both controls are first put in the wrong state, so the checks pass only if the game
        // itself sets them.
        hud()->Turrent->setActive(!c.turretShown);
        hud()->Fire->setActive(!c.turretShown);
        step(2);
        EXPECT_EQ(hud()->Turrent->activeSelf(), c.turretShown) << c.scheme << " " << c.selectedTank;
        // FIRE goes with the aim stick: shown in joystick-shoot mode, hidden in touch-shoot mode.
        EXPECT_EQ(hud()->Fire->activeSelf(), c.turretShown) << c.scheme << " " << c.selectedTank;
    }
}

TEST_F(LevelHud, ThePauseButtonOpensThePauseScreenAndFreezesTime) {
    startLevel();
    click("HUD(Clone)/Pause");
    EXPECT_NE(world().find("PauseScreen(Clone)"), nullptr);
    EXPECT_FLOAT_EQ(world().time().timeScale(), 0.f);
}

TEST_F(LevelHud, TheFireControlSetsAndClearsShootNow) {
    startLevel();
    // The two events are invoked one by one because click() sends press and release together,
    // which would leave nothing to see of the pressed state.
    auto* area = world().find("HUD(Clone)")->findChild("TouchControl")->getComponent<eng::PointerEvents>();
    area->onPointerDown.invoke();
    EXPECT_TRUE(gm()->ShootNow);
    area->onPointerUp.invoke();
    EXPECT_FALSE(gm()->ShootNow);
}

TEST_F(LevelHud, TheOfferCountdownShowsWholeSecondsAndRunsOutOnce) {
    startLevel();
    gm()->LevelFailed();
    // At most 200 frames, about 3.3 seconds, which covers the two-second wait before the fail
    // screen.
    for (int i = 0; i < 200 && !liveFailScreen(); ++i) step(1);
    LevelFailScript* fail = liveFailScreen();
    ASSERT_NE(fail, nullptr);
    step(1);  // the screen's first frame shows the revive offer after a lost tank
    ASSERT_TRUE(fail->RevivePanel->activeSelf());
    auto* timer = fail->RevivePanel->getComponent<TimeHandler>();
    ASSERT_NE(timer, nullptr);
    const float total = timer->totalduration;
    // Read from the timer and not taken as the total, since the countdown may have begun in the
    // frame before.
    const float before = timer->timeLeft;
    seconds(2.5f);
    const float left = before - 2.5f;
    EXPECT_NEAR(timer->timeLeft, left, 0.02f);
    // The cast drops the fraction instead of rounding: 7.48 seconds left shows as 7.
    EXPECT_EQ(timer->TimerText->text, std::to_string(static_cast<int>(left)));
    EXPECT_NEAR(timer->CountDownImage->fillAmount(), left / total, 0.01f);
    // A whole further countdown on top of the 2.5 seconds, so the offer has surely expired and
    // given way to the fail panel.
    seconds(total);
    EXPECT_FALSE(fail->RevivePanel->activeSelf());
    EXPECT_TRUE(fail->FailPanel->activeSelf());
    // The text holds the index counted from 0, not the number on the label.
    EXPECT_TRUE(failProgression("Due To Less Health Fail Level 0"));
    auto failCount = [&] {
        int n = 0;
        for (const auto& e : world().system<eng::Analytics>()->events())
            n += e.kind == eng::AnalyticsEvent::Kind::Progression && e.status == eng::ProgressionStatus::Fail;
        return n;
    };
    // Taken after the expiry. Another second must add no event, which shows that the timer stopped
    // at zero.
    int fails = failCount();
    seconds(1.f);
    EXPECT_EQ(failCount(), fails);  // the expiry ran once
}

TEST_F(LevelHud, TheGoalTriggerOnlyWritesItsLogLine) {
    startLevel();
    // Begins after the level has started, so only lines from the trigger calls below are counted.
    eng::log::Capture log;
    eng::GameObject* goal = world().createObject("Goal");
    auto* trigger = goal->addComponent<OnReachComplete>();
    eng::GameObject* stranger = world().createObject("Crate");
    // The handler is called directly, with no collision needed. An object that is not the player
    // must leave no line.
    trigger->onTriggerEnter(*stranger);
    EXPECT_EQ(log.count("LevelComplete"), 0);
    trigger->onTriggerEnter(*gm()->Player);
    EXPECT_EQ(log.count("LevelComplete"), 1);
    EXPECT_FALSE(screens()->IsLevelComplete);
}

TEST_F(LevelHud, GoToNextLevelRebuildsTheArenaAndTheTankInPlace) {
    startLevel(2);
    // A reference of its own to the first arena, because LevelGO moves on to the new one. It turns
    // empty once the old object is destroyed, which is what the check after the step looks for.
    eng::Ref<eng::GameObject> oldArena(gm()->LevelGO.get());
    gm()->GoToNextLevel();
    step(1);
    EXPECT_FALSE(oldArena);
    // Index 2 becomes 3, while the arena name and the label count from 1 and so both say 4.
    EXPECT_EQ(gm()->CurrentLevel, 3);
    EXPECT_EQ(gm()->LevelGO->name(), "Arena4(Clone)");
    EXPECT_TRUE(gm()->Player);
    EXPECT_EQ(hud()->Leveltxt->text, "LVL 4");
}

TEST_F(LevelHud, TheHintChainShowsEachHintASecondOfGameTimeApart) {
    startLevel();
    // Hides the fire and drive controls so that the turret hint stands alone. They come back as
    // the chain goes on.
    gm()->StartTut();
    EXPECT_FALSE(hud()->Fire->activeSelf());
    EXPECT_FALSE(hud()->Base->activeSelf());
    EXPECT_TRUE(hud()->Turrettut->activeSelf());
    // Starts the wait that ends the turret hint. At time scale 0 two seconds of frames do not move
    // it, and 1.1 seconds of game time then do.
    gm()->StartTurretTut();
    world().time().setTimeScale(0.f);
    seconds(2.f);
    EXPECT_TRUE(hud()->Turrettut->activeSelf());
    world().time().setTimeScale(1.f);
    seconds(1.1f);
    EXPECT_FALSE(hud()->Turrettut->activeSelf());
    EXPECT_TRUE(hud()->Firetut->activeSelf());
    // The fire hint does not close by itself here: this call starts its wait, after which the
    // drive control returns with its own hint.
    gm()->StartFireTut();
    seconds(1.1f);
    EXPECT_TRUE(hud()->Base->activeSelf());
    EXPECT_TRUE(hud()->Basetut->activeSelf());
    // The last link: its wait closes the hint and opens no other.
    gm()->startbasetut();
    seconds(1.1f);
    EXPECT_FALSE(hud()->Basetut->activeSelf());
}
