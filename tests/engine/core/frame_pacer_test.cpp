#include "engine/core/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

constexpr double kFrame = FramePacer::kFrame;

// A window loop on a simulated clock, as the platform runs it: tick, run the frames, draw (a
// picture costs `drawCost`, and with vsync the swap returns at the display's next refresh), then
// sleep until the pacer's wake time or the next input event, whichever comes first.
struct Loop {
    double displayRate = 60.0;  // what the pacer is told
    bool batterySaver = false;
    double vsyncRate = 0.0;     // the refresh swaps really wait for; 0: they do not wait
    double eventEvery = 0.0;    // input events wake the loop this often; 0: none
    bool eventsRedraw = false;  // each event asks for a picture (a window being resized)
    double drawCost = 0.004;

    int frames = 0, pictures = 0, wakes = 0, picturesWithoutFrames = 0;
    double shortestGap = 1e9;  // between two pictures

    void run(double seconds) {
        FramePacer pacer;
        pacer.setDisplayRate(displayRate);
        pacer.setBatterySaver(batterySaver);
        const double start = 1000.0;  // any clock: only differences count
        double now = start, nextEvent = start, lastPicture = -1.0;
        while (now < start + seconds) {
            const bool event = eventEvery > 0.0 && now >= nextEvent;
            if (event) nextEvent += eventEvery;
            const FramePacer::Tick t = pacer.tick(now, false, event && eventsRedraw);
            ++wakes;
            frames += t.frames;
            if (t.draw) {
                ++pictures;
                if (t.frames == 0) ++picturesWithoutFrames;
                if (lastPicture >= 0.0) shortestGap = std::min(shortestGap, now - lastPicture);
                lastPicture = now;
                now += drawCost;
                if (vsyncRate > 0.0) now = (std::floor((now - start) * vsyncRate) + 1.0) / vsyncRate + start;
            }
            double wake = std::max(now, t.wakeAt);
            if (eventEvery > 0.0) wake = std::min(wake, std::max(now, nextEvent));
            now = wake;
        }
    }
};

// Over ten seconds every game frame runs, whatever the display, and the pictures come at the draw
// rate: never more than the game has frames, never more than the display shows, 30 a second with
// the battery saver. The loop sleeps between pictures instead of spinning.
TEST(FramePacer, DrawsAtTheDisplaysRateAndRunsEveryFrame) {
    struct Case {
        const char* what;
        Loop loop;
        int pictures;
    } cases[] = {
        {"60 Hz, swaps that do not wait", {}, 600},
        {"battery saver", {.batterySaver = true}, 300},
        {"an unknown rate counts as 60 Hz", {.displayRate = 0.0}, 600},
        {"144 Hz: no picture without a new frame", {.displayRate = 144.0}, 600},
        {"a 30 Hz display", {.displayRate = 30.0}, 300},
        {"swaps that wait for a 60 Hz display", {.vsyncRate = 60.0}, 600},
        {"vsync and the battery saver", {.batterySaver = true, .vsyncRate = 60.0}, 300},
        {"a display a little faster than it says", {.vsyncRate = 60.05}, 600},
        {"a display a little slower than it says", {.vsyncRate = 59.94}, 599},
        {"the mouse moving all the time", {.eventEvery = 0.001}, 600},
        {"a window being resized asks for a picture every millisecond",
         {.eventEvery = 0.001, .eventsRedraw = true},
         600},
        {"battery saver while resizing",
         {.batterySaver = true, .eventEvery = 0.001, .eventsRedraw = true},
         300},
        {"pictures slower than the draw rate", {.drawCost = 0.025}, 400},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.loop.run(10.0);
        EXPECT_NEAR(c.loop.frames, 600, 2) << "game frames follow real time";
        EXPECT_NEAR(c.loop.pictures, c.pictures, 3);
        if (c.loop.eventEvery == 0.0) {
            EXPECT_LE(c.loop.wakes, 2 * c.loop.pictures + 2) << "the loop spins";
        }
        if (!c.loop.eventsRedraw) {
            EXPECT_EQ(c.loop.picturesWithoutFrames, 1) << "only the first picture";
        }
    }
}

// The draw interval is a beat of its own: pictures never come much closer together than it, so
// events waking the loop cannot crowd them, and none waits so long that a refresh is missed.
TEST(FramePacer, KeepsPicturesOnTheBeat) {
    Loop events{.batterySaver = true, .eventEvery = 0.0007, .eventsRedraw = true};
    events.run(5.0);
    EXPECT_GE(events.shortestGap, 0.75 / FramePacer::kBatterySaverRate - 1e-9);
    FramePacer pacer;
    pacer.setBatterySaver(true);
    EXPECT_DOUBLE_EQ(pacer.drawInterval(), 1.0 / 30.0);
    pacer.setDisplayRate(24.0);
    EXPECT_DOUBLE_EQ(pacer.drawInterval(), 1.0 / 24.0) << "a slow display is slower still";
    pacer.setBatterySaver(false);
    pacer.setDisplayRate(240.0);
    EXPECT_DOUBLE_EQ(pacer.drawInterval(), kFrame);
}

TEST(FramePacer, DropsAStallAndOwesNothingForAClockThatWentBack) {
    FramePacer pacer;
    const double t0 = 50.0;
    EXPECT_EQ(pacer.tick(t0, false, false).frames, 0) << "the first picture, before any time passed";
    FramePacer::Tick stall = pacer.tick(t0 + 3.0, false, false);
    EXPECT_EQ(stall.frames, FramePacer::kMaxFramesPerDraw);
    EXPECT_TRUE(stall.draw);
    EXPECT_LE(pacer.tick(t0 + 3.0 + kFrame, false, false).frames, 2)
        << "at most a frame is left of the stall";
    FramePacer::Tick back = pacer.tick(t0 + 1.0, false, false);
    EXPECT_EQ(back.frames, 0);
    EXPECT_FALSE(back.draw);
    EXPECT_GT(back.wakeAt, t0 + 1.0);
}

TEST(FramePacer, OwesNothingAndDrawsNothingWhilePutAway) {
    FramePacer pacer;
    double now = 10.0;
    pacer.tick(now, false, false);
    now += kFrame * 0.9;
    pacer.tick(now, false, false);
    for (int i = 0; i < 600; ++i) {
        const FramePacer::Tick t = pacer.tick(now, true, i % 7 == 0);
        EXPECT_EQ(t.frames, 0);
        EXPECT_FALSE(t.draw);
        EXPECT_GT(t.wakeAt, now);
        EXPECT_LE(t.wakeAt, now + FramePacer::kAwayWait);
        now = t.wakeAt;
    }
    const FramePacer::Tick back = pacer.tick(now + 0.001, false, false);
    EXPECT_TRUE(back.draw) << "the window shows the game again at once";
    EXPECT_EQ(back.frames, 0) << "neither the time put away nor what was owed before it is run";
    EXPECT_EQ(pacer.tick(now + 0.001 + kFrame, false, false).frames, 1);
}

}  // namespace
}  // namespace eng
