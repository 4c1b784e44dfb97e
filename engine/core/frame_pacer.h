// Decides, each time a window loop wakes, how many of the game's fixed 1/60 s frames to run, whether
// to draw, and when to wake next, so that no power goes on pictures nobody sees:
// - Game frames follow real time: as many as it owes, at most kMaxFramesPerDraw at once (the rest
//   of a stall is dropped rather than raced through). They run only when a picture may be drawn,
//   so a battery-saving 30 pictures a second runs two frames per picture.
// - A picture is due only when a game frame ran or the window asked for one (resized, exposed),
//   and never sooner than the draw interval after the last: the display's rate (60 Hz when it is
//   unknown), or 30 a second with the battery saver. So where swaps do not wait for the display
//   (vsync off, or a virtual display that ignores it) the loop sleeps instead of drawing hundreds
//   of pictures a second; where they do wait, the waits line up with the display's and cost nothing.
// - While the app is put away (minimised or hidden) no time is owed and nothing is drawn: the game
//   stands still and goes on from where it was, as an app sent to a phone's background does.
#pragma once

#include <algorithm>

namespace eng {

class FramePacer {
public:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr int kMaxFramesPerDraw = 4;
    static constexpr double kUnknownDisplayRate = 60.0;
    static constexpr double kBatterySaverRate = 30.0;
    // Put away, the loop still looks at its events this often (they wake it sooner anyway).
    static constexpr double kAwayWait = 0.25;

    struct Tick {
        int frames = 0;       // game frames to run now
        bool draw = false;    // draw a picture after them
        bool asked = false;   // the window asked for this picture (draw it even if nothing moved)
        double wakeAt = 0.0;  // when to call tick() again at the latest
    };

    // Hz; 0 or less when the display does not say.
    void setDisplayRate(double hz) { displayRate_ = hz > 0.0 ? hz : kUnknownDisplayRate; }
    void setBatterySaver(bool on) { batterySaver_ = on; }
    bool batterySaver() const { return batterySaver_; }
    // Never shorter than a game frame: more pictures than frames would repeat the same one.
    double drawInterval() const {
        const double rate = batterySaver_ ? std::min(displayRate_, kBatterySaverRate) : displayRate_;
        return std::max(kFrame, 1.0 / rate);
    }

    // `now` in seconds on any clock that only goes forward; `redraw` when the window needs a
    // picture whether or not the game moved (it is kept until one is drawn).
    Tick tick(double now, bool putAway, bool redraw) {
        // Nothing is owed for the first call, nor for the time since the last call put away.
        const double elapsed = started_ && !away_ ? now - last_ : 0.0;
        started_ = true;
        last_ = now;
        away_ = putAway;
        redraw_ = redraw_ || redraw;
        if (putAway) {
            owed_ = 0.0;
            nextDraw_ = now;
            redraw_ = true;  // what the window showed may be gone when it is back
            return {0, false, false, now + kAwayWait};
        }
        if (elapsed > 0.0) owed_ += elapsed;  // a clock that went back owes nothing
        const double interval = drawInterval();
        // Wakes a little early (an event, a display's refresh just ahead of the schedule) still
        // draw; the schedule keeps its own beat, so the rate does not creep up.
        const double slack = interval * 0.25;
        if (now + slack < nextDraw_) return {0, false, false, nextDraw_ - slack};
        const int frames = framesOwed();
        const double frameDueAt = now + (kFrame - owed_);
        if (frames == 0 && !redraw_) return {0, false, false, frameDueAt};
        const bool asked = redraw_;
        redraw_ = false;
        // Keep the beat after a late picture; more than a whole interval late, start a new one.
        nextDraw_ += interval;
        if (nextDraw_ < now) nextDraw_ = now + interval;
        return {frames, true, asked, std::max(nextDraw_ - slack, frameDueAt)};
    }

private:
    int framesOwed() {
        // Within a nanosecond of a whole frame counts as one: the sum of real-time steps rarely
        // lands on it exactly, and waiting for the last bit of it would wake the loop for nothing.
        constexpr double kTolerance = 1e-9;
        int frames = 0;
        while (owed_ + kTolerance >= kFrame && frames < kMaxFramesPerDraw) {
            owed_ = std::max(0.0, owed_ - kFrame);
            ++frames;
        }
        if (frames == kMaxFramesPerDraw) owed_ = std::min(owed_, kFrame);
        return frames;
    }

    double displayRate_ = kUnknownDisplayRate;
    bool batterySaver_ = false;
    bool started_ = false;
    bool away_ = false;
    bool redraw_ = true;  // the first picture
    double last_ = 0.0;
    double owed_ = 0.0;
    double nextDraw_ = 0.0;
};

}  // namespace eng
