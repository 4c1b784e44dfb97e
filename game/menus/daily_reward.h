// A daily button's countdown: the button stays locked, showing the time left and a draining bar,
// until its period has passed since the stored start or a new calendar day has begun. The clock
// decides, never the frame count: when the display runs out the time service is asked again.
// Stored state: "_timer" (the start's 12-hour "hh:mm:ss", or "Standby" for a fresh start), "_date"
// (the start's month-day-year number) and "_timer2" (the reward's claim mark).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class TimeManager;

class DailyReward final : public eng::Component {
    ENG_COMPONENT(DailyReward)
public:
    std::string RewardName;  // "DailyChallange" or "DailyReward"
    eng::Ref<eng::Button> timerButton;
    eng::Ref<eng::Text> timeLabel;
    eng::Ref<eng::Text> timer;  // its parent is the countdown display
    eng::Ref<eng::Image> _progress;
    int hours = 0, minutes = 0, seconds = 0;
    int RewardToEarn = 0;
    bool test = false;  // developer switch: wipes the store on the first frame
    eng::Ref<eng::GameObject> origin;

    std::chrono::seconds _startTime{0};
    std::chrono::seconds _endTime{0};
    std::chrono::seconds _remainingTime{0};
    float _timerCounter = 0.f;
    float _value = 1.f;
    bool _timerComplete = false;
    bool _timerIsReady = false;

    template <class V>
    void fields(V& v) {
        v("RewardName", RewardName);
        v("timerButton", timerButton);
        v("timeLabel", timeLabel);
        v("timer", timer);
        v("_progress", _progress);
        v("hours", hours);
        v("minutes", minutes);
        v("seconds", seconds);
        v("RewardToEarn", RewardToEarn);
        v("test", test);
        v("origin", origin);
    }
    template <class V>
    static void methods(V& v) {
        v("rewardClicked", &DailyReward::rewardClicked);
    }

    void start() override;
    void update() override;

    void rewardClicked();

    // The daily challenge is spent when its level starts, not when its button is pressed (the
    // garage and the challenge's dialog can still be left): this starts its countdown. The time
    // service reads the clock and the start is stored as a check would store it; without a time
    // service "Standby" stays, and the menu's next check starts the countdown.
    static void StartChallengeCountdown();

    // A stored or served "hh:mm:ss" as a duration since midnight; empty when it is not one.
    static std::optional<std::chrono::seconds> parseTimeOfDay(std::string_view text);
    // Orders two month-day-year day numbers as dates: negative, zero or positive like a - b.
    static int compareDayNumbers(int a, int b);

private:
    // Where this button's countdown is stored: "_timer", "_date" and "_timerClock" for the
    // challenge, "_timer2", "_date2" and "_timer2Clock" for the reward.
    struct CountdownKeys {
        std::string_view timer;  // the start's 12-hour text, or "Standby"
        std::string_view date;   // its day number
        std::string_view clock;  // the start on a 24-hour clock, seconds since midnight
    };
    const CountdownKeys& saved() const;
    static const CountdownKeys& keysOf(std::string_view rewardName);
    // Stores the time service's reading as the start of the countdown kept under `keys`.
    static void storeStart(const CountdownKeys& keys, const TimeManager& service);
    static eng::Routine stampChallengeStart(eng::Ref<TimeManager> service);
    eng::Routine CheckTime();
    void updateTime();
    void _configTimerSettings();
    void enableButton();
    void disableButton();
    void DisplayTime();
    void showLabel(std::string_view text);
};
