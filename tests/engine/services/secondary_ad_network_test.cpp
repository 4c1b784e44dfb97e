/*
 * Runs a simulated ad network inside a small world and compares the callbacks it makes, written
 * down as strings, with the expected ones. Calls on the network only ask for something; the
 * answers arrive during later world steps, so each test asks, steps and then reads what was heard.
 * A FrameFlag in the same world shows whether a callback came from within a frame.
 */
#include <gtest/gtest.h>

#include "engine/services/secondary_ad_network.h"
#include "tests/engine/services/frame_probe.h"

using eng::AdSimSettings;
using eng::RewardChoice;
using eng::SecondaryAdNetwork;
using Result = SecondaryAdNetwork::Result;
using Strings = std::vector<std::string>;

namespace {

class Recorder final : public SecondaryAdNetwork::Listener {
public:
    explicit Recorder(const probe::FrameFlag& f) : frame(f) {}
    // A reference to the flag the world owns, so the world must outlive the use of this listener.
    const probe::FrameFlag& frame;
    Strings heard;
    void onReady(std::string_view p) override { add("ready " + std::string(p)); }
    void onError(std::string_view m) override { add("error " + std::string(m)); }
    void onStart(std::string_view p) override { add("start " + std::string(p)); }
    void onFinish(std::string_view p, Result r) override {
        // Indexed by the number of the Result, so the order has to match the enum's.
        static const char* const names[] = {"Failed", "Skipped", "Finished"};
        add("finish " + std::string(p) + " " + names[static_cast<int>(r)]);
    }

private:
    // A callback outside the frame gets a prefix, which makes the comparisons with expected
    // strings fail without a separate check.
    void add(std::string s) { heard.push_back(frame.inFrame ? s : "OUTSIDE FRAME: " + s); }
};

struct SecondaryAds : ::testing::Test {
    eng::World world;
    // Added with the fixture and so before make() adds the network, the order that the flag needs.
    probe::FrameFlag* frame = world.addSystem(std::make_unique<probe::FrameFlag>());
    SecondaryAdNetwork* net = nullptr;
    Recorder listener{*frame};

    // Kept out of the fixture's construction so that a test can choose the settings. Until it is
    // called net is null.
    void make(AdSimSettings s = {}) {
        net = world.addSystem(std::make_unique<SecondaryAdNetwork>(s));
        net->setListener(&listener);
    }
    // A step is 0.1 s unless told otherwise, so six steps cover the 0.1 s of initialisation and
    // the 0.5 s of loading.
    void steps(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) world.step(dt);
    }
};

TEST_F(SecondaryAds, APlacementIsReadyOnlyAfterInitialisationAndItsLoad) {
    make();
    net->load("rewardedVideo");  // before initialize(): an error, from the frame
    EXPECT_TRUE(listener.heard.empty());
    steps(1);
    ASSERT_EQ(listener.heard.size(), 1u);
    // Finding the word at position 0 means that the text starts with it; the rest of the message
    // is left open.
    EXPECT_EQ(listener.heard[0].rfind("error ", 0), 0u) << listener.heard[0];

    listener.heard.clear();
    net->initialize(std::string(SecondaryAdNetwork::kTestGameId), true);
    net->load();  // straight after initialize(): waits for it, then the latency (0.1 + 0.5 s)
    EXPECT_FALSE(net->isInitialized());
    steps(1);
    EXPECT_TRUE(net->isInitialized());
    steps(4);
    // Five steps are 0.5 s, one short of the 0.6 s needed.
    EXPECT_FALSE(net->isReady());
    EXPECT_TRUE(listener.heard.empty());
    steps(1);
    EXPECT_EQ(listener.heard, Strings{"ready video"});
    EXPECT_TRUE(net->isReady());
    EXPECT_TRUE(net->isReady(SecondaryAdNetwork::kDefaultPlacement));
    // The load refused before initialisation was not kept and retried afterwards.
    EXPECT_FALSE(net->isReady("rewardedVideo"));

    ASSERT_EQ(net->initializations().size(), 1u);
    EXPECT_EQ(net->initializations()[0].gameId, SecondaryAdNetwork::kTestGameId);
    EXPECT_TRUE(net->initializations()[0].testMode);
}

TEST_F(SecondaryAds, TheFinishResultFollowsThePlayersChoiceAndTheOverlayButtons) {
    enum class Button { None, Close, SkipToReward };
    struct Case {
        RewardChoice choice;
        bool autoClose;
        Button button;
        const char* result;
    };
    // With autoClose the player's choice decides the result. In the last two rows the button does,
    // and the choice is set to the opposite so that it cannot be the cause.
    const Case cases[] = {
        {RewardChoice::WatchToEnd, true, Button::None, "Finished"},
        {RewardChoice::CloseEarly, true, Button::None, "Skipped"},
        {RewardChoice::WatchToEnd, false, Button::Close, "Skipped"},
        {RewardChoice::CloseEarly, false, Button::SkipToReward, "Finished"},
    };
    make();
    net->initialize("g", false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.result) + " " + std::to_string(static_cast<int>(c.button)));
        AdSimSettings s;
        s.rewardedChoice = c.choice;
        s.autoClose = c.autoClose;
        net->setSettings(s);
        listener.heard.clear();
        net->load("rv");
        steps(6);
        // The game's time stands still while the ad is up, so the ad has to start and end without
        // it.
        world.time().setTimeScale(0.f);
        net->show("rv");
        EXPECT_FALSE(net->isReady("rv")) << "showing uses the placement up";
        steps(5);
        if (c.button == Button::Close) net->closeCurrent();
        if (c.button == Button::SkipToReward) net->skipToReward();
        steps(10);
        // The whole list is compared, so an extra, missing or misplaced callback fails as well.
        EXPECT_EQ(listener.heard, (Strings{"ready rv", "start rv", std::string("finish rv ") + c.result}));
        EXPECT_FALSE(net->currentlyShowing());
        world.time().setTimeScale(1.f);
    }
}

TEST_F(SecondaryAds, FailuresReachTheListenerFromTheFrame) {
    AdSimSettings s;
    // No load finds an ad at this rate.
    s.fillRate = 0.f;
    make(s);
    net->initialize("g", false);
    net->show("video");  // not ready
    EXPECT_TRUE(listener.heard.empty());
    steps(1);
    // Showing a placement that is not ready is reported as a failed finish, without a start or an
    // error before it.
    EXPECT_EQ(listener.heard, Strings{"finish video Failed"});
    net->load("video");
    steps(6);
    ASSERT_EQ(listener.heard.size(), 2u);
    EXPECT_EQ(listener.heard[1], "error placement 'video': no fill");
    EXPECT_FALSE(net->isReady());

    // A cleared listener hears nothing; nothing is kept for a later one.
    net->clearListener();
    // This failure would be reported in the next step, while nobody listens. Setting the listener
    // again must not bring it back, so the count stays at two.
    net->show("video");
    steps(2);
    net->setListener(&listener);
    steps(2);
    EXPECT_EQ(listener.heard.size(), 2u);
}

}  // namespace
