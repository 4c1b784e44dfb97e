// Banner, rectangle and interstitial chains of the primary network: slot 1 replaced by every
// request, sizes and positions from their names, fall-through over three slots, the secondary
// network's interstitial when nothing is loaded and the retry 5 s of real time later.
#include "engine/core/log.h"
#include "game/core/screens_manager.h"
#include "game/level/level_stats.h"
#include "tests/game/ads/ads_fixture.h"

using ads_test::AdsFixture;
using eng::AdAction;
using eng::AdKind;
using eng::AdPosition;
using eng::AdSize;

namespace {
// Drives banner, rectangle and interstitial requests through the facade and the controller in the
// booted game, and reads the outcome from the controller's slots and the request lists of the two
// network simulators. The boot makes ad requests of its own, so a test that counts requests clears
// the lists first. A view and its unit id exist as soon as the request returns, but a load
// resolves only while frames run, so time is stepped before visibility and loaded flags are
// checked. A primary fill rate of 0 makes loads fail, which pushes a request on through the slots.
struct AdChains : AdsFixture {};
}  // namespace

TEST_F(AdChains, EachBannerRequestReplacesTheSlotOneBanner) {
    bootToMenu();
    facade()->ShowAdmobBanner("bottom");
    // Holding this shared_ptr keeps the first view alive after the controller lets go of it. Its
    // destroyed state can then still be read, and the comparison of pointers below cannot be
    // fooled by a new view at the same address.
    std::shared_ptr<eng::BannerView> first = admob()->bannerView1;
    ASSERT_NE(first, nullptr);
    seconds(0.5f);
    ASSERT_TRUE(first->isVisible());
    EXPECT_TRUE(facade()->isAdmobBannerLoaded);

    facade()->ShowAdmobBanner("bottom");
    // No frame has run since the request, so the old view is destroyed within the call itself and
    // not when the new one loads.
    EXPECT_TRUE(first->isDestroyed());
    ASSERT_NE(admob()->bannerView1, first);
    seconds(0.5f);
    auto visible = primary().visibleBanners();
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0], admob()->bannerView1);
    EXPECT_EQ(visible[0]->unitId(), admob()->bannerId1);
}

TEST_F(AdChains, BannerSizeComesFromTheBannerTypeAndNothingIsRequestedWithoutOne) {
    struct Case {
        const char* type;
        bool requested;
        AdSize size;
    };
    const Case cases[] = {
        {"banner", true, AdSize::banner()},
        {"SmartBanner", true, VornaPkg::GoogleAdMobController::kSmartBanner},
        {"MediumRectangle", true, AdSize::mediumRectangle()},
        {"IABBanner", true, AdSize::fullBanner()},
        {"LeaderboardBanner", true, AdSize::leaderboard()},
        {"", false, {}},        // the default: no banner at all
        {"Banner", false, {}},  // names are matched exactly
    };
    bootToMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Puts away the banner of the boot or of the previous case, so that the one visible
        // banner, or none, counted below belongs to this case.
        facade()->HideAdmobBanner();
        admob()->BannerAdType = c.type;
        // The list still holds the creates of the boot and of earlier cases; without clearing it
        // the expected 1 or 0 would be a running total.
        primary().clearRequests();
        facade()->ShowAdmobBanner("bottom");
        seconds(0.5f);
        EXPECT_EQ(countRequests(primary(), AdAction::Create, AdKind::Banner), c.requested ? 1 : 0);
        if (c.requested) {
            ASSERT_NE(admob()->bannerView1, nullptr);
            EXPECT_EQ(admob()->bannerView1->size(), c.size);
            EXPECT_EQ(primary().visibleBanners().size(), 1u);
        } else {
            // The view pointer itself is null for an empty or unknown type, so code that uses the
            // slot must expect null after a show call, even while online.
            EXPECT_EQ(admob()->bannerView1, nullptr);
            EXPECT_TRUE(primary().visibleBanners().empty());
        }
    }
}

TEST_F(AdChains, BannerPositionComesFromTheRequestTextWithTopForAnythingElse) {
    struct Case {
        const char* pos;
        AdPosition expected;
    };
    const Case cases[] = {
        {"Top", AdPosition::Top},
        {"top", AdPosition::Top},
        {"bottomleft", AdPosition::BottomLeft},
        {"bottom", AdPosition::Bottom},
        {"bottomright", AdPosition::BottomRight},
        {"topleft", AdPosition::TopLeft},
        {"topright", AdPosition::TopRight},
        {"center", AdPosition::Center},
        {"Bottom", AdPosition::Top},
        {"", AdPosition::Top},
    };
    // BannerAdType stays as the boot left it. It has to name a known type here, because with an
    // empty one no view is made and the null check in the loop ends the test.
    bootToMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        facade()->ShowAdmobBanner(c.pos);
        ASSERT_NE(admob()->bannerView1, nullptr);
        EXPECT_EQ(admob()->bannerView1->position(), c.expected);
        // The text is kept as it was given, even when it is not recognised: "Bottom" places the
        // banner at the top, yet BannerPos still reads "Bottom".
        EXPECT_EQ(admob()->BannerPos, c.pos);
    }
}

TEST_F(AdChains, AFailedBannerSlotFallsThroughToTwoAndThreeAndThenStops) {
    bootToMenu();
    // Set before the request, so slot 1 already fails; each failure then triggers the request for
    // the next slot.
    setPrimaryFill(0.f);
    primary().clearRequests();
    facade()->ShowAdmobBanner("topright");
    seconds(2.f);
    // One request per slot, in order, each at the requested position, and no retry afterwards.
    std::vector<std::string> created;
    // The list also records other actions and kinds of ad. Only banner creates are kept, and their
    // order in the list is the order in which the slots were tried.
    for (const eng::AdRequest& r : primary().requests())
        if (r.action == AdAction::Create && r.kind == AdKind::Banner) created.push_back(r.unitId);
    EXPECT_EQ(created,
              (std::vector<std::string>{admob()->bannerId1, admob()->bannerId2, admob()->bannerId3}));
    // A failed load leaves its view in the slot, so a view that is not null does not mean a loaded
    // banner; the flags checked below tell that.
    ASSERT_NE(admob()->bannerView3, nullptr);
    EXPECT_EQ(admob()->bannerView3->position(), AdPosition::TopRight);
    EXPECT_FALSE(admob()->isBannerView1Loaded || admob()->isBannerView2Loaded ||
                 admob()->isBannerView3Loaded);
    EXPECT_FALSE(facade()->isAdmobBannerLoaded);
    EXPECT_TRUE(primary().visibleBanners().empty());
}

TEST_F(AdChains, ASlotTwoBannerStaysThroughTheNextRequestUntilHidden) {
    bootToMenu();
    setPrimaryFill(0.f);
    facade()->ShowAdmobBanner("bottom");
    // Stops on the first frame on which slot 2 has a view. Slot 1 has failed by then and slot 2 is
    // still loading, which is the only moment when raising the fill rate lets slot 2 succeed after
    // a failed slot 1.
    ASSERT_TRUE(stepUntil([&] { return admob()->bannerView2 != nullptr; }));
    setPrimaryFill(1.f);  // slot 2's load resolves after this
    seconds(0.5f);
    ASSERT_TRUE(admob()->isBannerView2Loaded);
    EXPECT_TRUE(facade()->isAdmobBannerLoaded);
    EXPECT_EQ(admob()->bannerView3, nullptr);
    std::shared_ptr<eng::BannerView> second = admob()->bannerView2;
    EXPECT_TRUE(second->isVisible());

    // A new request replaces slot 1 only. With the fill rate now at 1 the new slot 1 banner loads
    // as well, so two banners are up at once until both are hidden.
    facade()->ShowAdmobBanner("bottom");
    seconds(0.5f);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(primary().visibleBanners().size(), 2u);

    facade()->HideAdmobBanner();
    EXPECT_TRUE(primary().visibleBanners().empty());
    EXPECT_TRUE(second->isDestroyed());
    // Hiding leaves the loaded flags as they were.
    EXPECT_TRUE(facade()->isAdmobBannerLoaded);
    EXPECT_TRUE(admob()->isBannerView2Loaded);
}

TEST_F(AdChains, TheRectangleIsAMediumRectangleAtTheBottomLeftOfItsOwnUnits) {
    bootToMenu();
    // The main menu is the open-app placement: it brings the bottom banner (the rectangle's switch
    // is off in the ad scene). Put away, so that only the rectangle is up below.
    ASSERT_TRUE(facade()->isAdmobBannerLoaded);
    facade()->HideAdmobBanner();
    // Hiding does not reset this flag, so it is cleared by hand. Otherwise the check further down
    // could not show that loading a rectangle leaves the banner's flag alone.
    facade()->isAdmobBannerLoaded = false;
    admob()->BannerAdType = "";  // the rectangle does not depend on the banner type
    facade()->ShowAdmobRect();
    ASSERT_NE(admob()->rectView1, nullptr);
    EXPECT_EQ(admob()->rectView1->size(), AdSize::mediumRectangle());
    EXPECT_EQ(admob()->rectView1->position(), AdPosition::BottomLeft);
    EXPECT_EQ(admob()->rectView1->unitId(), admob()->rectId1);
    seconds(0.5f);
    EXPECT_TRUE(admob()->rectView1->isVisible());
    EXPECT_TRUE(facade()->isAdmobRectLoaded);
    EXPECT_FALSE(facade()->isAdmobBannerLoaded);
    facade()->HideAdmobRect();
    EXPECT_TRUE(primary().visibleBanners().empty());
}

TEST_F(AdChains, TestUnitsReplaceTheConfiguredOnesWhenTheFacadeAsksForThem) {
    bootToMenu();
    EXPECT_FALSE(admob()->enableTestAds);  // the ad scene leaves enableLogs off
    EXPECT_EQ(admob()->bannerId1, config().primary.bannerIds[0]);
    EXPECT_EQ(admob()->rewardedId, config().primary.rewardedId);
    EXPECT_FALSE(admob()->bannerId1.empty());
    // The switch is read at each request and not just at start-up: the ids checked above are the
    // configured ones, and the requests that follow still go to the test units.
    admob()->enableTestAds = true;
    facade()->ShowAdmobBanner("bottom");
    facade()->ShowAdmobRect();
    admob()->RequestInterstitialAd();
    admob()->RequestAndLoadRewardedAd();
    // The units are fixed when the objects are made, so no frame has to run before these checks.
    // Banner and rectangle share one test unit.
    EXPECT_EQ(admob()->bannerView1->unitId(), eng::PrimaryAdNetwork::kTestBannerUnit);
    EXPECT_EQ(admob()->rectView1->unitId(), eng::PrimaryAdNetwork::kTestBannerUnit);
    EXPECT_EQ(admob()->interstitialAd1->unitId(), eng::PrimaryAdNetwork::kTestInterstitialUnit);
    EXPECT_EQ(admob()->rewardedAd->unitId(), eng::PrimaryAdNetwork::kTestRewardedUnit);
}

TEST_F(AdChains, WithNoInterstitialLoadedTheSecondaryOneShowsAndThePrimaryRetriesFiveRealSecondsLater) {
    bootToMenu();
    // Without this stored progress the player counts as being on the first levels, where
    // interstitials do not come, and neither network would be asked.
    pastTheFirstLevels();
    setPrimaryFill(0.f);
    // The boot has already loaded slot 1. Asking again with a fill rate of 0 replaces that loaded
    // ad with one that fails, then slots 2 and 3 fail in turn.
    admob()->RequestInterstitialAd();
    seconds(1.f);  // all three slots fail
    ASSERT_FALSE(admob()->isInterstitial1Loaded || admob()->isInterstitial2Loaded ||
                 admob()->isInterstitial3Loaded);
    ASSERT_TRUE(tovix()->IsTovixInterstitialReady());
    primary().clearRequests();
    secondary().clearRequests();
    world().time().setTimeScale(0.f);  // the retry waits in real time

    facade()->ShowAdmobInterstitial();
    const std::string intr = tovix()->intrPlacementId;
    // Both entries are there before a frame has run: the call shows the secondary placement and at
    // once loads it again for the next time. The order is part of the comparison.
    EXPECT_EQ(secondary().requests(), (std::vector<eng::AdRequest>{{AdAction::Show, AdKind::Video, intr},
                                                                   {AdAction::Load, AdKind::Video, intr}}));
    step(1);
    ASSERT_TRUE(secondary().currentlyShowing().has_value());
    EXPECT_EQ(secondary().currentlyShowing()->unitId, intr);

    // The two waits stand on either side of the 5 s delay: after about 4.9 s there must be no new
    // request, and after about 5.1 s exactly one.
    seconds(4.9f);
    EXPECT_EQ(countRequests(primary(), AdAction::Create, AdKind::Interstitial), 0);
    seconds(0.2f);
    // Counts slot 1's unit alone. The fill rate is still 0, so the retry may fail over to other
    // slots, and those requests must not disturb the count.
    EXPECT_EQ(countRequests(primary(), AdAction::Create, AdKind::Interstitial, admob()->intersitialId1), 1);
}

TEST_F(AdChains, ALoadedInterstitialShowsOnThePrimaryNetworkWithNoFallbackAndNoRetry) {
    bootToMenu();
    pastTheFirstLevels();
    ASSERT_TRUE(admob()->isInterstitial1Loaded);  // requested when the network started
    primary().clearRequests();
    secondary().clearRequests();
    facade()->ShowAdmobInterstitial();
    EXPECT_EQ(countRequests(primary(), AdAction::Show, AdKind::Interstitial, admob()->intersitialId1), 1);
    EXPECT_EQ(countRequests(secondary(), AdAction::Show, AdKind::Video), 0);
    step(1);
    ASSERT_TRUE(primary().currentlyShowing().has_value());
    // It closes after a second; the close reloads slot 1 and nothing else asks again.
    seconds(6.f);
    EXPECT_EQ(countRequests(primary(), AdAction::Create, AdKind::Interstitial), 1);
}

// A closing interstitial gives the game back the time scale it opened over: a pause stays a pause.
TEST_F(AdChains, AClosingInterstitialGivesBackTheTimeScaleItOpenedOver) {
    bootToMenu();
    pastTheFirstLevels();
    // Scale 0 shows that closing does not end a pause, and scale 1 that it does not leave a
    // running game stopped.
    for (float scale : {0.f, 1.f}) {
        SCOPED_TRACE(scale);
        // The pass with scale 0 ends with time stopped, so time is set running again before the
        // wait for the next interstitial.
        world().time().setTimeScale(1.f);
        seconds(91.f);  // clear of the last one's spacing
        ASSERT_TRUE(admob()->isInterstitial1Loaded);
        // Set just before the show, because the value in force when the ad opens is the one that
        // has to come back.
        world().time().setTimeScale(scale);
        facade()->ShowAdmobInterstitial();
        seconds(0.5f);
        ASSERT_TRUE(primary().currentlyShowing().has_value());
        // The ad stays up for one second: at 0.5 s it is still showing, and at 1.5 s it has closed
        // and the scale can be compared.
        seconds(1.f);
        ASSERT_FALSE(primary().currentlyShowing().has_value());
        EXPECT_EQ(world().time().timeScale(), scale);
    }
}

TEST_F(AdChains, AWonLevelAsksForTheVideoInterstitialUnitsOnlyWithTheirSwitchOn) {
    struct Case {
        bool levelComplete, videoSwitch, video;
    };
    // Both conditions are needed for the video units. A win with the switch off, and the switch on
    // without a win, each give the ordinary units.
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    bootToMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.levelComplete << c.videoSwitch);
        screens()->IsLevelComplete = c.levelComplete;
        admob()->EnableLevelWinVideoAd = c.videoSwitch;
        // Slot 2 is asked only after slot 1 fails, so without failing loads the second half of
        // this case would have nothing to look at.
        setPrimaryFill(0.f);
        // Made anew for each case, so the counts of 1 below cover this case's lines and not those
        // of earlier cases.
        eng::log::Capture log;
        admob()->RequestInterstitialAd();
        // The line is written when the request is made, before anything loads.
        EXPECT_EQ(log.count(c.video ? "Interstitial 1 Video Loaded" : "Interstitial 1 Loaded"), 1);
        EXPECT_EQ(admob()->interstitialAd1->unitId(),
                  c.video ? admob()->intersitialVideoId1 : admob()->intersitialId1);
        seconds(0.3f);  // slot 1 fails over to slot 2
        EXPECT_EQ(log.count(c.video ? "Interstitial 2 Video Loaded" : "Interstitial 2 Loaded"), 1);
        EXPECT_EQ(admob()->interstitialAd2->unitId(),
                  c.video ? admob()->intersitialVideoId2 : admob()->intersitialId2);
        // Lets the rest of this chain run out before the next case changes the flags and starts
        // again at slot 1.
        seconds(0.5f);
    }
}
