/*
 * Each routine lives in a coroutine frame, and the scheduler keeps a list of pointers to the
 * states inside those frames. start() runs a routine to its first wait; tick() and
 * tickEndOfFrame() resume it when that wait is over. Ending and freeing are separate steps:
 * finish() only marks a routine, and sweep() destroys its frame once no tick is walking the list.
 * Delayed calls sit in two vectors that share an index, one for the call and one for its owner.
 * Counts kept on the component let most cancels and lookups end early.
 */
#include "engine/core/scheduler.h"

#include <algorithm>
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace eng {

using detail::RoutineState;
using detail::WaitKind;

// The list is moved out first, so a local's destructor that looks at the scheduler finds no
// routines left in it.
Scheduler::~Scheduler() {
    auto routines = std::move(routines_);
    for (RoutineState* r : routines) {
        r->status->awaited.reset();  // two routines left awaiting each other hold no cycle
        r->status->condition = nullptr;
        if (r->handle) r->handle.destroy();
    }
}

// An empty routine gives an empty handle. The state is listed and counted before the first resume,
// because the routine may stop itself, or its owner's routines, before it reaches a wait.
RoutineHandle Scheduler::start(Component& owner, Routine routine) {
    auto h = routine.release();
    if (!h) return {};
    RoutineState& s = h.promise().state;
    s.handle = h;
    s.owner = &owner;
    s.status = std::make_shared<detail::RoutineStatus>();
    s.status->state = &s;
    s.clockTime = time_.timeSource();
    s.clockRealTime = &time_.realTime_;
    s.clockFrame = &time_.frameCount_;
    routines_.push_back(&s);
    ++owner.routineCount_;
    RoutineHandle handle(s.status);
    resume(s);  // runs at once up to the first wait
    return handle;
}

// The timed waits also need a later frame than the recorded one, so a wait of zero seconds still
// lasts until another frame. The 1e-9 absorbs rounding: a wait until 1.0 is over at
// 0.9999999999999999.
bool Scheduler::ready(const RoutineState& s) const {
    switch (s.wait) {
    case WaitKind::None: return true;
    case WaitKind::NextFrame: return time_.frameCount() > s.frame;
    case WaitKind::GameTime: return time_.frameCount() > s.frame && time_.time() + 1e-9 >= s.until;
    case WaitKind::RealTime: return time_.frameCount() > s.frame && time_.realTime() + 1e-9 >= s.until;
    // tickEndOfFrame() resumes these itself and doesn't ask here.
    case WaitKind::EndOfFrame: return false;
    // A waiter listed after the routine it awaits goes on in the same tick that ends it; one
    // listed before it was already checked and goes on at the next tick.
    case WaitKind::RoutineEnd: return !s.status->awaited || s.status->awaited->done;
    case WaitKind::Condition: return s.status->condition && s.status->condition();
    }
    return false;
}

void Scheduler::resume(RoutineState& s) {
    if (s.finished || s.stopRequested) return;
    // The comparison needs the wait kinds that hold a condition or another routine's status to be
    // ordered from RoutineEnd on.
    if (s.wait >= WaitKind::RoutineEnd) [[unlikely]] {  // the waits that hold something
        s.status->condition = nullptr;
        s.status->awaited.reset();
    }
    // Cleared before the resume, so that what is read afterwards is the wait the routine has just
    // asked for.
    s.wait = WaitKind::None;
    s.running = true;
    s.handle.resume();
    s.running = false;
    // Counted even if a stop was requested meanwhile: finish() then takes it off again, so the
    // count goes 0, 1, 0.
    if (s.wait == WaitKind::EndOfFrame) ++endOfFrameWaiters_;
    if (s.handle.done() || s.stopRequested) [[unlikely]]
        ended(s);
}

// Out of the resume path: a routine that returned, threw or was stopped while it ran.
void Scheduler::ended(RoutineState& s) {
    // The error is logged and goes no further, so one failing routine doesn't end the tick. It
    // must come before finish(), which clears the owner named in the message.
    if (s.handle.done() && s.error) {
        try {
            std::rethrow_exception(s.error);
        } catch (const std::exception& e) {
            log::error(std::string("routine of ") + s.owner->type().name + " failed: " + e.what());
        } catch (...) {
            log::error(std::string("routine of ") + s.owner->type().name + " failed");
        }
    }
    finish(s);
}

void Scheduler::finish(RoutineState& s) {
    if (s.finished) return;
    s.finished = true;
    // A routine stopped during this wait must leave the count, or tickEndOfFrame() would walk the
    // list for a waiter that is gone.
    if (s.wait == WaitKind::EndOfFrame && !s.running) --endOfFrameWaiters_;
    // The status outlives the frame: handles and awaiting routines read done from it, and the
    // cleared state pointer keeps them from reaching a destroyed frame.
    s.status->done = true;
    s.status->state = nullptr;
    // The frame (and this record with it) is destroyed by the next sweep; its locals' destructors
    // run there. It is never resumed again.
    if (s.owner) --s.owner->routineCount_;
    s.owner = nullptr;
    s.status->condition = nullptr;
    s.status->awaited.reset();
    needsSweep_ = true;
}

// A routine that stops itself is still on the call stack, so it is only flagged here; resume()
// finishes it when it suspends.
void Scheduler::stop(const RoutineHandle& handle) {
    if (!handle.status() || handle.status()->done) return;
    RoutineState* s = handle.status()->state;
    if (!s) return;
    s->stopRequested = true;
    if (!s->running) finish(*s);
    sweep();
}

void Scheduler::stopAll(Component& owner) {
    if (owner.routineCount_ == 0) return;
    for (RoutineState* r : routines_) {
        if (r->owner != &owner || r->finished) continue;
        r->stopRequested = true;
        if (!r->running) finish(*r);
    }
    sweep();
}

// The delay counts in game time, so the time scale stretches it. Both vectors must grow together,
// since an entry is found by the same index in each.
void Scheduler::invoke(Component& owner, std::string name, double delay, std::function<void()> fn) {
    const double at = time_.time() + delay;
    invocations_.push_back({std::move(name), at, std::move(fn)});
    invocationOwners_.push_back(&owner);
    ++owner.invokeCount_;
    nextDue_ = std::min(nextDue_, at);
}

// The owner counts its pending calls: a walk stops once it has seen them all.
void Scheduler::cancelInvoke(Component& owner, std::string_view name) {
    // Cancelling only clears the owner slot; the entry stays until tick() next compacts the list,
    // so indices held by a running tick remain right.
    int left = owner.invokeCount_;
    for (std::size_t i = invocationOwners_.size(); left > 0 && i-- > 0;) {
        if (invocationOwners_[i] != &owner) continue;
        --left;
        if (invocations_[i].name == name) {
            invocationOwners_[i] = nullptr;
            --owner.invokeCount_;
        }
    }
}

void Scheduler::cancelAllInvokes(Component& owner) {
    for (std::size_t i = 0; owner.invokeCount_ > 0 && i < invocationOwners_.size(); ++i)
        if (invocationOwners_[i] == &owner) {
            invocationOwners_[i] = nullptr;
            --owner.invokeCount_;
        }
}

bool Scheduler::isInvoking(const Component& owner, std::string_view name) const {
    int left = owner.invokeCount_;
    for (std::size_t i = 0; left > 0 && i < invocationOwners_.size(); ++i) {
        if (invocationOwners_[i] != &owner) continue;
        if (invocations_[i].name == name) return true;
        --left;
    }
    return false;
}

void Scheduler::tick() {
    // Holds back sweep() while indices into the list are in use, even when a routine stops others.
    ++ticking_;
    const std::uint64_t frame = time_.frameCount();  // nothing a routine does moves it
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineState& s = *routines_[i];
        if (s.finished || s.running || s.wait == WaitKind::EndOfFrame) continue;
        // The common wait first, without a call.
        if (s.wait == WaitKind::NextFrame ? frame > s.frame : ready(s)) resume(s);
    }
    // Only when one is due: the cancelled ones are dropped then.
    if (nextDue_ <= time_.time() + 1e-9) {
        // The bound is fixed before the first call, so a call added by another, even with no
        // delay, waits for a later tick. Due calls run in the order they were added, not by due
        // time.
        const std::size_t m = invocations_.size();
        for (std::size_t i = 0; i < m; ++i) {
            Component* owner = invocationOwners_[i];
            if (!owner || invocations_[i].at > time_.time() + 1e-9) continue;
            // Released before the call runs, so isInvoking() no longer reports it and the function
            // can queue itself again under the same name.
            invocationOwners_[i] = nullptr;
            --owner->invokeCount_;
            auto fn = std::move(invocations_[i].fn);  // the call may add invocations
            if (fn) fn();
        }
        // Closes the gaps in order and finds the next due time anew, including the calls added
        // just now.
        std::size_t kept = 0;
        nextDue_ = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < invocations_.size(); ++i) {
            if (!invocationOwners_[i]) continue;
            if (kept != i) {
                invocations_[kept] = std::move(invocations_[i]);
                invocationOwners_[kept] = invocationOwners_[i];
            }
            nextDue_ = std::min(nextDue_, invocations_[kept].at);
            ++kept;
        }
        invocations_.erase(invocations_.begin() + static_cast<std::ptrdiff_t>(kept), invocations_.end());
        invocationOwners_.resize(kept);
    }
    --ticking_;
    sweep();
}

void Scheduler::tickEndOfFrame() {
    if (endOfFrameWaiters_ == 0) return;
    ++ticking_;
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineState& s = *routines_[i];
        if (!s.finished && !s.running && s.wait == WaitKind::EndOfFrame) {
            // Taken off the count before the resume, which adds it again if the routine waits for
            // another end of frame.
            --endOfFrameWaiters_;
            s.wait = WaitKind::None;
            resume(s);
        }
    }
    --ticking_;
    sweep();
}

void Scheduler::sweep() {
    if (!needsSweep_ || ticking_ > 0) return;
    // Cleared before any frame is destroyed, so that a routine finished by a destructor sets it
    // again and gets the extra sweep at the end.
    needsSweep_ = false;
    // Keep the survivors first, then destroy the finished frames: a local's destructor may start
    // or stop routines, which must find a consistent list.
    std::vector<std::coroutine_handle<>> dead;
    std::size_t kept = 0;
    for (RoutineState* r : routines_) {
        if (r->finished && !r->running) dead.push_back(r->handle);
        else routines_[kept++] = r;
    }
    routines_.resize(kept);
    // A destructor that stops a routine calls sweep() too; the raised count makes that inner call
    // return at once.
    ++ticking_;
    for (auto h : dead) h.destroy();
    --ticking_;
    if (needsSweep_) sweep();
}

// Finished routines may still be listed until the next sweep, so the size of the list would be too
// high.
std::size_t Scheduler::routineCount() const {
    std::size_t n = 0;
    for (const RoutineState* r : routines_)
        if (!r->finished) ++n;
    return n;
}

}  // namespace eng
