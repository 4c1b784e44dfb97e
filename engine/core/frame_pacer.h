// Turns the real time a window loop sees into the game's fixed frames: as many as real time owes
// at each draw, at most kMaxFramesPerDraw, dropping the rest after a stall rather than racing to
// catch up. While the app is put away (its window minimised or hidden) no time is owed at all, so
// the game stands still and goes on from where it was, as an app sent to a phone's background does.
#pragma once

#include <algorithm>

namespace eng {

class FramePacer {
public:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr int kMaxFramesPerDraw = 4;

    // The frames to run now, `elapsed` real seconds after the last call.
    int framesDue(double elapsed, bool putAway) {
        if (putAway) {
            owed_ = 0.0;
            return 0;
        }
        if (elapsed > 0.0) owed_ += elapsed;  // a clock that went back owes nothing
        int frames = 0;
        while (owed_ >= kFrame && frames < kMaxFramesPerDraw) {
            owed_ -= kFrame;
            ++frames;
        }
        if (frames == kMaxFramesPerDraw) owed_ = std::min(owed_, kFrame);
        return frames;
    }

private:
    double owed_ = 0.0;
};

}  // namespace eng
