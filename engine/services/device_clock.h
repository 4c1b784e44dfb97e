// The device's local date and time. By default the real clock (local time zone); tests and
// debugging switch to a fake clock that stands still until advanced or moved back. Shifts are
// wall-clock arithmetic (a day is 86,400 s), in either mode.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>

#include "engine/core/world.h"

namespace eng {

struct DateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;
    auto operator<=>(const DateTime&) const = default;
};

// Seconds since 1970-01-01 00:00:00 of the same wall clock (no time zone), and back: for
// differences ("a day has passed") and for saving a moment as one number.
std::int64_t toSerialSeconds(const DateTime& t);
DateTime fromSerialSeconds(std::int64_t seconds);
bool isValid(const DateTime& t);

class DeviceClock final : public System {
public:
    DateTime now() const;

    // An invalid date (30 February) is rolled over as wall-clock arithmetic would, with a log line.
    void setFake(DateTime t);
    void useRealClock();
    bool isFake() const { return fake_.has_value(); }

    void advance(std::int64_t seconds) { offset_ += seconds; }
    void moveBack(std::int64_t seconds) { offset_ -= seconds; }
    std::int64_t offset() const { return offset_; }

private:
    std::optional<std::int64_t> fake_;  // serial seconds of the fake clock, before the offset
    std::int64_t offset_ = 0;
};

}  // namespace eng
