/*
 * Turns calendar fields into one signed count of seconds and back, and builds the clock on that
 * count. now() takes a base, either the stored fake moment or the system's local time, adds
 * offset_ and converts the sum to fields again. Both mode switches set offset_ to zero, so a shift
 * has to be applied after the switch.
 */
#include "engine/services/device_clock.h"

#include <chrono>
#include <ctime>

#include "engine/core/log.h"

namespace eng {
namespace {
constexpr std::int64_t kDay = 86400;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    // Division truncates toward zero, so 1 is taken off when there is a remainder and the signs
    // differ: -1 / 86400 is 0, which becomes -1. b must not be 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
}  // namespace

std::int64_t toSerialSeconds(const DateTime& t) {
    using namespace std::chrono;
    // Counting from the first of the month lets an out-of-range month or day roll over, like mktime.
    const sys_days monthStart{year_month_day{year{t.year} / January / 1} + months{t.month - 1}};
    // 30 February 2023 becomes 1 February plus 29 days, which is 2 March.
    const std::int64_t days = monthStart.time_since_epoch().count() + (t.day - 1);
    return days * kDay + static_cast<std::int64_t>(t.hour) * 3600 + static_cast<std::int64_t>(t.minute) * 60 +
           t.second;
}

DateTime fromSerialSeconds(std::int64_t seconds) {
    using namespace std::chrono;
    const std::int64_t days = floorDiv(seconds, kDay);
    // The floored day count keeps this within 0..86399 before 1970 too: second -1 is day -1 with
    // rest 86399, or 1969-12-31 23:59:59.
    const std::int64_t rest = seconds - days * kDay;
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    DateTime t;
    t.year = static_cast<int>(ymd.year());
    t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

bool isValid(const DateTime& t) {
    using namespace std::chrono;
    // Checked before the casts below, which would turn a negative month or day into a large
    // unsigned number; ok() then rejects days the month lacks.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31) return false;
    const year_month_day ymd{year{t.year}, month{static_cast<unsigned>(t.month)},
                             day{static_cast<unsigned>(t.day)}};
    return ymd.ok() && t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
           t.second < 60;
}

DateTime DeviceClock::now() const {
    std::int64_t base = 0;
    if (fake_) {
        base = *fake_;
    } else {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        base = toSerialSeconds({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                local.tm_min,
                                local.tm_sec > 59 ? 59 : local.tm_sec});  // a leap second reads as :59
    }
    return fromSerialSeconds(base + offset_);
}

void DeviceClock::setFake(DateTime t) {
    if (!isValid(t)) log::warn("device clock: the fake time is not a valid date and time; it is rolled over");
    fake_ = toSerialSeconds(t);
    offset_ = 0;
}

void DeviceClock::useRealClock() {
    fake_.reset();
    offset_ = 0;
}

}  // namespace eng
