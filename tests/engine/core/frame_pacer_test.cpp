/*
 * Checks that FramePacer turns elapsed real time into a whole number of frames to run, carries the
 * fraction over to the next call, and owes nothing while its second argument is true.
 */
#include "engine/core/frame_pacer.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

constexpr double kFrame = FramePacer::kFrame;

TEST(FramePacer, RunsTheFramesRealTimeOwesAndDropsAStall) {
    FramePacer pacer;
    EXPECT_EQ(pacer.framesDue(kFrame * 0.6, false), 0) << "not a whole frame yet";
    EXPECT_EQ(pacer.framesDue(kFrame * 0.6, false), 1) << "the remainder carries over";
    // The first two calls add up to 1.2 frames and leave 0.2, so 2.2 are owed here: 2 run and 0.2
    // stays.
    EXPECT_EQ(pacer.framesDue(kFrame * 2.0, false), 2);
    EXPECT_EQ(pacer.framesDue(kFrame * 100.0, false), FramePacer::kMaxFramesPerDraw) << "a stall";
    EXPECT_EQ(pacer.framesDue(0.0, false), 1) << "at most a frame is left of the stall";
    EXPECT_EQ(pacer.framesDue(0.0, false), 0);
    EXPECT_EQ(pacer.framesDue(-1.0, false), 0) << "a clock that went back owes nothing";
}

TEST(FramePacer, OwesNothingWhilePutAway) {
    FramePacer pacer;
    EXPECT_EQ(pacer.framesDue(kFrame * 0.9, false), 0);
    for (int draw = 0; draw < 600; ++draw) EXPECT_EQ(pacer.framesDue(0.1, true), 0);
    // Had the earlier 0.9 survived, 0.9 + 0.5 = 1.4 would make a frame due here.
    EXPECT_EQ(pacer.framesDue(kFrame * 0.5, false), 0)
        << "neither the time put away nor what was owed before it is run on the way back";
    EXPECT_EQ(pacer.framesDue(kFrame * 0.5, false), 1);
}

}  // namespace
}  // namespace eng
