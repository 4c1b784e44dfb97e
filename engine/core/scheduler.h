// Runs the routines and delayed calls of every component of one world. Routines are resumed in the
// order they were started; one started while the scheduler ticks first runs at the next tick. A
// routine stopped while it runs is destroyed as soon as it suspends, never resumed again.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"

namespace eng {

class Component;
class Time;

class Scheduler {
public:
    explicit Scheduler(const Time& time) : time_(time) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    RoutineHandle start(Component& owner, Routine routine);
    void stop(const RoutineHandle& handle);
    void stopAll(Component& owner);

    void invoke(Component& owner, std::string name, double delay, std::function<void()> fn);
    void cancelInvoke(Component& owner, std::string_view name);
    void cancelAllInvokes(Component& owner);
    bool isInvoking(const Component& owner, std::string_view name) const;

    // Step 6 of the frame: due routines, then due delayed calls.
    void tick();
    // Step 9: routines waiting for the end of the frame.
    void tickEndOfFrame();

    std::size_t routineCount() const;
    const Time& time() const { return time_; }

private:
    [[gnu::always_inline]] inline void resume(detail::RoutineState& s);
    void ended(detail::RoutineState& s);
    void finish(detail::RoutineState& s);
    bool ready(const detail::RoutineState& s) const;
    void sweep();

    const Time& time_;
    std::vector<detail::RoutineState*> routines_;  // each lives in its routine's frame
    struct Invocation {
        std::string name;
        double at;
        std::function<void()> fn;
    };
    std::vector<Invocation> invocations_;
    // The owner of each, null once it ran or was cancelled: a cancel walks this dense list only.
    std::vector<Component*> invocationOwners_;
    // No uncancelled call in the list is due before this: a tick with none due skips the list.
    double nextDue_ = std::numeric_limits<double>::infinity();
    int ticking_ = 0;
    int endOfFrameWaiters_ = 0;  // routines waiting for the end of the frame
    bool needsSweep_ = false;
};

}  // namespace eng
