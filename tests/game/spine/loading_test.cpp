// The loading bar, the ad break's pictures and the timed scene change.
#include "game/core/loading.h"
#include "engine/services/analytics.h"
#include "game/core/screens_manager.h"
#include "tests/game/support/game_fixture.h"

using testing_support::GameFixture;

namespace {
// Adds nothing to the fixture and only gives these tests a suite name.
struct Loading : GameFixture {};
}  // namespace

TEST_F(Loading, TheBarNeverShowsZeroAndEndsAtAHundredPercent) {
    boot();
    ASSERT_TRUE(runUntilScene("Menu", 300));
    // Opened by hand over the menu, so the bar is tested without a level being loaded behind it.
    eng::GameObject* overlay = ZuvScreensManager::create(screens()->Loading);
    auto* loader = overlay->getComponent<LevelLoader>();
    step(1);
    // The first of 50 steps is already counted: 100 / 50 = 2.
    EXPECT_EQ(loader->progressText->text, "2%");
    std::vector<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        // Stored before the step, so entry 0 is the 2% just checked and an entry's index is the
        // number of frames since then.
        seen.push_back(loader->progressText->text);
        step(1);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "0%"), 0);
    EXPECT_EQ(seen.back(), "100%");
    EXPECT_FLOAT_EQ(loader->slider->fillAmount(), 1.f);
    // About 1.5 s: 50 steps of 0.03 s.
    auto firstFull = std::find(seen.begin(), seen.end(), "100%") - seen.begin();
    // 1.5 seconds are 90 frames. The tolerance accepts a first 100% from about frame 78 to frame
    // 102.
    EXPECT_NEAR(static_cast<double>(firstFull) / 60.0, 1.5, 0.2);
    bool reported = false;
    for (const auto& e : world().system<eng::Analytics>()->events())
        reported |= e.text == "To GamePlay Loading Screen";
    EXPECT_TRUE(reported);
}

TEST_F(Loading, TheAdBreakCyclesItsPicturesAndHidesInRealTime) {
    boot();
    ASSERT_TRUE(runUntilScene("Menu", 300));
    step(1);
    MyLoading* loading = MyLoading::Instance.get();
    ASSERT_NE(loading, nullptr);
    ASSERT_EQ(loading->loadingSprites.size(), 4u);
    std::vector<int> shown;
    for (int i = 0; i < 10; ++i) {
        // The counter moves on before the picture is set, so the first call shows picture 1, and
        // picture 0 comes only after 3 has wrapped round.
        loading->ShowLoading("", false, false);
        shown.push_back(loading->loadingPanelSpriteCounter);
        EXPECT_EQ(loading->loadingPanelImg->sprite.ptr,
                  loading->loadingSprites[static_cast<std::size_t>(shown.back())].ptr);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0, 1, 2}));
    EXPECT_TRUE(loading->loadingPanel->activeSelf());
    world().time().setTimeScale(0.f);  // the break runs in real time
    seconds(3.3f);
    EXPECT_FALSE(loading->loadingPanel->activeSelf());
}

TEST_F(Loading, TheTimedSceneChangerMovesToTheMenuTwoSecondsAfterItsSceneStarts) {
    boot();
    ASSERT_TRUE(runUntilScene("MyAds", 300));  // the start-up chain: the ad scene carries the changer
    step(1);
    // 1 + 111 frames make about 1.87 seconds, still under two. The 15 after that make about 2.12.
    seconds(1.85f);
    EXPECT_EQ(scene(), "MyAds");
    seconds(0.25f);
    EXPECT_EQ(scene(), "Menu");
}
