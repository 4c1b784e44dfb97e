/*
 * Checks the device clock with a fake time and with the machine's own, and the conversion between
 * calendar dates and serial seconds. Fake times are exact and are compared as text, while the real
 * clock is compared in seconds with a small tolerance.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "engine/core/log.h"
#include "engine/services/device_clock.h"

using eng::DateTime;

namespace {

// Comparing text instead of structs makes a failed check print both dates in readable form.
std::string show(const DateTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

TEST(DeviceClock, FakeTimeMovesOnlyWhenToldAcrossDaysMonthsAndYears) {
    struct Case {
        DateTime start;
        std::int64_t shift;  // advance when positive, move back when negative
        DateTime expected;
    };
    const Case cases[] = {
        {{2023, 12, 31, 23, 59, 30}, 45, {2024, 1, 1, 0, 0, 15}},    // midnight and year's end
        {{2024, 3, 9, 22, 0, 0}, 3 * 3600, {2024, 3, 10, 1, 0, 0}},  // midnight
        {{2024, 2, 28, 23, 0, 0}, 3600, {2024, 2, 29, 0, 0, 0}},     // leap year
        {{2023, 2, 28, 23, 0, 0}, 3600, {2023, 3, 1, 0, 0, 0}},
        {{2024, 3, 10, 12, 0, 0}, 30 * 86400, {2024, 4, 9, 12, 0, 0}},
        {{2024, 1, 1, 0, 0, 10}, -20, {2023, 12, 31, 23, 59, 50}},  // back across the year
        {{2000, 3, 1, 0, 0, 0}, -1, {2000, 2, 29, 23, 59, 59}},     // a leap century
        {{2100, 3, 1, 0, 0, 0}, -86400, {2100, 2, 28, 0, 0, 0}},    // not one
    };
    eng::World world;
    auto* clock = world.addSystem(std::make_unique<eng::DeviceClock>());
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.start) + " shifted by " + std::to_string(c.shift));
        // The clock is shared by all the cases. Setting a fake time replaces whatever the case
        // before had shifted it to.
        clock->setFake(c.start);
        EXPECT_EQ(show(clock->now()), show(c.start));
        world.step(5.f);
        EXPECT_EQ(show(clock->now()), show(c.start)) << "a fake clock stands still";
        if (c.shift >= 0) {
            clock->advance(c.shift);
        } else {
            // moveBack() takes a positive number of seconds, so a shift of -20 is passed as 20.
            clock->moveBack(-c.shift);
        }
        EXPECT_EQ(show(clock->now()), show(c.expected));
    }
}

TEST(DeviceClock, SerialSecondsMatchTheCalendar) {
    // Serial seconds count from the start of 1970 without any time zone and go negative before it.
    EXPECT_EQ(eng::toSerialSeconds({1970, 1, 1, 0, 0, 0}), 0);
    // 10957 days of 86400 seconds lie between the two dates.
    EXPECT_EQ(eng::toSerialSeconds({2000, 1, 1, 0, 0, 0}), 946684800);
    EXPECT_EQ(eng::toSerialSeconds({1969, 12, 31, 23, 59, 59}), -1);
    EXPECT_EQ(show(eng::fromSerialSeconds(-1)), "1969-12-31 23:59:59");
    // One second short of 19783 full days, which lands on the last second of a leap day.
    EXPECT_EQ(show(eng::fromSerialSeconds(1709251199)), "2024-02-29 23:59:59");
}

TEST(DeviceClock, AnInvalidFakeDateRollsOverWithALogLine) {
    eng::DeviceClock clock;
    eng::log::Capture capture;
    // 30 February 2023 counts on to 2 March, and hour 25 adds another day and leaves 01:00.
    clock.setFake({2023, 2, 30, 25, 0, 0});
    EXPECT_EQ(show(clock.now()), "2023-03-03 01:00:00");
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(DeviceClock, TheRealClockIsLocalTimeAndCanBeShifted) {
    eng::DeviceClock clock;
    // Puts the local calendar fields through the same conversion as the clock's, so both sides of
    // the comparison carry the same zone offset. tm counts years from 1900 and months from 0.
    auto localNow = [] {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        return eng::toSerialSeconds(
            {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
    };
    // The two clocks are read one after the other, so a second may tick over in between.
    EXPECT_NEAR(static_cast<double>(eng::toSerialSeconds(clock.now())), static_cast<double>(localNow()), 2.0);
    clock.advance(2 * 86400);
    EXPECT_NEAR(static_cast<double>(eng::toSerialSeconds(clock.now()) - localNow()), 2.0 * 86400, 2.0);
    clock.setFake({2024, 6, 1, 12, 0, 0});
    // Going back to the real clock must leave neither the fake date nor the earlier two day shift
    // behind.
    clock.useRealClock();
    EXPECT_FALSE(clock.isFake());
    EXPECT_NEAR(static_cast<double>(eng::toSerialSeconds(clock.now())), static_cast<double>(localNow()), 2.0);
}

}  // namespace
