// Coin credits and their fly-in, the reward dialog's panels (the daily challenge introduction that
// stops time, the cash video) and the coin shop's packs.
#include <functional>
#include <limits>

#include "engine/input/touch_input.h"
#include "engine/ui/rect_transform.h"
#include "game/menus/coins_fx.h"
#include "game/menus/dialog_screen.h"
#include "game/menus/shop.h"
#include "game/menus/time_manager.h"
#include "tests/game/menus/menus_fixture.h"

using menus_test::MenuFixture;

namespace {

// Fixture for the tests of credits, dialogs and shop. Tests compare three things that move at
// different times: the stored balance, the counter's text and the coins in flight.
struct RewardsTest : MenuFixture {
    CoinsCollectFx& fx() { return *CoinsCollectFx::Instance.get(); }
    // Coins seen so far under the coin layer, each counted once however long it flies.
    std::vector<eng::Ref<eng::GameObject>> seen;
    // Adds the layer's present children to seen and returns the running total. A coin that comes
    // and goes between two calls is missed, so call it after every frame.
    int coinsMade() {
        for (eng::Transform* t : fx().parent->transform().children()) {
            eng::GameObject* c = &t->gameObject();
            if (std::none_of(seen.begin(), seen.end(), [c](const auto& r) { return r.get() == c; }))
                seen.emplace_back(c);
        }
        return static_cast<int>(seen.size());
    }
    // The kind is set before the dialog is created, because it decides which panel shows. A failed
    // ASSERT here leaves only this helper, and the calling test runs on.
    void openDialog(AdRewardType kind) {
        sm().adReward = kind;
        ZuvScreensManager::create(sm().DialogScreen);
        step(1);
        ASSERT_NE(screen("DialogScreen"), nullptr);
    }
};

}  // namespace

TEST_F(RewardsTest, ACreditStoresAtOnceFliesUpToTenCoinsAndCountsEveryUnit) {
    struct Case {
        int num, flown;
    };
    // The counts stand on both sides of the ten-coin cap: nothing, fewer, exactly ten, one over
    // and far over.
    for (const Case c : {Case{0, 0}, Case{5, 5}, Case{10, 10}, Case{11, 10}, Case{300, 10}}) {
        bootToMenu();
        const int before = credits();
        const std::string shownBefore = counter();
        const int sounds = plays("moneybag");
        fx().addmoregems(screen("MainMenu"), headCoins(), c.num);
        EXPECT_EQ(credits(), before + c.num) << c.num;  // before the first coin is shown
        EXPECT_EQ(counter(), shownBefore) << c.num;
        // Emptied for each case, or the coins of the case before would be counted again. The call
        // that follows catches coins made inside addmoregems itself, before any frame has run.
        seen.clear();
        coinsMade();
        std::vector<int> counts;
        // Four seconds at 60 frames a second, long enough for ten coins at 0.2 s each and the rest
        // after them.
        for (int frame = 0; frame < 60 * 4; ++frame) {
            step(1);
            coinsMade();
            // stoi stops at the dollar sign, so "305$" reads as 305.
            counts.push_back(std::stoi(counter()));
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.flown) << c.num;
        EXPECT_EQ(plays("moneybag") - sounds, c.flown) << c.num;
        // A credit of nothing must leave the text untouched, and the timing checks below need at
        // least one coin.
        if (c.num == 0) {
            EXPECT_EQ(counter(), shownBefore);
            continue;
        }
        EXPECT_EQ(counter(), std::to_string(before + c.num) + "$") << c.num;
        EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << c.num;
        // One unit per interval of 0.2 s; whatever is past the tenth counts up in even shares over
        // the frames after it, never in one jump.
        const auto tenth = static_cast<std::size_t>(60 * 0.2f * c.flown);
        // Just before that frame the counter is still one unit short, so a credit of 300 shows
        // before + 9 here.
        EXPECT_EQ(counts[tenth - 3], before + c.flown - 1) << c.num;
        EXPECT_EQ(counts[tenth + CoinsCollectFx::kRestFrames + 1], before + c.num) << c.num;
        // Rounded up, so that the shares cover the whole rest within kRestFrames. For 11 coins the
        // rest is 1 and the share 1; for 5 the rest is 0 and the share 0, which is why the check
        // below allows at least one unit.
        const int share = (c.num - c.flown + CoinsCollectFx::kRestFrames - 1) / CoinsCollectFx::kRestFrames;
        for (std::size_t f = tenth + 1; f < counts.size(); ++f)
            EXPECT_LE(counts[f] - counts[f - 1], std::max(1, share)) << c.num << " frame " << f;
    }
}

TEST_F(RewardsTest, OverlappingCreditsKeepTheBalanceExactAndTheCounterEndsOnIt) {
    bootToMenu();
    const int before = credits();
    fx().addmoregems(screen("MainMenu"), headCoins(), 300);
    seconds(0.5f);
    // The first credit needs two seconds for its ten coins, so this one and the next both arrive
    // while it is still counting.
    fx().addmoregems(screen("MainMenu"), headCoins(), 25);
    seconds(0.3f);
    fx().addmoregems(screen("MainMenu"), headCoins(), 7);
    // 300 + 25 + 7, all stored although the counter lags behind.
    EXPECT_EQ(credits(), before + 332);
    int last = std::stoi(counter());
    for (int frame = 0; frame < 60 * 4; ++frame) {
        step(1);
        int now = std::stoi(counter());
        EXPECT_GE(now, last);
        // Overlapping counts must not add a unit twice, so the text may not pass the final balance
        // even for one frame.
        EXPECT_LE(now, before + 332);
        last = now;
    }
    EXPECT_EQ(counter(), std::to_string(before + 332) + "$");
    // No credit may be left open once the counter has arrived.
    EXPECT_EQ(fx().runningCredits(), 0);
}

TEST_F(RewardsTest, ACreditPastTheLimitCountsUpToTheSaturatedBalanceAndNeverWraps) {
    constexpr int kMax = std::numeric_limits<int>::max();
    bootToMenu();
    // Room for three more units only. The balance is written straight to the store, so the counter
    // is brought level by hand on the next line.
    store().setInt(keys::Credits, kMax - 3);
    TopBarScript::Instance->UpdateCredits(credits());
    fx().addmoregems(screen("MainMenu"), headCoins(), 10);
    // Of the ten units three fit, and the balance stays at the largest int.
    EXPECT_EQ(credits(), kMax);
    long long last = kMax - 3;
    for (int frame = 0; frame < 60 * 3; ++frame) {
        step(1);
        // Read as long long, so a text beyond the int range fails the comparison below instead of
        // throwing in stoi.
        const long long now = std::stoll(counter());
        EXPECT_GE(now, last) << "frame " << frame;
        EXPECT_LE(now, kMax) << "frame " << frame;
        last = now;
    }
    EXPECT_EQ(counter(), std::to_string(kMax) + "$");
}

TEST_F(RewardsTest, TheChallengePanelAnnouncesItsRewardAndStopsTimeUntilStarted) {
    struct Case {
        int bonusLevels;
        const char* shows;
        AdRewardType left;  // a reward kind still pending from the level before
    };
    // No bonus level done announces 1000, one done 1500. The third case repeats the first with a
    // leftover kind, which must not replace the challenge panel.
    for (const Case c : {Case{0, "1000", AdRewardType::None}, Case{1, "1500", AdRewardType::None},
                         Case{0, "1000", AdRewardType::DoubleReward}}) {
        bootIntoLevel(c.bonusLevels, "DailyBonus", [&] {
            store().setInt(keys::BonusLevels, c.bonusLevels);
            sm().adReward = c.left;
        });
        EXPECT_TRUE(shown("DialogScreen", "Challenge"));
        EXPECT_FALSE(shown("DialogScreen", "DoubleReward"));
        // The leftover kind must not even report its own panel as opened.
        EXPECT_EQ(progressions("Double Reward Panel Open"), 0);
        EXPECT_EQ(part("DialogScreen", "Challenge/Reward/Amount")->getComponent<eng::Text>()->text, c.shows);
        EXPECT_FLOAT_EQ(world().time().timeScale(), 0.f);
        EXPECT_EQ(progressions("Daily Challenge Panel Open"), 1);
        // Game time has to stand still over two seconds of frames, which a zero time scale alone
        // would not prove.
        const double t = world().time().time();
        seconds(2.f);
        EXPECT_DOUBLE_EQ(world().time().time(), t);
        press("DialogScreen", "Challenge/Start");
        step(1);
        EXPECT_EQ(screen("DialogScreen"), nullptr);
        EXPECT_FLOAT_EQ(world().time().timeScale(), 1.f);
        // Starting uses up the flag, so the next dialog is not taken for a challenge.
        EXPECT_FALSE(ZuvScreensManager::IsChallangeLevelOn);
        seconds(0.1f);  // the time service reads the clock: the challenge's countdown starts now
        EXPECT_EQ(store().getString(keys::Timer), TimeManager::sharedInstance->getCurrentTimeNow());
        EXPECT_EQ(progressions("Start Challange Level"), 1);
    }
}

TEST_F(RewardsTest, ClosingTheDialogLeavesTheChallengeForTheMenuButElsewhereOnlyCloses) {
    bootIntoLevel(0, "DailyBonus");
    press("DialogScreen", "Close");
    EXPECT_FLOAT_EQ(world().time().timeScale(), 1.f);
    EXPECT_EQ(progressions("Challange To Main Menu "), 1);
    // In the challenge level closing also leaves for the menu. The rest of this half checks that
    // the flag did not come along: the Member dialog opens as itself and time keeps running.
    ASSERT_TRUE(runUntilScene("Menu"));
    EXPECT_FALSE(ZuvScreensManager::IsChallangeLevelOn);  // a later dialog is no challenge dialog
    step(1);
    press("MainMenu", "Member");
    step(1);
    EXPECT_TRUE(shown("DialogScreen", "Member"));
    EXPECT_FALSE(shown("DialogScreen", "Challenge"));
    EXPECT_FLOAT_EQ(world().time().timeScale(), 1.f);
    press("DialogScreen", "Close");
    step(1);

    // Second half, from a fresh boot: the same button in the menu removes the dialog and clears
    // the pending kind, but loads no scene.
    bootToMenu();
    openDialog(AdRewardType::Member);
    press("DialogScreen", "Close");
    step(1);
    EXPECT_EQ(screen("DialogScreen"), nullptr);
    EXPECT_EQ(sm().adReward, AdRewardType::None);
    // A second of frames gives a wrongly requested scene load time to show itself.
    seconds(1.f);
    EXPECT_EQ(scene(), "Menu");
    EXPECT_FALSE(world().scenes().loading());
    EXPECT_EQ(progressions("Challange To Main Menu "), 0);
}

TEST_F(RewardsTest, TheCashVideoPaysExactly300AndClosesTheDialog) {
    bootToMenu();
    videoReady();
    openDialog(AdRewardType::CashReward);
    EXPECT_TRUE(shown("DialogScreen", "GetCash"));
    EXPECT_EQ(progressions("Get Cash Reward Panel Open"), 1);
    const int before = credits();
    press("DialogScreen", "GetCash/Watch");
    // The press only starts the video; nothing is paid until it has been watched.
    EXPECT_EQ(credits(), before);
    ASSERT_TRUE(stepUntil([&] { return screen("DialogScreen") == nullptr; }, 600));
    EXPECT_EQ(credits(), before + 300);
    EXPECT_EQ(sm().adReward, AdRewardType::None);
    // Long enough for the coins to land and for a second payment, if there were one, to show in
    // the balance.
    seconds(3.f);
    EXPECT_EQ(credits(), before + 300);
    EXPECT_EQ(counter(), std::to_string(before + 300) + "$");
}

TEST_F(RewardsTest, TheShopOpenedFromADialogTakesTheTouchesOverIt) {
    // A finger on the screen, not a direct press: what is drawn on top must be what is touched.
    bootToMenu();
    press("MainMenu", "Member");
    step(1);
    press("DialogScreen", "Member/Shop");
    step(1);
    ASSERT_NE(screen("Shop"), nullptr);
    ASSERT_NE(screen("DialogScreen"), nullptr) << "the dialog stays under the shop";
    const int before = credits();
    auto* in = world().system<eng::TouchInput>();
    // Down and up each get their own frame. Pack2 is worth 500, so the balance below tells that
    // this card took the touch and not the dialog beneath it.
    in->touchDown(7, eng::rectOf(*part("Shop", "Panel/Packs/Pack2")).center());
    step(1);
    in->touchUp(7);
    step(1);
    EXPECT_EQ(credits(), before + 500);
}

TEST_F(RewardsTest, EveryShopPackCreditsItsCoinsEachPressFromItsOwnCard) {
    bootToMenu();
    press("MainMenu", "Shop");
    step(1);
    // Indexed by card number; the first two cards both give 100.
    const int packs[] = {100, 100, 500, 1000};
    for (int i = 0; i < 4; ++i) {
        const std::string card = "Panel/Packs/Pack" + std::to_string(i);
        for (int press2 = 1; press2 <= 2; ++press2) {  // the second while the first still flies
            const int before = credits();
            press("Shop", card);
            EXPECT_EQ(credits(), before + packs[i]) << card;
            // The coins start from the card just pressed, also when the card before still has
            // coins in the air.
            EXPECT_EQ(fx().origin.get(), part("Shop", card)) << card;
        }
        step(5);
    }
    press("Shop", "Panel/Back");
    step(1);
    EXPECT_EQ(screen("Shop"), nullptr);
    // Going back must not add a second main menu.
    EXPECT_EQ(screenCount("MainMenu"), 1);
}

// A pending reward kind lives as long as the flow that asked for it: paid, or left with its screen,
// nothing is pending any more, so a later video or dialog is never taken for that flow.
TEST_F(RewardsTest, APendingRewardKindEndsWithItsFlowPaidOrLeft) {
    // Makes the next rewarded video end unearned. The settings are copied, changed in one field
    // and written back, so the others keep their values.
    auto closeEarly = [&] {
        auto& net = *world().system<eng::PrimaryAdNetwork>();
        eng::AdSimSettings s = net.settings();
        s.rewardedChoice = eng::RewardChoice::CloseEarly;
        net.setSettings(s);
    };
    struct Case {
        const char* what;
        // Boots its own game and plays up to leaving or being paid. An ASSERT that fails inside
        // ends only the lambda; the loop below still checks the result.
        std::function<void()> flow;
        const char* endsIn;  // the scene the flow ends in
    };
    const Case cases[] = {
        {"a doubled reward not earned, then the complete screen's garage",
         [&] {
             bootIntoLevel(4);
             winLevel();
             closeEarly();
             videoReady();
             press("LevelComplete", "Panel/RewardSection/CollectDoubled");
             ASSERT_EQ(sm().adReward, AdRewardType::DoubleReward);
             seconds(1.f);  // closed before its end: nothing is paid, the screen stays
             press("LevelComplete", "Panel/WhatsNext/Garage");
         },
         "TankSelection"},
        {"the garage's cash offer, then the garage's back",
         [&] {
             freshRun();
             bootLevel(0, "TankSelection");
             store().setInt(keys::TankSelectionTut, 1);
             ASSERT_TRUE(runUntilScene("TankSelection"));
             step(2);
             // With no credits the purchase is refused, and the garage offers the cash video
             // instead.
             store().setInt(keys::Credits, 0);
             click("GarageUI/Customize/HullSelector/Next");  // hull 2: not owned, and too dear
             click("GarageUI/PricePanel/Buy");
             step(1);
             ASSERT_EQ(sm().adReward, AdRewardType::CashReward);
             ASSERT_TRUE(shown("DialogScreen", "GetCash"));
             // Leaves with the offer still open, so the kind has to end with the scene and not
             // through the dialog's Close.
             click("GarageUI/Back");
         },
         "Menu"},
        {"a doubled reward earned",
         [&] {
             bootIntoLevel(4);
             winLevel();
             videoReady();
             press("LevelComplete", "Panel/RewardSection/CollectDoubled");
             seconds(1.5f);
             // Makes sure the reward was really paid; otherwise this would repeat the unearned
             // case.
             ASSERT_EQ(progressions("Double Cash Reward Granted"), 1);
         },
         "RealGamePlay"},
        {"a revive earned",
         [&] {
             bootIntoLevel(3);
             gm()->LevelFailed();
             ASSERT_TRUE(stepUntil([&] { return screen("LevelFailed") != nullptr; }, 200));
             step(1);
             videoReady();
             press("LevelFailed", "RevivePanel/Watch");
             seconds(1.5f);
             // The fail screen going away shows that the revive was granted.
             ASSERT_EQ(screen("LevelFailed"), nullptr);
         },
         "RealGamePlay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.flow();
        ASSERT_TRUE(runUntilScene(c.endsIn));
        // Two frames for the scene that was reached to settle before the kind is read.
        step(2);
        EXPECT_EQ(sm().adReward, AdRewardType::None);
    }
}
