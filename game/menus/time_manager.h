// The time service of the daily countdowns: kept across scene loads, it refreshes the device's date
// ("MM/dd/yyyy") and 12-hour time of day ("hh:mm:ss") after an awaited web request whose answer is
// never read, so the countdowns run on the device clock with or without a network.
#pragma once

#include <string>

#include "engine/core/game_object.h"

class TimeManager final : public eng::Component {
    ENG_COMPONENT(TimeManager)
public:
    static inline eng::Ref<TimeManager> sharedInstance;

    std::string _url = "Add Your Php file on Server and put here server php file link";
    std::string _timeData;  // reserved for the request's answer; nothing writes it
    std::string _currentDate;
    std::string _currentTime;

    template <class V>
    void fields(V& v) {
        v("_url", _url);
        v("_timeData", _timeData);
    }

    void awake() override;
    void start() override;

    // Refreshes _currentDate and _currentTime. Callers start it on this component and await its end.
    eng::Routine getTime();
    // The date's digits read as one number: month, day, year (January loses its leading zero).
    int getCurrentDateNow() const;
    std::string getCurrentTimeNow() const { return _currentTime; }
    // The same reading on a 24-hour clock, in seconds since midnight; -1 before the first refresh.
    int getSecondsOfDayNow() const { return _secondsOfDay; }

private:
    int _secondsOfDay = -1;
};
