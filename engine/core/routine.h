// Routines: C++20 coroutines owned by a component and resumed by the world's frame loop.
//   Routine Blink() { while (true) { light->setActive(!light->activeSelf()); co_await eng::seconds(0.5f); } }
//   startRoutine(Blink());
// Starting a routine runs it at once up to its first wait. Waits: nextFrame(), seconds(t) (game time,
// stands still at time scale 0), realSeconds(t), endOfFrame(), until(pred), and `co_await handle` for
// another routine's end. A routine stops with its owner (destroyed or hidden) and is never resumed
// after that. g++ 12 destroys temporaries of a co_await expression twice: every awaitable here is
// trivially destructible, and until() refuses a temporary predicate that is not.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace eng {

class Component;
class Scheduler;

namespace detail {

// The waits that hold something (an awaited routine, a predicate) come last: the scheduler lets
// go of it with one comparison.
enum class WaitKind : std::uint8_t { None, NextFrame, GameTime, RealTime, EndOfFrame, RoutineEnd, Condition };

struct RoutineState;

// Shared between a running routine and the handles to it. What a wait holds lives here too, out
// of the routine's frame, which stays small: a resume touches fewer cache lines.
struct RoutineStatus {
    bool done = false;
    RoutineState* state = nullptr;
    std::shared_ptr<RoutineStatus> awaited;  // WaitKind::RoutineEnd
    std::function<bool()> condition;         // WaitKind::Condition
};

struct RoutineState {
    // Hot: read at every resume, kept together in the first cache line.
    std::coroutine_handle<> handle;
    double until = 0;
    std::uint64_t frame = 0;
    const double* clockTime = nullptr;  // the scheduler's game time, real time and frame number
    const double* clockRealTime = nullptr;
    const std::uint64_t* clockFrame = nullptr;
    WaitKind wait = WaitKind::None;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
    // Cold.
    Component* owner = nullptr;
    std::shared_ptr<RoutineStatus> status;
    std::exception_ptr error;
};

}  // namespace detail

class Routine {
public:
    struct promise_type {
        // The scheduler's record of the routine lives in its own frame, at its start: one
        // allocation, and the record's hot half shares a cache line with the resume pointer.
        detail::RoutineState state;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { state.error = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    std::coroutine_handle<promise_type> release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return static_cast<bool>(h_); }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
    std::coroutine_handle<promise_type> h_;
};

// A handle to a started routine: stop it, ask whether it has ended, or co_await its end.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineStatus> s) : status_(std::move(s)) {}
    bool running() const { return status_ && !status_->done; }
    explicit operator bool() const { return static_cast<bool>(status_); }
    const std::shared_ptr<detail::RoutineStatus>& status() const { return status_; }

private:
    std::shared_ptr<detail::RoutineStatus> status_;
};

namespace detail {
// Inline: it runs at every suspension.
inline void setWait(RoutineState& s, WaitKind kind, double amount) {
    s.wait = kind;
    if (kind == WaitKind::GameTime) s.until = *s.clockTime + amount;
    else if (kind == WaitKind::RealTime) s.until = *s.clockRealTime + amount;
    s.frame = *s.clockFrame;
}
using PromiseHandle = std::coroutine_handle<Routine::promise_type>;
}  // namespace detail

struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::PromiseHandle h) const {
        detail::setWait(h.promise().state, detail::WaitKind::NextFrame, 0);
    }
    void await_resume() const noexcept {}
};
struct SecondsAwaiter {
    float seconds;
    bool realTime;
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::PromiseHandle h) const {
        detail::setWait(h.promise().state, realTime ? detail::WaitKind::RealTime : detail::WaitKind::GameTime,
                        seconds);
    }
    void await_resume() const noexcept {}
};
struct EndOfFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::PromiseHandle h) const {
        detail::setWait(h.promise().state, detail::WaitKind::EndOfFrame, 0);
    }
    void await_resume() const noexcept {}
};
template <class F>
struct UntilAwaiter {
    const F* predicate;
    bool await_ready() const { return (*predicate)(); }
    void await_suspend(detail::PromiseHandle h) const {
        detail::RoutineState& s = h.promise().state;
        s.status->condition = *predicate;
        detail::setWait(s, detail::WaitKind::Condition, 0);
    }
    void await_resume() const noexcept {}
};
struct RoutineEndAwaiter {
    const std::shared_ptr<detail::RoutineStatus>* status;  // the awaited handle's, alive during the await
    bool await_ready() const noexcept { return !*status || (*status)->done; }
    void await_suspend(detail::PromiseHandle h) const {
        h.promise().state.status->awaited = *status;
        detail::setWait(h.promise().state, detail::WaitKind::RoutineEnd, 0);
    }
    void await_resume() const noexcept {}
};

inline NextFrameAwaiter nextFrame() {
    return {};
}
inline SecondsAwaiter seconds(float s) {
    return {s, false};
}
inline SecondsAwaiter realSeconds(float s) {
    return {s, true};
}
inline EndOfFrameAwaiter endOfFrame() {
    return {};
}

// Waits until pred() is true, checked once per frame with the routines. Pass a named predicate, or
// a temporary lambda that captures only pointers and references (trivially destructible).
template <class F>
UntilAwaiter<std::remove_cvref_t<F>> until(F&& pred) {
    static_assert(
        std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
        "bind a predicate with captures that own resources to a named local before co_await until()");
    return {&pred};
}

// Only a named handle can be awaited (a temporary one would be destroyed twice by g++ 12).
inline RoutineEndAwaiter operator co_await(RoutineHandle& h) {
    return {&h.status()};
}

}  // namespace eng
