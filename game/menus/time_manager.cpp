/*
 * Keeps one time service alive across scenes and fills its date and time texts from the device
 * clock. The first instance to awake claims the shared slot, and only that one starts a refresh.
 */
#include "game/menus/time_manager.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/device_clock.h"
#include "engine/services/web_requests.h"

namespace {

std::string twoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

}  // namespace

void TimeManager::awake() {
    TimeManager* live = sharedInstance.get();
    if (!live) {
        sharedInstance = this;
    } else if (live != this) {
        world().destroy(&gameObject());
        return;
    }
    world().keepAcrossLoads(&gameObject());
}

void TimeManager::start() {
    // A duplicate that awake has marked for destruction must not start a refresh of its own.
    if (sharedInstance.get() != this) return;
    eng::log::info("TimeManager script is Ready.");
    startRoutine(getTime());
}

eng::Routine TimeManager::getTime() {
    if (eng::WebRequests* web = world().system<eng::WebRequests>()) {
        eng::WebRequest request = web->get(_url);
        // The request is a local of this routine, so the reference stays valid while the routine
        // is suspended.
        auto finished = [&request] { return request.done(); };
        co_await eng::until(finished);
    }
    // Read after the wait, so the texts show when the request ended, not when it began.
    eng::DateTime now;
    if (const eng::DeviceClock* clock = world().system<eng::DeviceClock>()) {
        now = clock->now();
    } else {
        now = eng::DeviceClock().now();  // the real clock
    }
    // Hours 0 and 12 both give 0 here and are shown as 12; hour 13 gives 1.
    int hour12 = now.hour % 12;
    if (hour12 == 0) hour12 = 12;
    _currentDate = twoDigits(now.month) + "/" + twoDigits(now.day) + "/" + std::to_string(now.year);
    _currentTime = twoDigits(hour12) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
    // For 13:05:09 this is 46800 + 300 + 9 = 47109, while the text reads 01:05:09.
    _secondsOfDay = now.hour * 3600 + now.minute * 60 + now.second;
    eng::log::info("The date is : " + _currentDate);
    eng::log::info("The time is : " + _currentTime);
}

int TimeManager::getCurrentDateNow() const {
    long long number = 0;
    bool any = false;
    for (char c : _currentDate) {
        if (c == '/') continue;
        // The limit is tested before the next digit is added, so the result has at most nine
        // digits and fits an int.
        if (c < '0' || c > '9' || number > 99999999) return 0;  // not a date this service wrote
        number = number * 10 + (c - '0');
        any = true;
    }
    // "03/07/2024" gives 3072024 and "12/31/2024" gives 12312024; an empty date gives 0. Month
    // comes first, so these numbers do not sort by date across years.
    return any ? static_cast<int>(number) : 0;
}
