// The one-time control tutorial, played with real touches: panel 0 over the darkened screen in the
// first regular level, one panel per fire press with the hints lifted above the darkening, the HUD's
// touch area and drive stick back in place and working at the end, the challenge level's start from
// its dialog, never a second time, and no driving (nor skipping) with the drive keys meanwhile.
#include <optional>

#include "engine/ui/event_system.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/level/gameplay_tutorial.h"
#include "game/menus/dialog_screen.h"
#include "tests/game/pause/level_fixture.h"

using eng::GameObject;
using level_tests::Level;

namespace {

struct Tutorial : Level {
    void startLevel(const std::string& scene = "RealGamePlay", int level = 0, bool saved = false) {
        Level::startLevel(scene, level, saved);
        touch_ = hud()->gameObject().findChild("TouchControl");
    }
    GameplayTutHandler* tut() { return GameplayTutHandler::Instance.get(); }
    GameObject* fade() { return tut()->TutFadeImage.get(); }
    // Found in the HUD at the start: it moves into the overlay and back while the tutorial runs.
    GameObject* touchArea() {
        if (!touch_) touch_ = hud()->gameObject().findChild("TouchControl");
        return touch_.get();
    }
    GameObject* stick() { return hud()->Base.get(); }
    GameObject* hand(int i) { return tut()->ShootHand[static_cast<std::size_t>(i)].get(); }
    // The panel on show, or -1 (and a failure) when not exactly one is.
    int shownPanel() {
        int shown = -1, count = 0;
        for (std::size_t i = 0; i < tut()->AllTuts.size(); ++i)
            if (tut()->AllTuts[i]->activeInHierarchy()) {
                shown = static_cast<int>(i);
                ++count;
            }
        EXPECT_LE(count, 1);
        return shown;
    }
    bool inOverlay(GameObject* o) { return o->transform().parent() == &fade()->transform(); }
    bool inHud(GameObject* o) { return o->transform().parent() == &hud()->transform(); }
    GameObject* topmostAt(eng::vec2 p) { return world().system<eng::EventSystem>()->hitTest(p); }
    eng::vec2 screenCentre() { return {640.f, 360.f}; }
    void firePress() { tap(screenCentre()); }
    eng::Ref<GameObject> touch_;
};

}  // namespace

TEST_F(Tutorial, AFreshStoreShowsPanelZeroOverTheDarkenedScreenWithTheTouchAreaAndDriveStickHidden) {
    startLevel();
    ASSERT_NE(tut(), nullptr);
    EXPECT_TRUE(tut()->IsTutOn);
    EXPECT_EQ(store().getInt(keys::GamePlayTut), 1);  // seen as soon as it starts
    EXPECT_TRUE(fade()->activeInHierarchy());
    EXPECT_EQ(shownPanel(), 0);
    EXPECT_TRUE(tut()->ControlsInfo->activeInHierarchy());
    EXPECT_FALSE(touchArea()->activeSelf());
    EXPECT_FALSE(stick()->activeSelf());
    // The darkening lies over the whole screen: nothing of the HUD takes a touch.
    for (eng::vec2 p :
         {screenCentre(), centreOf(*hud()->Base), centreOf(*hud()->Fire), eng::vec2(5.f, 5.f)}) {
        GameObject* top = topmostAt(p);
        ASSERT_NE(top, nullptr);
        EXPECT_TRUE(top == fade() || top->transform().isChildOf(fade()->transform())) << top->name();
    }
}

TEST_F(Tutorial, EachFirePressShowsTheNextPanelWithItsHintLiftedAboveTheDarkening) {
    startLevel();
    ASSERT_EQ(tut()->AllTuts.size(), 5u);
    const int clicks = plays("ButtonClick");

    firePress();
    EXPECT_EQ(shownPanel(), 1);
    EXPECT_EQ(plays("ButtonClick") - clicks, 1);
    EXPECT_FALSE(tut()->ControlsInfo->activeInHierarchy());
    EXPECT_TRUE(inOverlay(hand(0)) && hand(0)->activeInHierarchy());
    EXPECT_EQ(hand(0)->transform().siblingIndex(), 0);
    EXPECT_TRUE(inOverlay(touchArea()));
    EXPECT_FALSE(touchArea()->activeSelf());

    // Panels 2 and 3: the previous hand goes back and out of sight, the next one is lifted.
    for (int panel = 2; panel <= 3; ++panel) {
        SCOPED_TRACE(panel);
        firePress();
        EXPECT_EQ(shownPanel(), panel);
        EXPECT_FALSE(inOverlay(hand(panel - 2)));
        EXPECT_FALSE(hand(panel - 2)->activeInHierarchy());
        EXPECT_TRUE(inOverlay(hand(panel - 1)) && hand(panel - 1)->activeInHierarchy());
        EXPECT_TRUE(tut()->IsTutOn);
    }

    firePress();
    EXPECT_EQ(shownPanel(), 4);
    EXPECT_FALSE(hand(2)->activeInHierarchy());
    EXPECT_TRUE(inHud(touchArea()));
    EXPECT_EQ(touchArea()->transform().siblingIndex(), 0);
    EXPECT_TRUE(inOverlay(stick()));
    EXPECT_TRUE(stick()->activeInHierarchy());
    EXPECT_TRUE(tut()->JoyStickHandImage->activeInHierarchy());
    EXPECT_EQ(plays("ButtonClick") - clicks, 1);  // only the first step clicks
}

// In touch-shoot mode a tap fires where it lands; on the tutorial it only turns the panel: no
// shell, no bullet, and the special attack still charged for the first real shot.
TEST_F(Tutorial, ATapOnTheTutorialAdvancesItAndFiresNothing) {
    startLevel();
    ASSERT_EQ(screens()->ControlType, 0);
    ASSERT_TRUE(gm()->IsSpecialAttackAvailable);
    const int bullets = gm()->levelStats()->CurrentBullets;
    auto shells = [&] {
        int n = 0;
        for (eng::GameObject* r : world().roots()) n += r->compareTag("Shell") && !r->destroyed();
        return n;
    };
    for (int panel = 0; panel < 5; ++panel) {
        SCOPED_TRACE(panel);
        ASSERT_EQ(shownPanel(), panel);
        firePress();
        step(20);  // a shot would have left by now
        EXPECT_FALSE(gm()->ShootNow);
        EXPECT_EQ(gm()->levelStats()->CurrentBullets, bullets);
        EXPECT_TRUE(gm()->IsSpecialAttackAvailable);
        EXPECT_EQ(shells(), 0);
    }
    EXPECT_FALSE(tut()->IsTutOn);
}

TEST_F(Tutorial, AtTheEndTheTouchAreaAndDriveStickAreBackAndWorkAndFurtherPressesChangeNothing) {
    startLevel();
    const int stickIndex = stick()->transform().siblingIndex();
    for (int press = 0; press < 5; ++press) firePress();
    EXPECT_FALSE(tut()->IsTutOn);
    EXPECT_FALSE(fade()->activeInHierarchy());
    EXPECT_EQ(shownPanel(), -1);
    EXPECT_FALSE(tut()->JoyStickHandImage->activeInHierarchy());
    ASSERT_TRUE(inHud(touchArea()));
    ASSERT_TRUE(inHud(stick()));
    EXPECT_TRUE(touchArea()->activeInHierarchy());
    EXPECT_TRUE(stick()->activeInHierarchy());
    EXPECT_EQ(touchArea()->transform().siblingIndex(), 0);
    EXPECT_EQ(stick()->transform().siblingIndex(), stickIndex);

    // The touch area takes a touch on the arena again: the touch fires, the special attack first.
    const eng::vec2 arena = screenCentre();
    EXPECT_EQ(topmostAt(arena), touchArea());
    const int bullets = gm()->levelStats()->CurrentBullets;
    input().touchDown(3, arena);
    step(1);
    EXPECT_FALSE(gm()->IsSpecialAttackAvailable);
    input().touchUp(3);
    step(10);
    EXPECT_FALSE(gm()->ShootNow);
    EXPECT_EQ(gm()->levelStats()->CurrentBullets, bullets - 1);

    // The drive stick drives: a drag from its centre moves the tank.
    const eng::vec2 pad = centreOf(*stick());
    EXPECT_EQ(topmostAt(pad), stick());
    const eng::vec3 before = gm()->Player->transform().position();
    input().touchDown(4, pad);
    step(1);
    input().touchMove(4, pad + eng::vec2(0.f, 80.f));
    step(40);
    EXPECT_GT(glm::length(gm()->Player->transform().position() - before), 0.5f);
    input().touchUp(4);
    step(1);

    const int number = GameplayTutHandler::TutNumber;
    firePress();
    EXPECT_FALSE(tut()->IsTutOn);
    EXPECT_FALSE(fade()->activeInHierarchy());
    EXPECT_EQ(GameplayTutHandler::TutNumber, number);
}

// Started straight in a later level (the developer's and the bot's shortcut), a fresh store plays
// it as a player who got there through the first level would: tutorial seen.
TEST_F(Tutorial, AStraightStartInALaterLevelCountsItAsSeen) {
    startLevel("RealGamePlay", 5);
    ASSERT_NE(tut(), nullptr);
    step(2);
    EXPECT_FALSE(tut()->IsTutOn);
    EXPECT_FALSE(fade()->activeInHierarchy());
    EXPECT_TRUE(stick()->activeSelf());
    EXPECT_EQ(store().getInt(keys::GamePlayTut), 1);
}

TEST_F(Tutorial, AFirstChallengeLevelShowsItWhenStartedFromItsDialogNotBefore) {
    startLevel("DailyBonus", 0);
    ASSERT_NE(tut(), nullptr);
    step(10);
    EXPECT_FALSE(tut()->IsTutOn);
    EXPECT_FALSE(fade()->activeInHierarchy());
    EXPECT_EQ(store().getInt(keys::GamePlayTut), 0);
    EXPECT_TRUE(stick()->activeSelf());

    auto* dialog = world().findObjectOfType<DialogScreenScript>();
    ASSERT_NE(dialog, nullptr);
    dialog->StartChallangeLevel();  // the dialog's start button
    step(1);
    EXPECT_TRUE(tut()->IsTutOn);
    EXPECT_EQ(shownPanel(), 0);
    EXPECT_FALSE(stick()->activeSelf());
    EXPECT_FALSE(touchArea()->activeSelf());
    EXPECT_EQ(store().getInt(keys::GamePlayTut), 1);
    firePress();
    EXPECT_EQ(shownPanel(), 1);
}

TEST_F(Tutorial, NoTutorialInALaterLevelOfTheSameRunNorInALaterRun) {
    startLevel("RealGamePlay", 0, true);
    ASSERT_TRUE(tut()->IsTutOn);
    firePress();  // left after one panel: the mark was stored when it started

    struct Case {
        const char* what;
        std::string scene;
        int level;
        bool newRun;
    } cases[] = {{"the next level, same run", "RealGamePlay", 1, false},
                 {"a later run", "RealGamePlay", 0, true},
                 {"a challenge started in a later run", "DailyBonus", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.newRun) {
            startLevel(c.scene, c.level, true);
        } else {
            screens()->LevelTeller = c.level;
            world().scenes().loadAsync(c.scene);
            ASSERT_TRUE(runUntilScene(c.scene));
            step(2);
        }
        if (auto* dialog = world().findObjectOfType<DialogScreenScript>()) {
            dialog->StartChallangeLevel();
            step(1);
        }
        ASSERT_NE(tut(), nullptr);
        EXPECT_FALSE(tut()->IsTutOn);
        EXPECT_FALSE(fade()->activeInHierarchy());
        EXPECT_TRUE(touchArea()->activeSelf());
        EXPECT_TRUE(stick()->activeSelf());
    }
}

// The desktop's drive keys and a gamepad write the drive stick straight into the input service. While
// the tutorial hides that stick they must do nothing: no driving, and no panel skipped by "driving".
TEST_F(Tutorial, AHeldDriveKeyNeitherMovesTheTankNorAdvancesThePanelsWhileTheStickIsHidden) {
    const eng::vec2 ahead(0.f, 1.f);  // W, as the desktop controls report it
    struct Case {
        const char* what;
        bool heldBeforeTheLevel;
    } cases[] = {{"pressed during the tutorial", false}, {"held since before the level opened", true}};
    std::optional<eng::vec3> spawn;  // where the first case, with no key down yet, found the tank
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.heldBeforeTheLevel) {
            boot("RealGamePlay", 0);
            input().setStick(eng::TouchInput::kMoveStick, ahead, true);
            step(1);
            ASSERT_TRUE(runUntilScene("RealGamePlay"));
            step(1);
        } else {
            startLevel();
            input().setStick(eng::TouchInput::kMoveStick, ahead, true);
        }
        ASSERT_TRUE(tut()->IsTutOn);
        const eng::vec3 start = gm()->Player->transform().position();
        if (spawn) {
            EXPECT_LT(glm::length(start - *spawn), 1e-3f) << "drove while the level opened";
        }
        spawn = start;
        for (int panel = 0; panel < 4; ++panel) {
            SCOPED_TRACE(panel);
            step(30);
            EXPECT_EQ(shownPanel(), panel);
            EXPECT_FALSE(input().stick(eng::TouchInput::kMoveStick).held);
            EXPECT_LT(glm::length(gm()->Player->transform().position() - start), 1e-3f);
            firePress();
        }
        ASSERT_EQ(shownPanel(), 4);
        ASSERT_TRUE(stick()->activeInHierarchy());
        // The stick is back on screen: a new press drives, which ends the tutorial.
        input().setStick(eng::TouchInput::kMoveStick, eng::vec2(0.f), false);
        step(1);
        input().setStick(eng::TouchInput::kMoveStick, ahead, true);
        step(40);
        EXPECT_FALSE(tut()->IsTutOn);
        EXPECT_GT(glm::length(gm()->Player->transform().position() - start), 0.5f);
    }
}
