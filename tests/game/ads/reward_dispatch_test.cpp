// A watched rewarded video pays by the pending reward kind, at the end of the frame of the earned
// callback, once (taking the kind, so nothing stays pending): not for None, not for a video closed
// early, not twice for one show, and not after the scene that asked for it has gone.
#include "engine/core/log.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/level/level_stats.h"
#include "game/services/ads/reward_payments.h"
#include "game/services/analytics/analytics_catalogue.h"
#include "tests/game/ads/ads_fixture.h"

using ads_test::AdsFixture;
using VornaPkg::RewardPayments;
namespace text = analytics::text;

namespace {

struct RewardDispatch : AdsFixture {
    int doubleClaims = 0;
    std::vector<int> cashPaid;

    void SetUp() override {
        RewardPayments::DoubleRewardClaim = [this] { ++doubleClaims; };
        RewardPayments::CashPrice = [this](int cash) { cashPaid.push_back(cash); };
    }
    void TearDown() override {
        RewardPayments::DoubleRewardClaim = nullptr;
        RewardPayments::CashPrice = nullptr;
    }

    // The menu, then level 0 failed as the level manager leaves it when the fail screen is up.
    void bootIntoFailedLevel() {
        bootToMenu();
        screens()->LevelTeller = 0;
        world().scenes().loadAsync("RealGamePlay");
        ASSERT_TRUE(runUntilScene("RealGamePlay"));
        seconds(0.5f);
        ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(gm->levelStats(), nullptr);
        screens()->IsLevelFail = true;
        gm->IsOutOfBullets = true;
        gm->levelStats()->CurrentBullets = 0;
        ASSERT_TRUE(stepUntil([&] { return facade()->isAdmobRewardedLoaded; }));
    }

    bool paidSomething() const { return doubleClaims > 0 || !cashPaid.empty() || !screens()->IsLevelFail; }

    // Shows the video through the facade and runs until it has closed; `paidAtEarned` tells
    // whether anything had been paid when the earned callback returned.
    void watch(bool* paidAtEarned = nullptr) {
        auto ad = admob()->rewardedAd;
        ASSERT_NE(ad, nullptr);
        if (paidAtEarned) {
            auto inner = ad->onUserEarnedReward;
            ad->onUserEarnedReward = [this, inner, paidAtEarned](const eng::Reward& r) {
                inner(r);
                *paidAtEarned = paidSomething();
            };
        }
        facade()->ShowAdmobRewardedVideo("doublecoin");
        EXPECT_FALSE(facade()->isAdmobRewardedLoaded);
        // Watched to the end, the video earns and closes in one frame, and the close asks for the
        // next video; payment is due by the end of that same frame.
        ASSERT_TRUE(stepUntil([&] { return admob()->rewardedAd != ad; }));
    }
};

}  // namespace

TEST_F(RewardDispatch, AWatchedVideoPaysByThePendingKindAtTheEndOfTheEarnedFrame) {
    struct Case {
        AdRewardType kind;
        std::string_view event;  // empty: nothing is paid
    };
    const Case cases[] = {
        {AdRewardType::DoubleReward, text::DoubleCashRewardGranted},
        {AdRewardType::Revive, text::RevivePlayerRewardGranted},
        {AdRewardType::CashReward, text::GiveCashRewardGranted},
        {AdRewardType::MoreBullets, text::MoreBulletsRewardGranted},
        {AdRewardType::None, {}},
        {AdRewardType::Info, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kAdRewardTypeNames[static_cast<int>(c.kind)]);
        doubleClaims = 0;
        cashPaid.clear();
        bootIntoFailedLevel();
        ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
        LevelStats* stats = gm->levelStats();
        screens()->adReward = c.kind;
        bool paidAtEarned = true;
        watch(&paidAtEarned);
        EXPECT_FALSE(paidAtEarned);  // the earned callback itself pays nothing

        EXPECT_EQ(doubleClaims, c.kind == AdRewardType::DoubleReward ? 1 : 0);
        EXPECT_EQ(cashPaid, c.kind == AdRewardType::CashReward ? std::vector<int>{300} : std::vector<int>{});
        const bool resumed = c.kind == AdRewardType::Revive || c.kind == AdRewardType::MoreBullets;
        EXPECT_EQ(screens()->IsLevelFail, !resumed);
        EXPECT_EQ(gm->IsOutOfBullets, c.kind != AdRewardType::MoreBullets);
        EXPECT_EQ(stats->CurrentBullets > 0, c.kind == AdRewardType::MoreBullets);
        for (std::string_view granted : {text::DoubleCashRewardGranted, text::RevivePlayerRewardGranted,
                                         text::GiveCashRewardGranted, text::MoreBulletsRewardGranted})
            EXPECT_EQ(progressionCount(std::string(granted)), granted == c.event ? 1 : 0) << granted;
        // The payment ends the flow: nothing is left pending for a later video.
        EXPECT_EQ(screens()->adReward, AdRewardType::None);
    }
}

TEST_F(RewardDispatch, AVideoClosedEarlyPaysNothingAndTheNextVideoIsRequested) {
    bootIntoFailedLevel();
    change(primary(), [](eng::AdSimSettings& s) { s.rewardedChoice = eng::RewardChoice::CloseEarly; });
    screens()->adReward = AdRewardType::Revive;
    primary().clearRequests();
    watch();
    seconds(1.f);
    EXPECT_TRUE(screens()->IsLevelFail);
    EXPECT_EQ(progressionCount(std::string(text::RevivePlayerRewardGranted)), 0);
    EXPECT_EQ(countRequests(primary(), eng::AdAction::Load, eng::AdKind::Rewarded, admob()->rewardedId), 1);
    EXPECT_TRUE(facade()->isAdmobRewardedLoaded);  // the next one has loaded
}

TEST_F(RewardDispatch, ASecondEarnedCallbackForTheSameShowPaysNothingAndIsLogged) {
    bootIntoFailedLevel();
    screens()->adReward = AdRewardType::CashReward;
    watch();
    ASSERT_EQ(cashPaid, std::vector<int>{300});
    eng::log::Capture log;
    admob()->HandleUserEarnedReward();
    step(2);
    EXPECT_EQ(cashPaid, std::vector<int>{300});
    EXPECT_EQ(progressionCount(std::string(text::GiveCashRewardGranted)), 1);
    EXPECT_EQ(log.count("ads: a second reward for the same rewarded video; nothing is paid"), 1);

    // The next show pays again, by the kind its button sets.
    ASSERT_TRUE(stepUntil([&] { return facade()->isAdmobRewardedLoaded; }));
    screens()->adReward = AdRewardType::CashReward;
    watch();
    EXPECT_EQ(cashPaid, (std::vector<int>{300, 300}));
}

TEST_F(RewardDispatch, AnEarnedCallbackAfterTheLevelSceneHasGonePaysNothingAndIsLogged) {
    bootIntoFailedLevel();
    screens()->adReward = AdRewardType::DoubleReward;
    auto ad = admob()->rewardedAd;
    facade()->ShowAdmobRewardedVideo("doublecoin");
    step(1);
    world().scenes().loadAsync("Menu");  // the player leaves while the video plays
    eng::log::Capture log;
    ASSERT_TRUE(stepUntil([&] { return admob()->rewardedAd != ad; }));
    step(1);
    EXPECT_EQ(scene(), "Menu");
    EXPECT_EQ(doubleClaims, 0);
    EXPECT_EQ(progressionCount(std::string(text::DoubleCashRewardGranted)), 0);
    EXPECT_EQ(log.count("ads: the scene that asked for the rewarded video has gone; nothing is paid"), 1);
}

TEST_F(RewardDispatch, AVideoShownBeforeItLoadedPaysNothing) {
    bootIntoFailedLevel();
    setPrimaryFill(0.f);
    admob()->RequestAndLoadRewardedAd();  // a fresh one that keeps failing to load
    screens()->adReward = AdRewardType::Revive;
    facade()->ShowAdmobRewardedVideo("doublecoin");
    seconds(2.f);
    EXPECT_TRUE(screens()->IsLevelFail);
    EXPECT_EQ(progressionCount(std::string(text::RevivePlayerRewardGranted)), 0);
    EXPECT_EQ(VornaPkg::MyGlobalValues::rewardType, "doublecoin");
}
