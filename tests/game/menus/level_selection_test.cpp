// Level selection: which levels open from the saved progress, the zone the map opens on, and the
// glide of the map with its arrows.
#include "game/menus/level_selection.h"
#include "engine/input/touch_input.h"
#include "engine/ui/button.h"
#include "tests/game/menus/menus_fixture.h"

using menus_test::MenuFixture;

namespace {

// Drives the level map from a saved LEVEL_LOCK: open() boots to the menu with that value and
// presses Play, and the map then glides to the zone the progress calls for. The tests read the
// map's state straight from the LevelSelection instance: ZonesCovered is the zone aimed at, Max
// holds the scroll position of each zone, and stop tells that the glide is over. ZonesCovered
// changes at once while the position follows over many frames, so a test waits for
// glideUntilStopped() before it compares positions.
struct LevelSelectionTest : MenuFixture {
    void open(int levelLock) {
        bootToMenu([&] { store().setInt(keys::LevelLock, levelLock); });
        press("MainMenu", "Play");
        step(1);
        ASSERT_NE(ls(), nullptr);
    }
    LevelSelection* ls() { return LevelSelection::Instance.get(); }
    float mapAt() { return ls()->scrollRect->horizontalNormalizedPosition(); }
    float target() { return ls()->Max[static_cast<std::size_t>(ls()->ZonesCovered)]; }
    eng::GameObject* levelButton(int j) {
        // The padlock is a child of its level's button, so the button is reached through the
        // padlock's parent.
        return &ls()->LockButtons[static_cast<std::size_t>(j)]->transform().parent()->gameObject();
    }
    bool isOpen(int j) { return levelButton(j)->getComponent<eng::Button>()->interactable; }
    bool marked(int j) {
        return ls()->LevelNumbertexts[static_cast<std::size_t>(j)]->gameObject().child(0)->activeSelf();
    }
    std::string picture(int j) {
        const auto& s = levelButton(j)->getComponent<eng::Image>()->sprite;
        return s ? s->name : "";
    }
    // Gives false if the map is still moving after maxFrames. The default is ample: the full width
    // at 0.4 a second takes 2.5 seconds, 150 frames.
    bool glideUntilStopped(int maxFrames = 600) {
        return stepUntil([&] { return ls()->stop; }, maxFrames);
    }
};

}  // namespace

TEST_F(LevelSelectionTest, OpenLevelsCompletedMarksAndTheZoneFollowTheSavedProgress) {
    struct Case {
        int levelLock, zone;
    };
    // A zone holds ten levels, so 9 still opens on the first and 10 on the second. Progress of 30
    // or 45 lies past the last level: the zone stays at 2, every level is played and none is the
    // current one.
    for (const Case c : {Case{0, 0}, Case{9, 0}, Case{10, 1}, Case{20, 2}, Case{30, 2}, Case{45, 2}}) {
        open(c.levelLock);
        // Asserted before the loop, which indexes the lists up to 29.
        ASSERT_EQ(ls()->LevelNumbertexts.size(), 30u);
        for (int j = 0; j < 30; ++j) {
            EXPECT_EQ(isOpen(j), j <= c.levelLock) << "LEVEL_LOCK " << c.levelLock << " level " << j;
            EXPECT_EQ(ls()->LockButtons[static_cast<std::size_t>(j)]->activeSelf(), j > c.levelLock)
                << "the padlock, LEVEL_LOCK " << c.levelLock << " level " << j;
            // Strictly less, unlike the check for open levels: the current level can be played but
            // is not completed yet.
            EXPECT_EQ(marked(j), j < c.levelLock) << "LEVEL_LOCK " << c.levelLock << " level " << j;
            std::string expected = j == c.levelLock  ? "LevelCurrent"
                                   : j < c.levelLock ? "LevelPlayed"
                                                     : "LevelLocked";
            EXPECT_EQ(picture(j), expected) << "LEVEL_LOCK " << c.levelLock << " level " << j;
        }
        // The zone is settled before the glide ends; the map's position is compared only after it.
        EXPECT_EQ(ls()->ZonesCovered, c.zone) << c.levelLock;
        ASSERT_TRUE(glideUntilStopped()) << c.levelLock;
        EXPECT_FLOAT_EQ(mapAt(), ls()->Max[static_cast<std::size_t>(c.zone)]) << c.levelLock;
    }
}

TEST_F(LevelSelectionTest, TheArrowsOnlyClickAtTheEnds) {
    struct Case {
        int levelLock;
        const char* arrow;
        int zone;
    };
    // Progress 0 opens on the first zone, with nothing to its left, and 20 on the last, with
    // nothing to its right.
    for (const Case c : {Case{0, "LeftArrow", 0}, Case{20, "RightArrow", 2}}) {
        open(c.levelLock);
        ASSERT_TRUE(glideUntilStopped());
        // Counted from here, so that sounds played on the way to the map do not matter.
        const int clicks = plays("ButtonClick");
        const float at = mapAt();
        press("LevelSelection", c.arrow);
        EXPECT_EQ(plays("ButtonClick") - clicks, 1);
        EXPECT_EQ(ls()->ZonesCovered, c.zone);
        // The press must not start a glide at all, not even one that ends where it began.
        EXPECT_TRUE(ls()->stop);
        seconds(1.f);
        EXPECT_FLOAT_EQ(mapAt(), at);
    }
}

TEST_F(LevelSelectionTest, TwoRightsBeforeArrivalGlideOnToTheThirdZoneWithoutStopping) {
    open(0);
    ASSERT_TRUE(glideUntilStopped());
    press("LevelSelection", "RightArrow");
    // At 0.4 widths a second the map has covered about 0.12 by now, well short of the middle zone
    // at 0.5, so the second press arrives in mid-glide.
    seconds(0.3f);
    press("LevelSelection", "RightArrow");
    EXPECT_EQ(ls()->ZonesCovered, 2);
    float last = mapAt();
    int frames = 0;
    while (!ls()->stop && frames < 600) {
        step(1);
        ++frames;
        // The hair of tolerance is for the last frame, which sets the map onto its target; while
        // the glide runs, each frame must gain ground.
        EXPECT_GT(mapAt(), last - 1e-6f);
        if (!ls()->stop) {
            EXPECT_GT(mapAt(), last);  // no pause at the middle zone
        }
        last = mapAt();
    }
    EXPECT_FLOAT_EQ(mapAt(), 1.f);
    // From 0 to 1 takes 2.5 seconds, the 0.3 before the second press included, so about 132 frames
    // are left for the loop. The tolerance of 0.05 s is three frames; a halt at the middle zone
    // would soon use it up.
    EXPECT_NEAR(0.3f + frames / 60.f, 1.f / LevelSelection::kGlideSpeed, 0.05f);  // 0.4 map widths a second
    press("LevelSelection", "LeftArrow");
    // This flag marks a glide to the left, here from the last zone back to the middle one.
    EXPECT_TRUE(ls()->down);
    ASSERT_TRUE(glideUntilStopped());
    EXPECT_FLOAT_EQ(mapAt(), 0.5f);
}

TEST_F(LevelSelectionTest, TheMapSnapsOntoItsTargetFromBeyondItInTheDirectionOfTravelOnly) {
    open(0);
    // Placed right of the first zone before the first glide frame: snaps at once.
    ls()->scrollRect->setHorizontalNormalizedPosition(0.3f);
    step(1);
    EXPECT_TRUE(ls()->stop);
    EXPECT_FLOAT_EQ(mapAt(), 0.f);

    press("LevelSelection", "RightArrow");
    ASSERT_TRUE(glideUntilStopped());
    EXPECT_FLOAT_EQ(mapAt(), 0.5f);
    // The last travel was to the right, so 0.6 lies beyond the target of 0.5 and is pulled back
    // within a frame.
    ls()->scrollRect->setHorizontalNormalizedPosition(0.6f);  // moved on past the target by hand
    step(1);
    EXPECT_FLOAT_EQ(mapAt(), 0.5f);
    // 0.4 lies short of the target for a rightward travel, so nothing pulls the map; five frames
    // are given to show that it stays.
    ls()->scrollRect->setHorizontalNormalizedPosition(0.4f);  // moved back the other way
    step(5);
    EXPECT_FLOAT_EQ(mapAt(), 0.4f);
}

TEST_F(LevelSelectionTest, ALevelButtonChoosesARegularLevelEvenAfterADailyChallengeAndLoadsTheGarage) {
    // Progress 12 leaves Level12 finished already, so the press also shows that a completed level
    // can be chosen again.
    open(12);
    // Stands for a challenge chosen earlier; the level button has to overwrite it, or the garage
    // would lead into the challenge.
    sm().LevelToLoad = "DailyBonus";
    press("LevelSelection", "Map/Content/Zone2/Level12");
    // Buttons are named from 1 and levels counted from 0, so Level12 is level 11, in the analytics
    // text too.
    EXPECT_EQ(sm().LevelTeller, 11);
    EXPECT_EQ(sm().LevelToLoad, "RealGamePlay");
    EXPECT_EQ(progressions("Level 11 Loaded!!"), 1);
    EXPECT_NE(screen("Loading"), nullptr);
    // The press itself only brings up the loading screen; the garage's scene follows some frames
    // later.
    ASSERT_TRUE(runUntilScene("TankSelection"));
}

TEST_F(LevelSelectionTest, BackReturnsToTheMainMenu) {
    open(0);
    press("LevelSelection", "Back");
    step(1);
    EXPECT_EQ(screen("LevelSelection"), nullptr);
    // Exactly one: going back must not leave a second menu on top of another.
    EXPECT_EQ(screenCount("MainMenu"), 1);
}

TEST_F(LevelSelectionTest, AnArrowWithNoZoneLeftToGoToLooksDisabledButStillClicks) {
    struct Case {
        int levelLock;
        bool leftLooksOff, rightLooksOff;
    };
    // Progress 0, 12 and 25 open on the first, middle and last zone, so each arrow is seen both
    // with and without somewhere to go.
    for (const Case c : {Case{0, true, false}, Case{12, false, false}, Case{25, false, true}}) {
        open(c.levelLock);
        ASSERT_TRUE(glideUntilStopped());
        auto* left = part("LevelSelection", "LeftArrow")->getComponent<eng::Button>();
        auto* right = part("LevelSelection", "RightArrow")->getComponent<eng::Button>();
        EXPECT_EQ(left->visualState() == eng::ButtonState::Disabled, c.leftLooksOff) << c.levelLock;
        EXPECT_EQ(right->visualState() == eng::ButtonState::Disabled, c.rightLooksOff) << c.levelLock;
        // Only the look is disabled. The button itself has to stay interactable, or the press at
        // the ends would not give its click sound.
        EXPECT_TRUE(left->isInteractable() && right->isInteractable()) << c.levelLock;
    }
}

// A drag of the map leaves it where the finger lets go, then the map glides to the zone nearest
// to it, or to the next one the way a quick flick threw it.
TEST_F(LevelSelectionTest, ADragThatEndsBetweenZonesGlidesToTheNearestOne) {
    struct Case {
        const char* what;
        int zone;    // the zone shown before the drag
        float move;  // pixels the finger moves, leftwards positive (the map moves on to the right)
        int frames;  // over how many frames
        int target;
    };
    // Speed and not length sets a flick apart: 160 pixels in 2 frames is 80 a frame and carries
    // on, while 250 pixels in 50 frames is 5 a frame and springs back, though it is the longer
    // way.
    const Case cases[] = {
        {"a short drag springs back", 0, 250, 50, 0},
        {"past half way reaches the next zone", 0, 700, 70, 1},
        {"back from the middle zone", 1, -650, 65, 0},
        {"a flick carries on to the next zone", 0, 160, 2, 1},
        {"a flick back", 2, -160, 2, 1},
    };
    for (const Case& c : cases) {
        // Ten levels to a zone: progress 0, 10 or 20 opens the map on zone 0, 1 or 2.
        open(c.zone * 10);
        ASSERT_TRUE(glideUntilStopped()) << c.what;
        auto* input = world().system<eng::TouchInput>();
        const eng::Rect view = eng::rectOf(*part("LevelSelection", "Map"));
        // Starting half the move off the centre keeps the path centred on the map: a move of 700
        // runs from 350 right of it to 350 left.
        const eng::vec2 start = view.center() + eng::vec2(c.move * 0.5f, 0.f);
        input->touchDown(0, start);
        step(1);
        for (int f = 1; f <= c.frames; ++f) {
            // Counted from 1 up to c.frames, so the last step lands on the full distance.
            input->touchMove(0, start - eng::vec2(c.move * static_cast<float>(f) / c.frames, 0.f));
            step(1);
        }
        // Resting lets the speed of the drag die away, so that position alone decides; the
        // two-frame flicks skip it and let go at full speed.
        if (c.frames > 5) step(3);  // a slow drag ends with the finger at rest
        // Read before the finger lifts, since the glide moves the map from then on.
        const float letGo = mapAt();
        input->touchUp(0);
        step(1);
        // One frame after the release the target zone is already chosen, long before the map gets
        // there.
        EXPECT_EQ(ls()->ZonesCovered, c.target) << c.what;
        // Guards the cases that end where they began: had the touch missed the map, they would
        // pass without any drag.
        EXPECT_NE(letGo, ls()->Max[static_cast<std::size_t>(c.zone)])
            << c.what << ": the map moved with the finger";
        ASSERT_TRUE(glideUntilStopped()) << c.what;
        EXPECT_FLOAT_EQ(mapAt(), ls()->Max[static_cast<std::size_t>(c.target)]) << c.what;
    }
}
