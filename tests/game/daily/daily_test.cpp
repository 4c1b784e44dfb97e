// The main menu's daily challenge and daily reward buttons on a fake device clock: what a fresh
// installation shows, the countdown of a started challenge (same day, new day, the 12-hour time
// text, the year's end), the frame countdown handing over to the clock, and a clock moved back.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/graphics/animator.h"
#include "engine/services/analytics.h"
#include "engine/services/device_clock.h"
#include "engine/services/web_requests.h"
#include "game/core/keys.h"
#include "game/menus/daily_reward.h"
#include "game/menus/time_manager.h"
#include "tests/game/support/game_fixture.h"

using eng::DateTime;
using testing_support::GameFixture;

namespace {

constexpr const char* kChallenge = "DailyChallange";
constexpr const char* kReward = "DailyReward";

struct Daily : GameFixture {
    eng::DeviceClock& clock() { return *world().system<eng::DeviceClock>(); }
    eng::WebRequests& web() { return *world().system<eng::WebRequests>(); }

    // A new run of the game that reaches the main menu at `now`, with the countdown's stored
    // start (empty: a fresh installation).
    void openMenu(DateTime now, const std::string& timer = "", int date = 0) {
        boot();
        clock().setFake(now);
        store().setInt(keys::TankSelectionTut, 1);  // the garage's tutorial is not what these test
        if (!timer.empty()) {
            store().setString(keys::Timer, timer);
            store().setInt(keys::Date, date);
        }
        ASSERT_TRUE(runUntilScene("Menu", 900));
        step(2);
        ASSERT_NE(button(kChallenge), nullptr);
        ASSERT_NE(button(kReward), nullptr);
    }
    // Back to the menu scene in the same run (the countdowns start over from the store).
    void reopenMenu() {
        world().scenes().loadAsync("Menu");
        step(1);
        ASSERT_TRUE(runUntilScene("Menu"));
        step(2);
    }
    DailyReward* button(const std::string& name) {
        for (DailyReward* d : world().findObjectsOfType<DailyReward>())
            if (d->RewardName == name && !d->gameObject().destroyed()) return d;
        return nullptr;
    }
    std::string label(const std::string& name) { return button(name)->timeLabel->text; }
    std::string shownTime(const std::string& name) { return button(name)->timer->text; }
    bool pressable(const std::string& name) { return button(name)->timerButton->interactable; }
    bool displayShown(const std::string& name) {
        return button(name)->timer->transform().parent()->gameObject().activeSelf();
    }
    // The player's press of the button: the same calls its click runs.
    void press(const std::string& name) {
        std::string path;
        for (eng::Transform* t = &button(name)->transform(); t; t = t->parent())
            path = t->gameObject().name() + (path.empty() ? "" : "/" + path);
        click(path);
    }
    // The challenge's road: its button, the garage's start and the dialog's start. Back in the
    // menu afterwards, as the challenge's own screens would lead there.
    void playChallenge() {
        press(kChallenge);
        ASSERT_TRUE(runUntilScene("TankSelection"));
        step(2);
        click("GarageUI/PricePanel/Start");
        ASSERT_TRUE(runUntilScene("DailyBonus"));
        step(2);
        click("DialogScreen(Clone)/Challenge/Start");
        step(5);  // the time service reads the clock for the start
    }
    int progressionEvents(const std::string& text) {
        int n = 0;
        for (const auto& e : world().system<eng::Analytics>()->events())
            if (e.kind == eng::AnalyticsEvent::Kind::Progression && e.text == text) ++n;
        return n;
    }
};

DateTime at(int year, int month, int day, int hour, int minute, int second = 0) {
    return {year, month, day, hour, minute, second};
}

}  // namespace

TEST_F(Daily, AFreshInstallationHasBothButtonsAvailableWithoutATimeRequest) {
    openMenu(at(2024, 3, 14, 10, 15));
    for (const char* name : {kChallenge, kReward}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(pressable(name));
        EXPECT_FALSE(displayShown(name));
    }
    EXPECT_EQ(label(kChallenge), "CHALLENGE AVAILABLE");
    EXPECT_EQ(label(kReward), "Reward AVAILABLE");
    EXPECT_FALSE(button(kReward)->_progress->transform().parent()->gameObject().activeSelf());
    EXPECT_EQ(progressionEvents("Daily Challange Available "), 1);
    EXPECT_EQ(progressionEvents("Daily Reward Available"), 1);
    // The challenge shakes the frame around it, the reward shakes itself.
    auto* frame = button(kChallenge)->transform().parent()->gameObject().getComponent<eng::Animator>();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->currentState(), "ShakeAnimation");
    EXPECT_EQ(button(kReward)->getComponent<eng::Animator>()->currentState(), "ShakeAnimation");
    // The only request is the time service's own, on its first frame.
    ASSERT_EQ(web().requestedUrls().size(), 1u);
    EXPECT_EQ(web().requestedUrls()[0], TimeManager::sharedInstance->_url);
    EXPECT_EQ(TimeManager::sharedInstance->_currentDate, "03/14/2024");
    EXPECT_EQ(TimeManager::sharedInstance->_currentTime, "10:15:00");
}

TEST_F(Daily, AClaimedRewardCountsDownFromItsClaimAndLeavesTheChallengeAlone) {
    openMenu(at(2024, 3, 14, 10, 15));
    const int coins = store().getInt(keys::Credits);
    press(kReward);
    step(2);
    EXPECT_GT(store().getInt(keys::Credits), coins);
    EXPECT_EQ(store().getString(keys::Timer2), "10:15:00") << "the claim starts the reward's own countdown";
    EXPECT_EQ(store().getInt(keys::Date2), 3142024);
    EXPECT_FALSE(pressable(kReward)) << "one claim, then the countdown";
    EXPECT_EQ(label(kReward), "NOT READY");
    EXPECT_TRUE(displayShown(kReward));
    EXPECT_TRUE(button(kReward)->_progress->transform().parent()->gameObject().activeSelf()) << "and its bar";
    EXPECT_EQ(button(kReward)->_remainingTime, std::chrono::hours(2));
    EXPECT_TRUE(pressable(kChallenge));
    EXPECT_EQ(store().getString(keys::Timer), "");

    clock().advance(3600);  // back in the menu within the period: still held, from the claim
    reopenMenu();
    EXPECT_FALSE(pressable(kReward));
    EXPECT_EQ(button(kReward)->_remainingTime, std::chrono::hours(1));
    EXPECT_TRUE(pressable(kChallenge));

    clock().advance(65 * 60);
    reopenMenu();
    EXPECT_TRUE(pressable(kReward));
    EXPECT_EQ(label(kReward), "Reward AVAILABLE");
}

TEST_F(Daily, AClockPutBackWithinTheDayHoldsEachButtonLongerInsteadOfFreeingIt) {
    openMenu(at(2024, 3, 14, 15, 0));
    press(kReward);
    step(2);
    clock().moveBack(60);
    reopenMenu();
    EXPECT_FALSE(pressable(kReward));
    EXPECT_EQ(button(kReward)->_remainingTime, std::chrono::hours(2) + std::chrono::seconds(60));

    playChallenge();
    clock().moveBack(3600);
    reopenMenu();
    EXPECT_FALSE(pressable(kChallenge));
    EXPECT_EQ(button(kChallenge)->_remainingTime, std::chrono::hours(3));
    EXPECT_EQ(label(kChallenge), "NOT READY");
}

TEST_F(Daily, AChallengeStartedAt1015WithATwoHourPeriodShowsAnHourLeftAt1115AndIsFreeAt1220) {
    openMenu(at(2024, 3, 14, 10, 15));
    playChallenge();  // the countdown starts with the challenge's level
    EXPECT_EQ(store().getString(keys::Timer), "10:15:00");
    EXPECT_EQ(store().getInt(keys::Date), 3142024);

    clock().advance(3600);
    reopenMenu();
    DailyReward* c = button(kChallenge);
    ASSERT_EQ(c->_endTime, std::chrono::hours(2));
    EXPECT_FALSE(pressable(kChallenge));
    EXPECT_EQ(label(kChallenge), "NOT READY");
    EXPECT_TRUE(displayShown(kChallenge));
    EXPECT_EQ(c->_remainingTime, std::chrono::hours(1));
    EXPECT_NEAR(c->_progress->fillAmount(), 0.5f, 1e-3f);
    const std::string shown = shownTime(kChallenge);  // a frame or two of counting down
    EXPECT_TRUE(shown == "01:00:00" || shown == "00:59:59") << shown;
    EXPECT_TRUE(pressable(kReward)) << "the challenge's countdown does not hold the reward";

    clock().advance(65 * 60);
    reopenMenu();
    EXPECT_TRUE(pressable(kChallenge));
    EXPECT_EQ(label(kChallenge), "CHALLENGE AVAILABLE");
    EXPECT_FALSE(displayShown(kChallenge));
}

// The challenge is spent when its level starts: a player who looks at the garage and goes back,
// or declines the challenge's dialog, finds the button still available in the menu.
TEST_F(Daily, AChallengeLeftBeforeItsLevelStartsIsNotSpent) {
    struct Case {
        const char* what;
        const char* leave;  // the button that leads back to the menu
        bool throughTheLevel;
    } cases[] = {{"back from the garage", "GarageUI/Back", false},
                 {"the dialog declined", "DialogScreen(Clone)/Close", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openMenu(at(2024, 3, 14, 10, 15));
        press(kChallenge);
        ASSERT_TRUE(runUntilScene("TankSelection"));
        step(2);
        if (c.throughTheLevel) {
            click("GarageUI/PricePanel/Start");
            ASSERT_TRUE(runUntilScene("DailyBonus"));
            step(2);
        }
        click(c.leave);
        ASSERT_TRUE(runUntilScene("Menu"));
        step(2);
        if (!button(kChallenge)) {  // the garage leads back to the map; its back leads to the menu
            click("LevelSelection(Clone)/Back");
            step(3);
        }
        ASSERT_NE(button(kChallenge), nullptr);
        EXPECT_EQ(store().getString(keys::Timer), "");
        EXPECT_TRUE(pressable(kChallenge));
        EXPECT_EQ(label(kChallenge), "CHALLENGE AVAILABLE");
    }
}

TEST_F(Daily, TheCountdownMeasuresTwelveHourTimesAndFreesTheButtonOnANewDayOrYear) {
    struct Case {
        const char* what;
        std::string timer;
        int date;
        DateTime now;
        bool free;
        int remainingMinutes;
    } cases[] = {
        {"before noon to after noon", "11:30:00", 3142024, at(2024, 3, 14, 12, 45), false, 45},
        {"the clock text wraps at one", "11:30:00", 3142024, at(2024, 3, 14, 13, 0), false, 30},
        {"11:30 to 1:30 is two hours", "11:30:00", 3142024, at(2024, 3, 14, 13, 30), true, 0},
        {"twenty minutes into a new day", "11:50:00", 3142024, at(2024, 3, 15, 0, 10), true, 0},
        {"the year's end", "11:00:00", 12312024, at(2025, 1, 1, 0, 30), true, 0},
        {"January the next day", "10:00:00", 1052025, at(2025, 1, 6, 9, 0), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openMenu(c.now, c.timer, c.date);
        EXPECT_EQ(pressable(kChallenge), c.free);
        EXPECT_EQ(label(kChallenge), c.free ? "CHALLENGE AVAILABLE" : "NOT READY");
        if (!c.free) {
            EXPECT_EQ(button(kChallenge)->_remainingTime, std::chrono::minutes(c.remainingMinutes));
        }
        EXPECT_EQ(store().getString(keys::Timer), c.timer);  // the stored start is never rewritten
    }
}

TEST_F(Daily, WhenTheFrameCountdownRunsOutTheClockIsAskedBeforeTheButtonOpens) {
    openMenu(at(2024, 3, 14, 12, 14, 58), "10:15:00", 3142024);
    ASSERT_EQ(button(kChallenge)->_remainingTime, std::chrono::seconds(2));
    // The frames run out but the clock has not moved (the placeholder address fails at once, so
    // the check answers in the same frame): two seconds are left again, and they count down.
    step(150);
    EXPECT_FALSE(pressable(kChallenge));
    EXPECT_EQ(label(kChallenge), "NOT READY");
    EXPECT_EQ(button(kChallenge)->_remainingTime, std::chrono::seconds(2));
    const std::string shown = shownTime(kChallenge);
    step(30);
    EXPECT_NE(shownTime(kChallenge), shown);

    // A time service that answers after a moment, so the check can be seen.
    TimeManager::sharedInstance->_url = "http://time.example/now";
    clock().advance(3);
    std::vector<std::string> labels{label(kChallenge)};
    for (int i = 0; i < 3 * 60; ++i) {
        step(1);
        if (label(kChallenge) != labels.back()) labels.push_back(label(kChallenge));
        if (label(kChallenge) != "CHALLENGE AVAILABLE") {
            EXPECT_FALSE(pressable(kChallenge));
        }
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"NOT READY", "Checking Time", "CHALLENGE AVAILABLE"}));
    EXPECT_TRUE(pressable(kChallenge));
    EXPECT_EQ(web().requestedUrls().back(), "http://time.example/now");
}

TEST_F(Daily, AClockMovedBackToAnEarlierDayFreesNothing) {
    openMenu(at(2024, 3, 14, 11, 15), "10:15:00", 3142024);
    ASSERT_FALSE(pressable(kChallenge));
    clock().moveBack(2 * 86400);  // two days back, and well past the period by the time of day
    clock().advance(3 * 3600);
    reopenMenu();
    EXPECT_EQ(TimeManager::sharedInstance->_currentDate, "03/12/2024");
    EXPECT_FALSE(pressable(kChallenge));
    EXPECT_EQ(label(kChallenge), "Checking Time");
    const std::string shown = shownTime(kChallenge);
    step(120);
    EXPECT_EQ(shownTime(kChallenge), shown);  // no countdown runs
    EXPECT_FALSE(pressable(kChallenge));
    EXPECT_EQ(store().getInt(keys::Date), 3142024);

    clock().advance(2 * 86400);  // the clock is put right: the same day as the start, period over
    reopenMenu();
    EXPECT_TRUE(pressable(kChallenge));
}
