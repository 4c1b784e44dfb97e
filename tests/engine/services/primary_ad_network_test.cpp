/*
 * Steps a simulated ad network frame by frame and checks which callbacks it makes, in what order
 * and when. Loading, showing and closing only queue their callbacks, which arrive during a later
 * world step, so tests call, step and then compare what was heard. Many tests write to a shared
 * journal that marks anything heard outside the frame loop. With the default settings a load is
 * answered on the fifth step of 0.1 s.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/services/device.h"
#include "engine/services/primary_ad_network.h"
#include "tests/engine/services/frame_probe.h"

using eng::AdKind;
using eng::AdSimSettings;
using eng::PrimaryAdNetwork;
using eng::RewardChoice;
using Strings = std::vector<std::string>;

namespace {

struct PrimaryAds : ::testing::Test {
    eng::World world;
    // Added while the fixture is being built, so it is in the world before make() adds the network
    // and its flag is already set when the network takes its turn.
    probe::FrameFlag* frame = world.addSystem(std::make_unique<probe::FrameFlag>());
    // The world owns the network. This stays null until make() is called or a test sets it.
    PrimaryAdNetwork* net = nullptr;
    Strings journal;

    // Without a seed the network's draws depend on the world's Random, when there is one.
    void make(AdSimSettings s = {}, std::optional<std::uint64_t> seed = std::nullopt) {
        net = world.addSystem(std::make_unique<PrimaryAdNetwork>(s, seed));
    }
    // Every callback goes through here: anything heard outside the frame loop is marked.
    std::function<void()> note(std::string what) {
        // The flag is read when the callback runs, not when it is wired up. The text is copied
        // into the lambda because the argument is gone by then.
        return [this, what] { journal.push_back(frame->inFrame ? what : "OUTSIDE FRAME: " + what); };
    }
    // Wires up the callbacks that the given type of ad has. The constexpr branches are dropped for
    // other types, so the same function compiles for banners, interstitials and rewarded ads.
    template <class Ad>
    void listen(Ad& ad) {
        ad.onLoaded = note("loaded");
        // note() only makes the callback, and the second pair of brackets runs it at once.
        ad.onFailedToLoad = [this](const eng::AdError&) { note("failed")(); };
        ad.onOpening = note("opening");
        if constexpr (!std::is_same_v<Ad, eng::BannerView>) ad.onClosed = note("closed");
        if constexpr (std::is_same_v<Ad, eng::RewardedAd>) {
            ad.onUserEarnedReward = [this](const eng::Reward& r) { note("earned " + r.type)(); };
            ad.onFailedToShow = [this](const eng::AdError& e) {
                // Keeps an ad that is not ready apart from other refusals, such as another ad
                // being on screen.
                note(e.code == eng::AdErrorCode::NotReady ? "failedToShow" : "failedToShow other")();
            };
        }
    }
    void steps(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) world.step(dt);
    }
    // The ad is already wired to the journal, so this leaves a "loaded" entry that callers clear
    // or expect.
    std::shared_ptr<eng::RewardedAd> loadedRewarded() {
        auto ad = net->createRewarded(std::string(PrimaryAdNetwork::kTestRewardedUnit));
        listen(*ad);
        ad->load();
        steps(5);
        // ASSERT_TRUE returns without a value, so it cannot be used in a function that returns
        // one.
        EXPECT_TRUE(ad->isLoaded());
        return ad;
    }
};

TEST_F(PrimaryAds, EachLoadGivesExactlyOneOutcomeAfterTheLatency) {
    // A fill rate of 1 answers each load with an ad and 0 answers each with no fill, so neither
    // round depends on chance.
    for (float fill : {1.f, 0.f}) {
        SCOPED_TRACE(fill);
        eng::World w;
        auto* flag = w.addSystem(std::make_unique<probe::FrameFlag>());
        AdSimSettings s;
        s.fillRate = fill;
        auto* n = w.addSystem(std::make_unique<PrimaryAdNetwork>(s));
        w.time().setTimeScale(0.f);  // the game is paused: loads still run on real time
        Strings heard;
        auto mark = [&](const char* what) {
            heard.push_back(std::string(flag->inFrame ? "" : "OUTSIDE ") + what);
        };
        std::vector<std::shared_ptr<eng::AdUnit>> ads = {
            n->createBanner("b", eng::AdSize::banner(), eng::AdPosition::Bottom), n->createInterstitial("i"),
            n->createRewarded("r")};
        for (auto& ad : ads) {
            // The callback holds a plain pointer. A shared_ptr stored inside the ad's own callback
            // would keep the ad alive for ever.
            ad->onLoaded = [&, ad = ad.get()] { mark(("loaded " + ad->unitId()).c_str()); };
            ad->onFailedToLoad = [&, ad = ad.get()](const eng::AdError& e) {
                mark(("failed " + ad->unitId() + (e.code == eng::AdErrorCode::NoFill ? " no fill" : ""))
                         .c_str());
            };
            ad->load();
        }
        // load() itself calls nothing back, even when the answer is already certain.
        EXPECT_TRUE(heard.empty());
        for (int i = 0; i < 4; ++i) w.step(0.1f);
        EXPECT_TRUE(heard.empty()) << "before the latency";
        w.step(0.1f);
        const std::string outcome = fill > 0 ? "loaded " : "failed ";
        const std::string suffix = fill > 0 ? "" : " no fill";
        // All three answers fall in the same frame and come in the order of the load() calls.
        EXPECT_EQ(heard, (Strings{outcome + "b" + suffix, outcome + "i" + suffix, outcome + "r" + suffix}));
        // Two more seconds would show a second answer to the same load.
        for (int i = 0; i < 20; ++i) w.step(0.1f);
        EXPECT_EQ(heard.size(), 3u);
        for (auto& ad : ads) EXPECT_EQ(ad->isLoaded(), fill > 0);
    }
}

TEST_F(PrimaryAds, RewardedAdGivesTheRewardOnlyWhenWatchedToTheEnd) {
    struct Case {
        RewardChoice choice;
        Strings expected;
    };
    const Case cases[] = {
        {RewardChoice::WatchToEnd, {"loaded", "opening", "earned coins", "closed"}},
        {RewardChoice::CloseEarly, {"loaded", "opening", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.choice));
        eng::World w;
        // note() reads this pointer, so it has to follow the world of the current case.
        frame = w.addSystem(std::make_unique<probe::FrameFlag>());
        AdSimSettings s;
        s.rewardedChoice = c.choice;
        s.rewardType = "coins";
        net = w.addSystem(std::make_unique<PrimaryAdNetwork>(s));
        journal.clear();
        auto ad = net->createRewarded("r");
        listen(*ad);
        ad->load();
        for (int i = 0; i < 5; ++i) w.step(0.1f);
        // Stopping game time shows that the ad's own clock runs on real time while it is on screen
        // too.
        w.time().setTimeScale(0.f);
        ad->show();
        EXPECT_EQ(journal, Strings{"loaded"}) << "nothing happens inside show()";
        EXPECT_FALSE(ad->isLoaded()) << "showing uses the ad up";
        // The ad counts as showing as soon as show() returns, although "opening" is heard only in
        // the next step.
        ASSERT_TRUE(net->currentlyShowing());
        EXPECT_TRUE(net->currentlyShowing()->rewarded);
        EXPECT_EQ(net->currentlyShowing()->kind, AdKind::Rewarded);
        w.step(0.1f);
        EXPECT_EQ(journal.back(), "opening");
        for (int i = 0; i < 9; ++i) w.step(0.1f);
        // By now the ad closed early is gone and has three entries. The one watched to the end
        // still has two and finishes on the next step, 1.0 s after opening.
        EXPECT_EQ(journal.size(), c.choice == RewardChoice::WatchToEnd ? 2u : 3u) << "0.9 s after opening";
        w.step(0.1f);
        EXPECT_EQ(journal, c.expected);
        EXPECT_FALSE(net->currentlyShowing());
    }
}

TEST_F(PrimaryAds, ShowingARewardedAdThatIsNotLoadedFailsToShowFromTheFrame) {
    make();
    auto ad = net->createRewarded("r");
    listen(*ad);
    // Both calls are refused, but the refusals wait for the next step just as successes do.
    ad->show();  // never loaded
    ad->load();
    ad->show();  // still loading
    EXPECT_TRUE(journal.empty());
    world.step(0.1f);
    EXPECT_EQ(journal, (Strings{"failedToShow", "failedToShow"}));
    EXPECT_FALSE(net->currentlyShowing());

    // While another ad is up.
    auto first = loadedRewarded();
    auto second = loadedRewarded();
    // Also drops the "loaded" entry of the first ad above, whose load finished while these two
    // were being prepared.
    journal.clear();
    first->show();
    second->show();
    world.step(0.1f);
    EXPECT_EQ(journal, (Strings{"opening", "failedToShow other"}));
    EXPECT_TRUE(second->isLoaded()) << "a failed show keeps the ad";
}

TEST_F(PrimaryAds, InterstitialClosesByItselfAfterTheShowDuration) {
    AdSimSettings s;
    // Two seconds are 20 steps counted from the opening one. After 10 the ad has 1 s left, after
    // 19 it is still up, and the 20th closes it.
    s.showDuration = 2.f;
    make(s);
    world.time().setTimeScale(0.f);
    auto ad = net->createInterstitial(std::string(PrimaryAdNetwork::kTestInterstitialUnit));
    listen(*ad);
    ad->load();
    steps(5);
    ad->show();
    steps(1);
    EXPECT_EQ(journal, (Strings{"loaded", "opening"}));
    steps(10);
    ASSERT_TRUE(net->currentlyShowing());
    // The remaining time is reached by repeated float steps, so it is compared with a tolerance.
    EXPECT_NEAR(net->currentlyShowing()->remaining, 1.f, 1e-4f);
    EXPECT_FALSE(net->currentlyShowing()->rewarded);
    steps(9);
    EXPECT_EQ(journal.size(), 2u);
    steps(1);
    EXPECT_EQ(journal, (Strings{"loaded", "opening", "closed"}));
    EXPECT_FALSE(net->currentlyShowing());
}

TEST_F(PrimaryAds, TheOverlayButtonsCloseOrSkipToTheReward) {
    AdSimSettings s;
    s.autoClose = false;  // the desktop: the ad stays until the player closes it
    s.rewardType = "coins";
    struct Case {
        RewardChoice choice;
        bool skip;
        float watched;
        Strings expected;
    };
    // Closing gives the reward only under WatchToEnd and once the ad has run its length, so 0.5 s
    // is too short and 3 s is enough. Skipping gives it even under CloseEarly.
    const Case cases[] = {
        {RewardChoice::WatchToEnd, false, 0.5f, {"opening", "closed"}},
        {RewardChoice::WatchToEnd, false, 3.f, {"opening", "earned coins", "closed"}},
        {RewardChoice::CloseEarly, true, 3.f, {"opening", "earned coins", "closed"}},
        {RewardChoice::CloseEarly, false, 3.f, {"opening", "closed"}},
    };
    make(s);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.choice)) + (c.skip ? " skip" : " close") +
                     std::to_string(c.watched));
        s.rewardedChoice = c.choice;
        // The settings change on the live network, so all the cases share one network and one
        // world.
        net->setSettings(s);
        auto ad = loadedRewarded();
        journal.clear();
        ad->show();
        // Adding a half before the cast rounds to the nearest step: 0.5 s gives 5 steps and 3 s
        // gives 30.
        steps(static_cast<int>(c.watched * 10.f + 0.5f));
        ASSERT_TRUE(net->currentlyShowing()) << "still up: nothing closes it but the player";
        c.skip ? net->skipToReward() : net->closeCurrent();
        // The ad leaves the screen at once, while the reward and closed callbacks wait for the
        // step below.
        EXPECT_FALSE(net->currentlyShowing());
        world.step(0.1f);
        EXPECT_EQ(journal, c.expected);
    }
}

TEST_F(PrimaryAds, ACallbackMayLoadAgainAndEveryLoadStillGetsOneAnswer) {
    AdSimSettings s;
    s.fillRate = 0.f;
    make(s);
    auto ad = net->createInterstitial("i");
    std::vector<std::uint64_t> failedAtFrame;
    ad->onFailedToLoad = [&](const eng::AdError&) {
        failedAtFrame.push_back(world.time().frameCount());
        // A load started here is a new request with its own full wait. It must neither be answered
        // in the same frame nor get lost while the network is handing out callbacks.
        ad->load();  // retry from inside the callback
    };
    ad->load();
    steps(20);
    // Each answer comes five frames after the load before it, which gives four failures in 20
    // steps.
    EXPECT_EQ(failedAtFrame, (std::vector<std::uint64_t>{5, 10, 15, 20}));
}

TEST_F(PrimaryAds, ADestroyedOrDroppedAdIsNeverCalledBack) {
    make();
    auto destroyed = net->createRewarded("destroyed");
    auto dropped = net->createInterstitial("dropped");
    listen(*destroyed);
    listen(*dropped);
    destroyed->load();
    // The refusal is already queued when the ad is destroyed, so it has to be dropped along with
    // the pending load.
    destroyed->show();  // a failed-to-show on its way
    dropped->load();
    destroyed->destroy();
    // Letting go of the last reference must have the same effect as destroy(): the network may not
    // call an ad its user no longer holds.
    dropped.reset();
    steps(10);
    EXPECT_TRUE(journal.empty());

    // Destroyed while on screen: off the screen, no closed callback.
    auto up = loadedRewarded();
    up->show();
    steps(2);
    up->destroy();
    EXPECT_FALSE(net->currentlyShowing());
    // Long enough for the ad to have run out, so a "closed" still on its way would be heard.
    steps(20);
    EXPECT_EQ(journal, (Strings{"loaded", "opening"}));

    eng::log::Capture capture;
    // A call on a destroyed ad writes one log line.
    destroyed->show();
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST_F(PrimaryAds, AnAdOutlivingItsNetworkIgnoresCalls) {
    std::shared_ptr<eng::InterstitialAd> ad;
    {
        // The world and its network go away at the end of this block with a load still pending,
        // while the outer pointer keeps the ad alive.
        eng::World w;
        auto* n = w.addSystem(std::make_unique<PrimaryAdNetwork>());
        ad = n->createInterstitial("i");
        ad->load();
    }
    eng::log::Capture capture;
    ad->load();
    ad->show();
    // One line for load() and one for show().
    EXPECT_EQ(capture.lines().size(), 2u);
}

TEST_F(PrimaryAds, FillDrawsRepeatForTheSameSeed) {
    // Returns one letter for each answer, L for loaded and F for failed, so two runs can be
    // compared as strings.
    auto outcomes = [](std::optional<std::uint64_t> ownSeed, std::uint64_t worldSeed) {
        eng::World w;
        w.addSystem(std::make_unique<eng::Random>(worldSeed));
        AdSimSettings s;
        s.fillRate = 0.5f;
        auto* n = w.addSystem(std::make_unique<PrimaryAdNetwork>(s, ownSeed));
        std::string out;
        auto ad = n->createInterstitial("i");
        ad->onLoaded = [&] { out += 'L'; };
        ad->onFailedToLoad = [&](const eng::AdError&) { out += 'F'; };
        // All the loads are made on one ad before the first step. Each still gets its own draw and
        // its own answer, so the string must be 40 letters long.
        for (int i = 0; i < 40; ++i) ad->load();
        for (int i = 0; i < 5; ++i) w.step(0.1f);
        return out;
    };
    const std::string own = outcomes(42, 1);
    ASSERT_EQ(own.size(), 40u);
    // At a fill rate of one half both letters should turn up. With a fixed seed the result is the
    // same on each run.
    EXPECT_NE(own.find('L'), std::string::npos);
    EXPECT_NE(own.find('F'), std::string::npos);
    EXPECT_EQ(outcomes(42, 99), own) << "an own seed does not depend on the world's";
    EXPECT_NE(outcomes(43, 1), own);
    // Without a seed of its own the network follows the world's: equal world seeds repeat the
    // string and different ones change it.
    const std::string fromWorld = outcomes(std::nullopt, 7);
    EXPECT_EQ(outcomes(std::nullopt, 7), fromWorld);
    EXPECT_NE(outcomes(std::nullopt, 8), fromWorld);
}

TEST_F(PrimaryAds, NoNetworkMeansNoAd) {
    // The network learns from the world's Device whether there is a connection.
    auto* device = world.addSystem(std::make_unique<eng::Device>());
    device->setReachability(eng::Reachability::NotReachable);
    make();
    auto ad = net->createRewarded("r");
    // Starts with a code other than the expected one, so a callback that never comes fails the
    // test.
    eng::AdErrorCode code = eng::AdErrorCode::NoFill;
    ad->onFailedToLoad = [&](const eng::AdError& e) { code = e.code; };
    ad->load();
    steps(5);
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_EQ(code, eng::AdErrorCode::NoConnection);
}

TEST_F(PrimaryAds, InitializeCompletesFromTheFrameAfterItsDelay) {
    make();
    net->initialize(note("initialised"));
    EXPECT_FALSE(net->isInitialized());
    EXPECT_TRUE(journal.empty());
    // The default start delay is over within one step of 0.1 s, yet initialize() itself calls
    // nothing back.
    steps(1);
    EXPECT_EQ(journal, Strings{"initialised"});
    EXPECT_TRUE(net->isInitialized());
}

TEST_F(PrimaryAds, BannerStateAndTheRequestLog) {
    make();
    auto banner = net->createBanner(std::string(PrimaryAdNetwork::kTestBannerUnit),
                                    eng::AdSize::leaderboard(), eng::AdPosition::TopLeft);
    listen(*banner);
    EXPECT_EQ(banner->size(), eng::AdSize::leaderboard());
    EXPECT_EQ(banner->position(), eng::AdPosition::TopLeft);
    banner->load();
    EXPECT_FALSE(banner->isVisible()) << "nothing to show before it loads";
    steps(5);
    // A banner appears by itself once loaded, without a call to show().
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(net->visibleBanners().size(), 1u);
    banner->hide();
    EXPECT_FALSE(banner->isVisible());
    banner->tap();  // a hidden banner cannot be tapped
    banner->show();
    banner->tap();
    steps(1);
    // Only the second tap is heard, since the first came while the banner was hidden.
    EXPECT_EQ(journal, (Strings{"loaded", "opening"}));
    banner->destroy();
    EXPECT_FALSE(banner->isVisible());
    EXPECT_TRUE(net->visibleBanners().empty());

    const std::string unit(PrimaryAdNetwork::kTestBannerUnit);
    using eng::AdAction;
    // The log holds the calls made on the ad in their order. Taps are not requests and leave no
    // entry.
    EXPECT_EQ(net->requests(), (std::vector<eng::AdRequest>{{AdAction::Create, AdKind::Banner, unit},
                                                            {AdAction::Load, AdKind::Banner, unit},
                                                            {AdAction::Hide, AdKind::Banner, unit},
                                                            {AdAction::Show, AdKind::Banner, unit},
                                                            {AdAction::Destroy, AdKind::Banner, unit}}));
}

}  // namespace
