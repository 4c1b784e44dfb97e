// The facade offline and online, its delayed subscription, the secondary network's start-up mode,
// the package's analytics operations, and the links it may open.
#include "engine/core/log.h"
#include "game/core/screens_manager.h"
#include "game/services/ads/links.h"
#include "game/services/ads/package_components.h"
#include "game/services/analytics/analytics_manager.h"
#include "tests/game/ads/ads_fixture.h"

using ads_test::AdsFixture;
using eng::AdAction;
using eng::AdKind;
using VornaPkg::MyGlobalValues;
using VornaPkg::MyPkgManager;

namespace {
// Calls the facade as the game's screens do and checks what reaches the networks, the device's
// list of opened links and the analytics sink. Reachability is switched on the simulated device,
// and the settings are changed in the live config object, so each test sets its own conditions
// after booting. Most delays concerned run in real time, which is why time is stepped before a
// result is checked.
struct Facade : AdsFixture {};
}  // namespace

TEST_F(Facade, OfflineNothingReachesEitherNetworkButTheRewardNameIsKept) {
    bootToMenu();
    // Both rewarded videos are ready while the device is online, so the "not ready" answers at the
    // end can come only from the lost connection.
    ASSERT_TRUE(facade()->isAdmobRewardedLoaded);
    ASSERT_TRUE(facade()->CheckIfTovixRewardedReady());
    device().setReachability(eng::Reachability::NotReachable);
    primary().clearRequests();
    secondary().clearRequests();
    MyGlobalValues::rewardType = "before";

    MyPkgManager& m = *facade();
    m.ShowAdmobBanner("bottom");
    m.ShowAdmobRect();
    m.ShowAdmobInterstitial();
    m.ShowTovixInterstitial();
    m.ShowTovixRewardedVideo("tovix");
    m.ShowRewardedAdmobElseTovix("either");
    m.ShowRewardedTovixElseAdmob("either");
    m.Rateus();
    m.HideAdmobBanner();
    m.HideAdmobRect();
    // Comes last, so the name found afterwards is this call's own: "tovix" or "either" from the
    // calls above would have been overwritten by it.
    m.ShowAdmobRewardedVideo("offline");
    // Longer than the 5 s after which the primary network retries an interstitial, so a request
    // that was merely put off would be caught as well.
    seconds(6.f);

    EXPECT_TRUE(primary().requests().empty());
    EXPECT_TRUE(secondary().requests().empty());
    EXPECT_FALSE(primary().currentlyShowing() || secondary().currentlyShowing());
    EXPECT_TRUE(device().openedUrls().empty());
    EXPECT_EQ(MyGlobalValues::rewardType, "offline");
    EXPECT_TRUE(m.isAdmobRewardedLoaded);  // no show happened, so nothing was used up
    EXPECT_FALSE(m.IsInternetAvailable());
    // Readiness depends on the connection as well as on the load: the loaded flag above is still
    // true, yet the answer is no.
    EXPECT_FALSE(m.CheckIfAdmobRewardedReady());
    EXPECT_FALSE(m.CheckIfTovixRewardedReady());
    EXPECT_FALSE(m.CheckIfTovixInterstitialReady());
}

TEST_F(Facade, CarrierDataAndALocalNetworkBothCountAsOnline) {
    bootToMenu();
    for (eng::Reachability r : {eng::Reachability::ViaCarrierData, eng::Reachability::ViaLocalNetwork}) {
        device().setReachability(r);
        // The boot and the previous pass have left banner requests in the list, and exactly one
        // new request is expected for each kind of connection.
        primary().clearRequests();
        facade()->ShowAdmobBanner("bottom");
        EXPECT_TRUE(facade()->IsInternetAvailable());
        EXPECT_EQ(countRequests(primary(), AdAction::Create, AdKind::Banner), 1);
    }
}

TEST_F(Facade, TheRewardedSubscriptionIsMadeATenthOfARealSecondAfterEnabling) {
    bootToMenu();
    MyPkgManager& m = *facade();
    // Disabling drops both subscriptions at once, which gives the test a clean start for timing
    // the next one.
    m.setEnabled(false);
    EXPECT_FALSE(MyPkgManager::isAdmobRewardedLoad.hasSubscribers());
    EXPECT_FALSE(MyPkgManager::isAdmobRewardedEarned.hasSubscribers());
    // The boot's rewarded load had set this flag, and disabling is not relied on to clear it. It
    // must be false for the raises below to show anything.
    m.isAdmobRewardedLoaded = false;
    world().time().setTimeScale(0.f);  // the wait is in real time

    m.setEnabled(true);
    seconds(0.05f);
    MyPkgManager::isAdmobRewardedLoad.raise();  // a video that loads this early is not noticed
    EXPECT_FALSE(m.isAdmobRewardedLoaded);
    EXPECT_FALSE(MyPkgManager::isAdmobRewardedEarned.hasSubscribers());
    // Brings the total to 0.12 s, just past the 0.1 s delay, where the first check at 0.05 s was
    // still before it.
    seconds(0.07f);
    // Exactly one handler on each list: enabling again must not add a second one, or a single
    // earned video would be announced twice.
    EXPECT_EQ(MyPkgManager::isAdmobRewardedLoad.size(), 1u);
    EXPECT_EQ(MyPkgManager::isAdmobRewardedEarned.size(), 1u);
    MyPkgManager::isAdmobRewardedLoad.raise();
    EXPECT_TRUE(m.isAdmobRewardedLoaded);

    // The earned list reaches the reward notification, which carries the network's name.
    std::vector<std::string> heard;
    int probe = 0;
    MyPkgManager::GiveEarnedReward.add(&probe, [&](const std::string& id) { heard.push_back(id); });
    MyPkgManager::isAdmobRewardedEarned.raise();
    // The list is static and outlives this test, while the handler refers to the local vector. It
    // has to be removed before that vector goes away; the address of probe is the key that finds
    // it.
    MyPkgManager::GiveEarnedReward.remove(&probe);
    EXPECT_EQ(heard, std::vector<std::string>{"admob"});
}

TEST_F(Facade, TheSecondaryNetworkStartsInTestModeOnlyWithoutAGameIdentifier) {
    struct Case {
        std::string gameId;
        bool testMode;
    };
    for (const Case& c : {Case{"", true}, Case{"live-game-7", false}}) {
        SCOPED_TRACE(c.gameId);
        // Uses boot() and not bootToMenu(), which would run on through the ad scene before the
        // identifier could be changed.
        boot();
        config().secondary.gameId = c.gameId;  // before the ad scene exists
        ASSERT_TRUE(runUntilScene("MyAds", 300));
        step(1);
        ASSERT_EQ(secondary().initializations().size(), 1u);
        const auto& init = secondary().initializations()[0];
        EXPECT_EQ(init.testMode, c.testMode);
        // An empty identifier is replaced by the configured default, so the network is never
        // started with an empty one; "live-game-7" is passed on as it is.
        EXPECT_EQ(init.gameId, c.testMode ? config().secondary.defaultGameId : c.gameId);
        EXPECT_FALSE(init.gameId.empty());
        EXPECT_EQ(secondary().listener(), tovix());
    }
}

TEST_F(Facade, TheSecondaryNetworkLoadsBothPlacementsOnTheFacadesFirstFrame) {
    bootToMenu();
    EXPECT_TRUE(secondary().isReady(tovix()->intrPlacementId));
    EXPECT_TRUE(secondary().isReady(tovix()->rewardedPlacementId));
    EXPECT_TRUE(analyticsSink().initialised());
    EXPECT_EQ(analyticsSink().initialiseCount(), 1);
    // A finished secondary rewarded video reloads its placement and pays no game reward.
    secondary().clearRequests();
    // Gives the game a reward that is waiting to be paid. Without it, the missing cash report
    // below would prove nothing about the secondary network's video.
    screens()->adReward = AdRewardType::CashReward;
    facade()->ShowTovixRewardedVideo("doublecoin");
    seconds(2.f);
    EXPECT_EQ(countRequests(secondary(), AdAction::Load, AdKind::Video, tovix()->rewardedPlacementId), 2);
    EXPECT_EQ(progressionCount("Give Cash Reward Granted"), 0);
}

TEST_F(Facade, LinksOpenOnlyToTheConfiguredHttpsAddresses) {
    bootToMenu();
    const auto& links = config().links;
    const std::string store = links.storePage + device().packageIdentifier();
    struct Case {
        std::string url;
        bool opens;
    };
    // The right beginning is not enough. The store address is refused with no package after it or
    // with an extra parameter behind the package, and the privacy address is refused when anything
    // follows it.
    const Case cases[] = {
        {store, true},
        {links.privacyPolicy, true},
        {links.promotionStorePage + "com.studio.othergame", true},
        {"", false},
        {"http://tankbattle.example.com/privacy-policy", false},
        {"https://elsewhere.example.org/", false},
        {links.storePage + "com.x&referrer=y", false},
        {links.storePage, false},
        {links.privacyPolicy + "/../admin", false},
        {"javascript:alert(1)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::size_t before = device().openedUrls().size();
        eng::log::Capture log;
        EXPECT_EQ(VornaPkg::openAllowedLink(c.url), c.opens);
        EXPECT_EQ(device().openedUrls().size(), before + (c.opens ? 1 : 0));
        // A refusal must leave exactly one log line, so a blocked link does not fail silently.
        if (!c.opens) {
            EXPECT_EQ(log.lines().size(), 1u);
        }
    }
}

TEST_F(Facade, RateAndPrivacyButtonsOpenTheirPagesAndMoreGamesOpensNothing) {
    bootToMenu();
    auto* calls = world().findObjectOfType<VornaPkg::AdsCall>();
    ASSERT_NE(calls, nullptr);
    calls->RateUs();
    facade()->Rateus();
    calls->PrivacyPolicy();
    calls->MoreGames();
    const std::string store = config().links.storePage + device().packageIdentifier();
    // Four calls give three pages, in call order: both ways of rating open the store page, and
    // MoreGames adds nothing.
    EXPECT_EQ(device().openedUrls(), (std::vector<std::string>{store, store, config().links.privacyPolicy}));

    // A settings file whose link is not https opens nothing.
    config().links.privacyPolicy = "http://tankbattle.example.com/privacy-policy";
    // The address is read from the config at each press, so the change takes effect at once and
    // the count stays at 3.
    calls->PrivacyPolicy();
    EXPECT_EQ(device().openedUrls().size(), 3u);
}

TEST_F(Facade, ThePackagesAnalyticsOperationsReportTheOneBasedPackageLevel) {
    bootToMenu();
    auto* calls = world().findObjectOfType<VornaPkg::AdsCall>();
    auto* manager = VornaPkg::AnalyticsManager::Instance.get();
    ASSERT_NE(calls, nullptr);
    ASSERT_NE(manager, nullptr);
    analyticsSink().clear();
    // The selected level counts from 0. The value 1 is therefore reported as "Level2" by the three
    // progression events, while GameplayEvent passes on the bare index "1".
    ASSERT_EQ(MyGlobalValues::selectedLvl, 1);
    calls->StartEvent();
    calls->CompleteEvent();
    calls->FailEvent();
    calls->CustomEvent("tapped");
    manager->SimpleEvent("simple");
    manager->GameplayEvent("played");
    const auto& ev = analyticsSink().events();
    // Stops the test unless all six events arrived, since the checks below index up to ev[5] and
    // rely on the events standing in call order.
    ASSERT_EQ(ev.size(), 6u);
    using K = eng::AnalyticsEvent::Kind;
    using S = eng::ProgressionStatus;
    const std::pair<S, const char*> progression[] = {
        {S::Start, "Level2"}, {S::Complete, "Level2"}, {S::Fail, "Level2"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ev[i].kind, K::Progression);
        EXPECT_EQ(ev[i].status, progression[i].first);
        EXPECT_EQ(ev[i].text, progression[i].second);
    }
    EXPECT_EQ(ev[3].kind, K::Design);
    EXPECT_EQ(ev[3].text, "tapped");
    EXPECT_EQ(ev[4].kind, K::Custom);
    EXPECT_EQ(ev[4].name, "simple");
    EXPECT_TRUE(ev[4].params.empty());
    EXPECT_EQ(ev[5].name, "played");
    EXPECT_EQ(ev[5].params, (std::map<std::string, std::string>{{"level_index", "1"}}));
}
