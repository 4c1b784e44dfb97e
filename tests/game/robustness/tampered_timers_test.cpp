// Tampered clock values of the daily buttons, on a fake device clock: however far a saved start is
// from any time of day, the countdown is measured as it stands (no overflow) and the menu comes up.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/services/device_clock.h"
#include "game/core/keys.h"
#include "game/menus/daily_reward.h"
#include "tests/game/support/game_fixture.h"

namespace {

struct TamperedTimers : testing_support::GameFixture {
    DailyReward* button(const std::string& name) {
        for (DailyReward* d : world().findObjectsOfType<DailyReward>())
            if (d->RewardName == name && !d->gameObject().destroyed()) return d;
        return nullptr;
    }
};

TEST_F(TamperedTimers, AStartFarFromAnyTimeOfDayIsMeasuredAsItStands) {
    struct Case {
        int clock;       // the saved start, in seconds since midnight
        bool available;  // the button is free: the period has passed since that start
    };
    // 11:00 on the day the countdowns started; each period is a few hours.
    constexpr int kNow = 11 * 3600;
    const Case cases[] = {
        {INT_MIN, true}, {INT_MIN + 1, true}, {-86400, true}, {kNow, false}, {INT_MAX, false}};
    const struct {
        const char* name;
        std::string_view timer, date, clock;
    } buttons[] = {{"DailyChallange", keys::Timer, keys::Date, keys::TimerClock},
                   {"DailyReward", keys::Timer2, keys::Date2, keys::Timer2Clock}};
    for (const Case& c : cases) {
        for (const auto& b : buttons) {
            SCOPED_TRACE(std::string(b.name) + " started at " + std::to_string(c.clock));
            boot();
            world().system<eng::DeviceClock>()->setFake({2024, 5, 10, 11, 0, 0});
            store().setString(b.timer, "11:00:00");
            store().setInt(b.date, 5102024);  // the same day
            store().setInt(b.clock, c.clock);
            ASSERT_TRUE(runUntilScene("Menu", 900));
            step(2);
            DailyReward* d = button(b.name);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->timerButton->interactable, c.available);
            if (!c.available) {
                const long long elapsed = static_cast<long long>(kNow) - c.clock;
                EXPECT_EQ(d->_remainingTime.count(), d->_endTime.count() - elapsed);
            }
        }
    }
}

}  // namespace
