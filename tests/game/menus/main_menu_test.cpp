// The main menu: its buttons, the daily challenge start, the coin button, the menu tank's crack and
// the screens that open over it or replace it.
#include "game/menus/main_menu.h"
#include "engine/input/touch_input.h"
#include "engine/services/device.h"
#include "engine/store/store.h"
#include "engine/ui/rect_transform.h"
#include "game/menus/daily_reward.h"
#include "game/services/ads/ad_config.h"
#include "game/services/ads/in_house_ads.h"
#include "game/services/ads/links.h"
#include "tests/game/menus/menus_fixture.h"

using menus_test::MenuFixture;

namespace {

// Presses the main menu's buttons and checks the screens, credits and ads that result, along with
// the timed crack in the menu. Most tests boot to the menu, take a count or balance, press, and
// compare the difference, since the counters keep running. The crack tests synchronise on the
// tank's shot through untilTheTankFires, because their delays are measured from that moment. The
// last two tests belong together: leaving a level stores its earnings in a static value, which the
// daily reward later pays.
struct MainMenuTest : MenuFixture {
    eng::GameObject* crack() { return part("MainMenu", "Crack"); }
    // Searches every root object instead of asking the main menu, which may be gone by the time
    // this is called. A crack under a hidden parent does not count.
    bool anyCrackShown() {
        for (eng::GameObject* r : world().roots())
            if (eng::GameObject* c = r->findChild("Crack"); c && c->activeInHierarchy()) return true;
        return false;
    }
    // Runs until the menu tank's firing animation fires (its "Shoot" sound).
    void untilTheTankFires() {
        // The count includes earlier shots, so the wait is for one more than before and not for
        // any shot at all.
        const int before = plays("Shoot");
        ASSERT_TRUE(stepUntil([&] { return plays("Shoot") > before; }, 400));
    }
};

}  // namespace

TEST_F(MainMenuTest, TheDailyTaskButtonRunsTheChallengesInACycleOfTwo) {
    struct Case {
        int stored, stays;
    };
    // A damaged or tampered count (3, -1) starts the cycle over as well.
    for (const Case c : {Case{2, 0}, Case{1, 1}, Case{0, 0}, Case{3, 0}, Case{-1, 0}}) {
        bootToMenu([&] { store().setInt(keys::BonusLevels, c.stored); });
        press("MainMenu", "DailyButtons/ChallengeFrame/DailyChallange");
        EXPECT_EQ(GameConstants::GetContant(keys::BonusLevels), c.stays) << c.stored;
        EXPECT_EQ(sm().BonusLevelTeller, c.stays) << c.stored;
        EXPECT_EQ(sm().LevelToLoad, "DailyBonus");
        EXPECT_NE(screen("Loading"), nullptr);
        ASSERT_TRUE(runUntilScene("TankSelection")) << c.stored;
    }
}

TEST_F(MainMenuTest, PlayRequestsAnInterstitialOnlyWithTheOpenAppSwitch) {
    for (bool on : {false, true}) {
        bootToMenu([&] { store().setInt(keys::LevelLock, 2); });  // a player the cap shows one
        admob().OpenAppInt = on;
        const int before = interstitials();
        press("MainMenu", "Play");
        step(2);
        EXPECT_EQ(interstitials() - before, on ? 1 : 0) << on;
        EXPECT_NE(screen("LevelSelection"), nullptr);
        EXPECT_EQ(screen("MainMenu"), nullptr);
    }
}

TEST_F(MainMenuTest, TheTanksShotCracksTheMenuForTheCracksClipUnlessTheMenuIsLeftFirst) {
    bootToMenu();
    untilTheTankFires();
    // The crack shows from 0.25 s to 1.05 s after the shot. The checks fall at 0.2, 0.3, 1.0 and
    // 1.1 s, just outside and just inside each edge.
    seconds(0.2f);
    EXPECT_FALSE(crack()->activeSelf());
    seconds(0.1f);
    EXPECT_TRUE(crack()->activeSelf());
    seconds(0.7f);  // up for the crack clip's 0.8 s from 0.25 s after the shot
    EXPECT_TRUE(crack()->activeSelf());
    seconds(0.1f);
    EXPECT_FALSE(crack()->activeSelf());

    for (const char* leave : {"Play", "Settings", "Exit"}) {
        bootToMenu();
        untilTheTankFires();
        // Leaves while the crack is still pending, 0.15 s before it is due.
        seconds(0.1f);
        press("MainMenu", leave);
        // Ninety frames are about 1.5 s, past the whole time in which the crack would have shown,
        // and each frame is checked so that even a brief flash fails.
        for (int i = 0; i < 90; ++i) {
            step(1);
            ASSERT_FALSE(anyCrackShown()) << leave;
        }
    }
}

TEST_F(MainMenuTest, TheCoinButtonCreditsExactlyTenPerPress) {
    bootToMenu();
    const int before = credits();
    for (int i = 1; i <= 3; ++i) {
        press("MainMenu", "CoinButton");
        // The balance is read right after the press, with no wait for the coins to land.
        EXPECT_EQ(credits(), before + 10 * i);
    }
    // Once the coins have had time to arrive, the total must still be 30 more, so their arrival
    // updates the counter and adds no credit.
    seconds(3.f);
    EXPECT_EQ(credits(), before + 30);
    EXPECT_EQ(counter(), std::to_string(before + 30) + "$");
    // A balance near the limit (a tampered save) stays whole instead of wrapping negative.
    GameConstants::SetContant(keys::Credits, INT32_MAX - 3);
    press("MainMenu", "CoinButton");
    EXPECT_EQ(credits(), INT32_MAX);
}

TEST_F(MainMenuTest, ShopAndDialogsOpenOverTheMenuAndCloseBackToIt) {
    struct Case {
        const char* button;
        const char* over;
        const char* close;
    };
    const Case cases[] = {{"Shop", "Shop", "Panel/Back"},
                          {"Info", "DialogScreen", "Close"},
                          {"Member", "DialogScreen", "Close"}};
    // One boot serves all rows, so each screen must close back to a menu that still works for the
    // next press.
    bootToMenu();
    for (const Case& c : cases) {
        press("MainMenu", c.button);
        step(1);
        EXPECT_NE(screen(c.over), nullptr) << c.button;
        EXPECT_NE(screen("MainMenu"), nullptr) << c.button;
        press(c.over, c.close);
        step(1);
        EXPECT_EQ(screen(c.over), nullptr) << c.button;
        // Exactly one menu: closing must uncover the one underneath, not create another.
        EXPECT_EQ(screenCount("MainMenu"), 1) << c.button;
    }
    press("MainMenu", "Info");
    step(1);
    EXPECT_TRUE(shown("DialogScreen", "Info"));
    EXPECT_FALSE(shown("DialogScreen", "Member"));
    EXPECT_EQ(sm().adReward, AdRewardType::Info);
}

TEST_F(MainMenuTest, ExitAsksWithAnInterstitialAndEitherQuitsOrComesBack) {
    bootToMenu([&] { store().setInt(keys::LevelLock, 2); });  // a player the cap shows one
    const int before = interstitials();
    press("MainMenu", "Exit");
    step(1);
    EXPECT_EQ(interstitials() - before, 1);  // ExitAd is on in the ad scene
    EXPECT_EQ(screen("MainMenu"), nullptr);
    press("ExitScreen", "Panel/No");
    step(1);
    EXPECT_EQ(screen("ExitScreen"), nullptr);
    ASSERT_NE(screen("MainMenu"), nullptr);
    EXPECT_FALSE(world().system<eng::Device>()->quitRequested());
    press("MainMenu", "Exit");
    press("ExitScreen", "Panel/Yes");
    EXPECT_TRUE(world().system<eng::Device>()->quitRequested());
}

// The claim pays the button's own amount, whatever the level played last earned: nothing after a
// level left without a kill, the challenge's big reward after a challenge, or no level at all.
TEST_F(MainMenuTest, TheDailyRewardPaysItsOwnAmountWhateverTheLastLevelEarned) {
    struct Case {
        const char* what;
        const char* scene;  // empty: no level played in this run
        int earned;
    };
    const Case cases[] = {{"no level played yet", "", 0},
                          {"a level left without a kill", "RealGamePlay", 0},
                          {"a won challenge", "DailyBonus", 1500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.scene) {
            bootIntoLevel(0, c.scene);
            gm()->EarnedThisRound = c.earned;
            ZuvScreensManager::loadWithOverlay("Menu");
            ASSERT_TRUE(runUntilScene("Menu"));
            step(2);
        } else {
            bootToMenu();
        }
        DailyReward* button = part("MainMenu", "DailyButtons/DailyReward")->getComponent<DailyReward>();
        ASSERT_EQ(button->RewardToEarn, 300);
        ASSERT_TRUE(button->timerButton->interactable);
        const int before = credits();
        press("MainMenu", "DailyButtons/DailyReward");
        seconds(2.f);  // the coins fly in
        EXPECT_EQ(credits() - before, 300);
        EXPECT_EQ(store().getString(keys::Timer2).empty(), false);
    }
}

// The main menu carries the cross-promotion banner: its generated cards take turns every three real
// seconds, and a tap on the card in view opens that app's store page, an address the ad settings
// allow.
TEST_F(MainMenuTest, TheCrossPromotionBannerTurnsItsCardsAndATapOpensTheShownAppsStorePage) {
    bootToMenu();
    eng::GameObject* banner = part("MainMenu", "CrossPromotion/Promotion");
    ASSERT_NE(banner, nullptr);
    auto* ads = banner->getComponent<VornaPkg::InHouseAds>();
    ASSERT_NE(ads, nullptr);
    const std::size_t cards = banner->transform().children().size();
    ASSERT_EQ(cards, 3u);
    ASSERT_EQ(ads->linkStr.size(), cards);
    auto shown = [&] {
        int index = -1;
        for (std::size_t i = 0; i < cards; ++i)
            if (banner->child(i)->activeSelf()) index = index == -1 ? static_cast<int>(i) : -2;
        return index;
    };
    auto& device = *world().system<eng::Device>();
    auto* in = world().system<eng::TouchInput>();
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE(turn);
        const int card = shown();
        ASSERT_GE(card, 0);
        const std::size_t before = device.openedUrls().size();
        in->touchDown(5, eng::rectOf(*banner->child(static_cast<std::size_t>(card))).center());
        step(1);
        in->touchUp(5);
        step(1);
        ASSERT_EQ(device.openedUrls().size(), before + 1);
        const std::string& url = device.openedUrls().back();
        EXPECT_EQ(url, VornaPkg::adConfig(&world()).links.promotionStorePage +
                           ads->linkStr[static_cast<std::size_t>(card)]);
        EXPECT_TRUE(VornaPkg::isAllowedLink(url)) << url;
        world().time().setTimeScale(0.f);  // the banner turns in real time
        seconds(3.f);
        world().time().setTimeScale(1.f);
        EXPECT_EQ(shown(), (card + 1) % static_cast<int>(cards));
    }
}
