// The tank on the turntable: which tank the garage starts from, how it is built and painted, the
// turret mount of mixed big and small parts, and the previous/next selectors.
#include <cmath>
#include "engine/core/log.h"

#include "engine/core/math.h"
#include "engine/graphics/mesh_renderer.h"
#include "game/tank/tank_visuals.h"
#include "tests/game/garage/garage_fixture.h"

using garage_testing::Garage;

namespace {

// Builds the garage around a stored tank and checks what stands on the turntable against the
// selectors, their labels and the store. A test prepares the store, enters the garage, changes a
// selector or calls the assembler, lets a frame pass, and then hands the expected hull, turret,
// colour and tracks numbers to one shared check. That check reads hull and turret through the
// assembler's current pointers, so it must run again after a rebuild rather than rely on objects
// fetched earlier. The turret hangs from the hull's second child, the mount, whose scale depends
// on the pairing. A separate plain test covers the wrapping arithmetic with no world at all.
struct Assembler : Garage {
    eng::GameObject* hull() { return assembler()->loadedTank.get(); }
    eng::GameObject* turret() { return assembler()->loadedTurret.get(); }
    eng::GameObject* mount() { return hull()->child(1); }
    std::string paintOf(eng::GameObject* part) {
        return part->getComponent<eng::MeshRenderer>()->material().name;
    }
    // The configuration as the four selectors and the shown tank tell it.
    void expectShown(int h, int t, int c, int k) {
        EXPECT_EQ(selector("Hull")->GetSelectedOption(), h);
        EXPECT_EQ(selector("Turret")->GetSelectedOption(), t);
        EXPECT_EQ(selector("Color")->GetSelectedOption(), c);
        EXPECT_EQ(selector("Tracks")->GetSelectedOption(), k);
        EXPECT_EQ(label("Customize/HullSelector/Value"), std::to_string(h));
        EXPECT_EQ(label("Customize/ColorSelector/Value"), std::to_string(c));
        // Without a hull the lines below would read through null, so this stops the helper. It
        // returns from the helper alone; the calling test carries on.
        ASSERT_NE(hull(), nullptr);
        EXPECT_EQ(hull()->name(), "Hull" + std::to_string(h) + "(Clone)");
        EXPECT_EQ(turret()->name(), "Turret" + std::to_string(t) + "(Clone)");
        EXPECT_EQ(turret()->transform().parent(), &mount()->transform());
        EXPECT_EQ(hull()->transform().parent(), &assembler()->tankSpawnPivot->transform());
        // Paint names join the model number and the colour number, so hull 3 in colour 2 wears
        // Paint3_2 while turret 5 beside it wears Paint5_2.
        EXPECT_EQ(paintOf(hull()), "Paint" + std::to_string(h) + "_" + std::to_string(c));
        EXPECT_EQ(paintOf(turret()), "Paint" + std::to_string(t) + "_" + std::to_string(c));
    }
    int tanksUnderPivot() {
        int n = 0;
        for (eng::Transform* t : assembler()->tankSpawnPivot->transform().children())
            n += t->gameObject().activeInHierarchy() && !t->gameObject().destroyed();
        return n;
    }
};

}  // namespace

TEST_F(Assembler, AFreshStoreShowsTheDefaultTank) {
    // The capture has to exist before the garage loads, because the configuration messages are
    // written while it loads.
    eng::log::Capture log;
    enter();
    expectShown(1, 1, 1, 1);
    EXPECT_TRUE(log.contains("Reset Config"));
    EXPECT_FALSE(log.contains("Saved Config"));
    EXPECT_TRUE(reported("On Tank Selection"));
    EXPECT_EQ(tanksUnderPivot(), 1);
}

TEST_F(Assembler, ASavedTankIsShownWithItsPaintsAndTurretMount) {
    struct Case {
        int h, t, c;
        float mountScale;  // 0: as the hull template has it
    };
    // Hull 3 with turret 5 shrinks the mount to 0.75 and hull 5 with turret 2 enlarges it to 1.25;
    // the last two pairs leave the template's scale alone.
    const Case cases[] = {{3, 5, 2, 0.75f}, {5, 2, 1, 1.25f}, {5, 5, 4, 0.f}, {2, 3, 3, 0.f}};
    for (const Case& k : cases) {
        SCOPED_TRACE("saved " + std::to_string(k.h) + " " + std::to_string(k.t) + " " + std::to_string(k.c));
        // A new capture for each case, so that a message from the tank before cannot satisfy the
        // checks on this one.
        eng::log::Capture log;
        enter([&] { save(k.h, k.t, k.c); });
        expectShown(k.h, k.t, k.c, 1);
        EXPECT_TRUE(log.contains("Saved Config"));
        EXPECT_TRUE(log.contains("===========" + std::to_string(k.h) + " : " + std::to_string(k.t) + " : " +
                                 std::to_string(k.c)));
        // Entries (m-1)*4 + (c-1) of the paint table: 3,5,2 takes 9 and 17.
        const auto& table = assembler()->tankCreator->TankColor;
        // Compares addresses, not names: the part must use the table's own material, not a copy
        // that looks the same.
        EXPECT_EQ(&hull()->getComponent<eng::MeshRenderer>()->material(),
                  table[static_cast<std::size_t>((k.h - 1) * 4 + k.c - 1)].ptr);
        EXPECT_EQ(&turret()->getComponent<eng::MeshRenderer>()->material(),
                  table[static_cast<std::size_t>((k.t - 1) * 4 + k.c - 1)].ptr);
        // Read from the hull template, not from the clone on show, which would only be compared
        // with itself.
        float templateScale = assembler()
                                  ->tankCreator->Hull[static_cast<std::size_t>(k.h - 1)]
                                  ->child(1)
                                  ->transform()
                                  .localScale()
                                  .x;
        float expected = k.mountScale > 0.f ? k.mountScale : templateScale;
        EXPECT_FLOAT_EQ(mount()->transform().localScale().x, expected);
        EXPECT_FLOAT_EQ(mount()->transform().localScale().y, expected);
        EXPECT_FLOAT_EQ(mount()->transform().localScale().z, expected);
    }
}

TEST_F(Assembler, ASavedNumberOutOfRangeShowsOption1InsteadOfIndexingPastTheTables) {
    eng::log::Capture log;
    // Hull and colour are above their ranges and the turret is below, so both ends are tried.
    // Checking the final index alone would not do: model 1 with colour 7 gives entry 0*4 + 6 = 6,
    // which is a valid entry but belongs to model 2, colour 3.
    enter([&] { save(9, 0, 7); });
    expectShown(1, 1, 1, 1);
    EXPECT_TRUE(log.contains("is not 1-5"));
}

TEST_F(Assembler, SelectorsWrapRoundAtBothEndsAndRebuildTheTank) {
    enter([&] { save(5, 1, 4); });
    eng::GameObject* sweep = panel()->TankRotationAnimation.get();
    // Entering the garage does not leave the sweep running, so finding it active later can be put
    // down to the button.
    EXPECT_FALSE(sweep->activeSelf());
    press("Customize/HullSelector/Next");  // 5 -> 1
    step(1);
    expectShown(1, 1, 4, 1);
    // Each change replays the turntable sweep, which switches itself off when done.
    EXPECT_TRUE(sweep->activeSelf());
    seconds(1.f);
    EXPECT_FALSE(sweep->activeSelf());
    press("Customize/HullSelector/Prev");    // 1 -> 5
    press("Customize/TurretSelector/Prev");  // 1 -> 5
    press("Customize/ColorSelector/Next");   // 4 -> 1
    step(1);
    expectShown(5, 5, 1, 1);
    press("Customize/TurretSelector/Next");  // 5 -> 1
    press("Customize/ColorSelector/Prev");   // 1 -> 4
    step(1);
    expectShown(5, 1, 4, 1);
    // Six changes have been made by now, and each replaced tank must have left the pivot.
    EXPECT_EQ(tanksUnderPivot(), 1);
    // The tracks selector is not on screen; its steps wrap the same way and change nothing visible.
    eng::GameObject* before = hull();
    selector("Tracks")->OnPreviousOptionButtonClicked();  // 1 -> 3
    step(1);
    expectShown(5, 1, 4, 3);
    EXPECT_NE(hull(), before);  // rebuilt, with the same look
    EXPECT_EQ(assembler()->selectedTrackColorNumber, 3);
}

// A step past one end lands on the other end, however far it overshoots; it is not modulo
// arithmetic. 3 + 7 = 10 in 1..5 gives 1, where counting round would give 5, and 3 - 7 = -4 gives
// 5, where counting round would give 1.
TEST(SelectorStep, WrapsByWholeRangeWhateverTheStep) {
    struct Case {
        int value, change, min, max, expected;
    };
    // clang-format off
    const Case cases[] = {
        {5, 1, 1, 5, 1}, {1, -1, 1, 5, 5}, {4, 1, 1, 4, 1}, {1, -1, 1, 3, 3}, {2, 1, 1, 5, 3},
        {3, 7, 1, 5, 1},  // past the top by more than one: the minimum
        {3, -7, 1, 5, 5}, {3, 0, 1, 5, 3},
        {9, 0, 1, 5, 1},  // a value set out of bounds wraps at the next step
        {0, 0, 1, 5, 5},
    };
    // clang-format on
    for (const Case& k : cases)
        EXPECT_EQ(UIIntSelector::stepped(k.value, k.change, k.min, k.max), k.expected)
            << k.value << " by " << k.change << " in " << k.min << ".." << k.max;
}

TEST_F(Assembler, ASelectorShowsAQuietlySetValueAsItIsAndStepsRaiseTheEventInOrder) {
    enter();
    UIIntSelector* s = selector("Turret");
    // Setting a value directly applies no bounds, so the label shows 8 although the range ends at
    // 5. The next step brings it back into range.
    s->SetSelectedOption(8);
    EXPECT_EQ(label("Customize/TurretSelector/Value"), "8");
    std::vector<int> seen;
    // The listener holds a reference to the local vector, so the event must not be raised once
    // this test's scope has ended.
    s->SeletedOptionChanged.addListener([&seen](int n) { seen.push_back(n); });
    press("Customize/TurretSelector/Next");  // 8 + 1 is past the top: 1
    press("Customize/TurretSelector/Next");
    s->ChangedOption(0);
    // The steps give 9 -> 1, then 1 -> 2, and a change of 0 keeps 2 but still raises the event,
    // hence the repeated last entry.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
    // The assembler subscribed first: it had rebuilt before our listener ran.
    EXPECT_EQ(assembler()->selectedTankTowerNumber, 2);
    EXPECT_EQ(label("Customize/TurretSelector/Value"), "2");
}

TEST_F(Assembler, TheRandomTankDrawsEveryOptionInRangeAndShowsIt) {
    enter();
    MyTanksAssembler* a = assembler();
    // One entry longer than the number of options, so an option number indexes directly and entry
    // 0 stays unused.
    bool seenHull[6] = {}, seenColor[5] = {}, seenTracks[4] = {};
    // Enough draws to make a missed option negligible: with even odds, a given hull is absent from
    // all 120 with probability 0.8^120, about 2 in a million million.
    for (int i = 0; i < 120; ++i) {
        a->SpawnRandomTank();
        // The range checks assert instead of expect, because a number out of range would write
        // past the arrays below.
        ASSERT_GE(a->selectedTankHullNumber, 1);
        ASSERT_LE(a->selectedTankHullNumber, 5);
        ASSERT_GE(a->selectedTankTowerNumber, 1);
        ASSERT_LE(a->selectedTankTowerNumber, 5);
        ASSERT_GE(a->selectedTankColorNumber, 1);
        ASSERT_LE(a->selectedTankColorNumber, 4);
        ASSERT_GE(a->selectedTrackColorNumber, 1);
        ASSERT_LE(a->selectedTrackColorNumber, 3);
        seenHull[a->selectedTankHullNumber] = seenColor[a->selectedTankColorNumber] =
            seenTracks[a->selectedTrackColorNumber] = true;
    }
    for (int n = 1; n <= 5; ++n) EXPECT_TRUE(seenHull[n]) << "hull " << n;
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(seenColor[n]) << "colour " << n;
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(seenTracks[n]) << "tracks " << n;
    step(1);
    expectShown(a->selectedTankHullNumber, a->selectedTankTowerNumber, a->selectedTankColorNumber,
                a->selectedTrackColorNumber);
    EXPECT_EQ(tanksUnderPivot(), 1);
}

// The garage's showcase: the turntable turns the tank at the scene's turntable speed, and the left
// and right arrow keys walk the view round the tank, which it keeps in sight at the same distance.
TEST_F(Assembler, TheTurntableTurnsTheTankAndTheArrowKeysWalkTheViewRoundIt) {
    enter();
    eng::GameObject* platform = object("Garage/Turntable/Platform");
    ASSERT_NE(platform, nullptr);
    ASSERT_NE(object("Rotate"), nullptr) << "no turntable speed in the scene";
    const float speed = object("Rotate")->getComponent<RotateManager>()->rotateSpeed;
    ASSERT_GT(speed, 0.f);
    auto yaw = [](const eng::GameObject& o) { return eng::quatToEuler(o.transform().rotation()).y; };
    // The remainder takes the short way round, between -180 and 180 degrees: from 350 to 20 the
    // plain difference is -330 and the result is 30.
    auto turned = [](float from, float to) { return std::remainder(to - from, 360.f); };
    const float before = yaw(*platform);
    seconds(1.f);
    // The scene's speed is in degrees per second, so one second of turning equals it, give or take
    // a degree.
    EXPECT_NEAR(turned(before, yaw(*platform)), speed, 1.f);

    eng::GameObject* view = nullptr;
    for (eng::Transform* t : object("Garage/Views")->transform().children())
        if (t->gameObject().activeSelf()) view = &t->gameObject();
    ASSERT_NE(view, nullptr);
    const eng::vec3 centre = object("Garage/LookTarget")->transform().position();
    auto bearing = [&] {
        const eng::vec3 d = view->transform().position() - centre;
        // With x first and z second, 0 degrees points along +z and 90 along +x; height plays no
        // part.
        return std::atan2(d.x, d.z) * 180.f / 3.1415927f;
    };
    const float distance = glm::distance(view->transform().position(), centre);
    const float from = bearing();
    auto& in = *world().system<eng::TouchInput>();
    in.pressKey(eng::KeyCode::LeftArrow);
    seconds(1.f);
    in.releaseKey(eng::KeyCode::LeftArrow);
    // One more frame lets the release take effect before the bearing is read.
    step(1);
    const float walked = turned(from, bearing());
    // The sign is dropped, so this fixes how far the view walks in a second of the key, not which
    // way round it goes.
    EXPECT_NEAR(std::abs(walked), view->getComponent<CameraMove>()->camSpeed, 2.f);
    EXPECT_NEAR(glm::distance(view->transform().position(), centre), distance, 0.01f);
    const float after = bearing();
    seconds(1.f);
    EXPECT_FLOAT_EQ(bearing(), after) << "the view stays where the keys left it";
}
