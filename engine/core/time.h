// Game time as the frame loop keeps it. Game time advances by the frame step times the time scale;
// real time by the unscaled frame step. Inside a physics step, deltaTime() is the fixed step.
#pragma once

#include <cstdint>

namespace eng {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr int kMaxFixedStepsPerFrame = 8;

    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    double time() const { return inFixedStep_ ? fixedTime_ : time_; }
    double realTime() const { return realTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0.f ? 0.f : s; }
    std::uint64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    // Where routines read the clock. Inside a physics step game time is the fixed time.
    const double* timeSource() const { return &current_; }

private:
    friend class World;
    friend class Scheduler;
    double current_ = 0.0;  // time() as routines see it, kept by the world
    float deltaTime_ = 0.f;
    float unscaledDeltaTime_ = 0.f;
    float fixedDeltaTime_ = kFixedDeltaTime;
    double time_ = 0.0;
    double fixedTime_ = 0.0;
    double realTime_ = 0.0;
    float timeScale_ = 1.f;
    std::uint64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace eng
