/*
 * Runs coroutine routines and delayed calls on a `World` stepped by fixed amounts, and checks what
 * ran and in which order. `Runner` supplies small coroutines that append to its `log`, and the
 * `Routines` fixture gives each test a world with one runner in it. A test starts routines, steps
 * a counted number of frames and compares the log. Frame counts are mostly chosen to fall clearly
 * before or after a wait's end, so rounding in the summed time does not decide the result.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"

using eng::GameObject;
using eng::Routine;
using eng::World;

namespace {

// Counts constructions and destructions, to catch frames that leak or free twice.
struct Counted {
    // Static, so it carries over between tests; a test that reads it sets it to zero first.
    static inline int alive = 0;
    std::string payload = std::string(64, 'x');  // owns memory: a double free shows under ASan
    Counted() { ++alive; }
    // Counts copies too, or the destructor would drive `alive` below the true number. Declaring it
    // also suppresses the implicit move, so a move is counted as a copy.
    Counted(const Counted& o) : payload(o.payload) { ++alive; }
    ~Counted() { --alive; }
};

class Runner : public eng::Component {
    ENG_COMPONENT(Runner)
public:
    std::vector<std::string> log;

    // Logs before its first wait, which shows whether a routine's body was entered at all.
    Routine gameWait(float s) {
        log.push_back("begin");
        co_await eng::seconds(s);
        log.push_back("game");
    }
    Routine realWait(float s) {
        co_await eng::realSeconds(s);
        log.push_back("real");
    }
    Routine frames(int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back("f" + std::to_string(i));
            co_await eng::nextFrame();
        }
    }
    // The wait is far longer than the test runs, so the coroutine is freed while suspended and `c`
    // must be destroyed without the body ever resuming.
    Routine holdsLocal() {
        Counted c;
        co_await eng::seconds(100.f);
        log.push_back("never");
    }
    // The stop is requested by the very coroutine it concerns, which cannot be freed while it is
    // running; it goes on to the `co_await` and does not come back.
    Routine stopsItself() {
        log.push_back("a");
        stopAllRoutines();
        co_await eng::nextFrame();
        log.push_back("after stop");
    }
    Routine waitsFor() {
        auto inner = startRoutine(gameWait(0.5f));
        co_await inner;
        log.push_back("inner done");
    }
    Routine endOfFrame() {
        co_await eng::endOfFrame();
        log.push_back("eof");
    }
    // Keeps the pointer and reads the flag again at each check, so the flag must outlive the wait.
    Routine condition(const bool* flag) {
        co_await eng::until([flag] { return *flag; });
        log.push_back("cond");
    }
    // Takes the string by value so that the coroutine frame owns it; a reference could dangle once
    // the caller's argument is gone. The empty check must come before `back()`, since the log may
    // have no entry yet.
    Routine namedPredicate(std::string expected) {
        // A predicate owning memory is bound to a named local before it is awaited.
        auto pred = [this, expected] { return !log.empty() && log.back() == expected; };
        co_await eng::until(pred);
        log.push_back("matched " + expected);
    }
    // Waits first, so the exception surfaces when a frame resumes the routine and not inside
    // `startRoutine`.
    Routine throws() {
        co_await eng::nextFrame();
        throw std::runtime_error("boom");
    }
    eng::RoutineHandle first, second;
    // Takes the handle's address because the first routine starts before the second handle exists.
    // The one-frame wait lets both handles be assigned before either is read.
    Routine awaits(eng::RoutineHandle* other) {
        co_await eng::nextFrame();
        co_await *other;
        log.push_back("never");
    }
};

struct Routines : ::testing::Test {
    World world;
    GameObject* go = world.createObject("runner");
    Runner* r = go->addComponent<Runner>();
    void frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) world.step(dt);
    }
};

}  // namespace

TEST_F(Routines, StartingRunsAtOnceUpToTheFirstWait) {
    r->startRoutine(r->gameWait(1.f));
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));
}

// 40 frames make 0.67 s of real time, past the 0.5 s wait, while game time stands still. Then 29
// frames give 0.483 s of game time, too little, and two more give 0.517 s. Thirty frames would sit
// right on the limit, where rounding decides.
TEST_F(Routines, GameTimeWaitsStandStillAtTimeScaleZeroWhileRealTimeWaitsRun) {
    r->startRoutine(r->gameWait(0.5f));
    r->startRoutine(r->realWait(0.5f));
    world.time().setTimeScale(0.f);
    frames(40);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin", "real"}));
    world.time().setTimeScale(1.f);
    frames(29);
    EXPECT_EQ(r->log.size(), 2u);
    frames(2);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin", "real", "game"}));
}

TEST_F(Routines, NextFrameResumesOncePerFrame) {
    // "f0" is logged at the start, "f1" and "f2" on the next two frames; the remaining frames show
    // that nothing follows.
    r->startRoutine(r->frames(3));
    EXPECT_EQ(r->log.size(), 1u);
    frames(1);
    EXPECT_EQ(r->log.size(), 2u);
    frames(5);
    EXPECT_EQ(r->log, (std::vector<std::string>{"f0", "f1", "f2"}));
}

TEST_F(Routines, ADestroyedOwnerNeverResumesAndItsLocalsAreFreedOnce) {
    Counted::alive = 0;
    r->startRoutine(r->holdsLocal());
    EXPECT_EQ(Counted::alive, 1);
    world.destroy(go);
    frames(1);
    EXPECT_EQ(Counted::alive, 0);
    frames(10);
    EXPECT_EQ(world.scheduler().routineCount(), 0u);
}

TEST_F(Routines, AHiddenOwnerStopsItsRoutinesForGood) {
    r->startRoutine(r->gameWait(0.1f));
    // Hiding ends the routine, and showing the object again does not revive it: 30 frames are 0.5
    // s, well past the 0.1 s wait. Disabling just the component, tested further down, leaves
    // routines running.
    go->setActive(false);
    go->setActive(true);
    frames(30);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));
    EXPECT_FALSE(r->startRoutine(Routine{}));  // an empty routine starts nothing
}

TEST_F(Routines, RoutinesOfAnInactiveObjectDoNotStart) {
    go->setActive(false);
    auto h = r->startRoutine(r->gameWait(0.1f));
    EXPECT_FALSE(h);
    // Not even "begin" was logged, so the body was never entered.
    EXPECT_TRUE(r->log.empty());
}

TEST_F(Routines, DisablingTheComponentKeepsItsRoutinesRunning) {
    r->startRoutine(r->gameWait(0.1f));
    r->setEnabled(false);
    frames(10);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin", "game"}));
}

TEST_F(Routines, StoppingFromInsideTakesEffectAtTheNextWait) {
    r->startRoutine(r->stopsItself());
    frames(3);
    EXPECT_EQ(r->log, (std::vector<std::string>{"a"}));
    EXPECT_EQ(world.scheduler().routineCount(), 0u);
}

TEST_F(Routines, StopByHandle) {
    auto h = r->startRoutine(r->gameWait(0.1f));
    EXPECT_TRUE(h.running());
    r->stopRoutine(h);
    // The handle reads as stopped at once, without a frame in between.
    EXPECT_FALSE(h.running());
    frames(20);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));
}

TEST_F(Routines, AwaitingAnotherRoutineResumesAfterItEnds) {
    r->startRoutine(r->waitsFor());
    // The inner wait takes about 30 of these frames, so the outer routine has at most one more in
    // which to follow.
    frames(31);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin", "game", "inner done"}));
}

TEST_F(Routines, EndOfFrameAndConditionWaits) {
    bool flag = false;
    r->startRoutine(r->endOfFrame());
    r->startRoutine(r->condition(&flag));
    EXPECT_TRUE(r->log.empty());
    frames(1);
    EXPECT_EQ(r->log, (std::vector<std::string>{"eof"}));
    flag = true;
    frames(1);
    EXPECT_EQ(r->log, (std::vector<std::string>{"eof", "cond"}));
}

// Uses its own world in an inner scope so that it can be destroyed mid-test. Each routine waits on
// the other's status, a cycle that could keep both alive; the weak pointers observe the statuses
// without holding them, and must read expired afterwards.
TEST(RoutineTeardown, TwoRoutinesAwaitingEachOtherAreFreedWithTheWorld) {
    std::weak_ptr<eng::detail::RoutineStatus> a, b;
    {
        World world;
        auto* r = world.createObject("runner")->addComponent<Runner>();
        r->first = r->startRoutine(r->awaits(&r->second));
        r->second = r->startRoutine(r->awaits(&r->first));
        // The first frame ends the initial waits, after which both routines are blocked on each
        // other.
        for (int i = 0; i < 3; ++i) world.step(1.f / 60.f);
        EXPECT_TRUE(r->first.running() && r->second.running());
        a = r->first.status();
        b = r->second.status();
    }
    EXPECT_TRUE(a.expired());
    EXPECT_TRUE(b.expired());
}

TEST_F(Routines, NamedPredicateWithOwnedCaptureIsSafe) {
    r->startRoutine(r->namedPredicate("begin"));
    // Started second: the predicate first meets an empty log, then matches the "begin" logged
    // here. The 5 s wait keeps a later entry from covering it.
    r->startRoutine(r->gameWait(5.f));
    frames(2);
    EXPECT_EQ(r->log.back(), "matched begin");
}

TEST_F(Routines, AnExceptionEndsOnlyThatRoutine) {
    r->startRoutine(r->throws());
    r->startRoutine(r->frames(3));
    frames(4);
    EXPECT_EQ(r->log, (std::vector<std::string>{"f0", "f1", "f2"}));
    EXPECT_EQ(world.scheduler().routineCount(), 0u);
}

TEST_F(Routines, InvokeRunsByNameInGameTimeAndCanBeCancelled) {
    int calls = 0;
    r->invoke("DestroySelf", 0.5f, [&] { ++calls; });
    // Adds 10 and not 1, so a cancelled call that ran anyway would show in the total as 11.
    r->invoke("Other", 0.5f, [&] { calls += 10; });
    EXPECT_TRUE(r->isInvoking("DestroySelf"));
    r->cancelInvoke("Other");
    world.time().setTimeScale(0.f);
    frames(60);
    EXPECT_EQ(calls, 0);
    world.time().setTimeScale(1.f);
    frames(31);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(r->isInvoking("DestroySelf"));
}

// Several owners with several calls each, interleaved: a cancel or a query finds every call of
// its owner and name wherever it stands, and touches no one else's; due calls run in the order
// they were made, whatever their delays; a call made by a call runs at a later frame.
TEST_F(Routines, DelayedCallsOfManyOwnersRunInOrderAndCancelOnlyWhatTheyName) {
    // `r` is owner 0, and the three new runners are owners 1 to 3, as numbered in the table below.
    std::vector<Runner*> owners = {r};
    for (int i = 0; i < 3; ++i) owners.push_back(world.createObject("Other")->addComponent<Runner>());
    std::vector<std::string> ran;
    struct Call {
        int owner;
        const char* name;
        float delay;
    };
    const Call calls[] = {
        {0, "Fire", 0.3f}, {1, "Fire", 0.1f}, {2, "Hide", 0.2f}, {0, "Hide", 0.1f}, {3, "Fire", 0.3f},
        {1, "Fire", 0.3f}, {0, "Fire", 0.1f}, {2, "Fire", 0.1f}, {3, "Hide", 0.5f}, {1, "Hide", 0.2f},
    };
    for (const Call& c : calls) {
        // Owner, name and delay in one string: `to_string(0.3f)` gives "0.300000", cut to "0.3",
        // so the first call becomes "0Fire0.3". The lambda copies the tag because the local ends
        // with this iteration.
        const std::string tag = std::to_string(c.owner) + c.name + std::to_string(c.delay).substr(0, 3);
        owners[c.owner]->invoke(c.name, c.delay, [&ran, tag] { ran.push_back(tag); });
    }
    owners[1]->cancelInvoke("Fire");  // both of owner 1's, the first and the last one made
    // A name with no calls must cancel nothing; owner 3's two calls still appear in the final
    // list.
    owners[3]->cancelInvoke("Nothing");
    EXPECT_FALSE(owners[1]->isInvoking("Fire"));
    EXPECT_TRUE(owners[1]->isInvoking("Hide"));
    EXPECT_TRUE(owners[0]->isInvoking("Fire"));
    EXPECT_TRUE(owners[3]->isInvoking("Hide"));
    EXPECT_FALSE(owners[2]->isInvoking("Other"));
    // A zero delay still waits for a frame, and a call made while calls are being run must wait
    // for the one after.
    owners[2]->invoke("Chain", 0.f, [&] {
        ran.push_back("2Chain");
        owners[2]->invoke("Chained", 0.f, [&] { ran.push_back("2Chained"); });
    });

    frames(1);  // 1/60 s
    EXPECT_EQ(ran, (std::vector<std::string>{"2Chain"}));
    frames(1);
    EXPECT_EQ(ran.back(), "2Chained");
    ran.clear();
    frames(5);  // 0.12 s
    // Table order, not owner order: these are the fourth, seventh and eighth entries. Owner 1's
    // 0.1 s call is absent because it was cancelled.
    EXPECT_EQ(ran, (std::vector<std::string>{"0Hide0.1", "0Fire0.1", "2Fire0.1"}));
    owners[0]->cancelInvoke("Fire");  // the one at 0.3 s; owner 0's earlier ones have run
    frames(30);                       // 0.62 s
    EXPECT_EQ(ran, (std::vector<std::string>{"0Hide0.1", "0Fire0.1", "2Fire0.1", "2Hide0.2", "1Hide0.2",
                                             "3Fire0.3", "3Hide0.5"}));
    for (Runner* o : owners)
        for (const char* name : {"Fire", "Hide"}) EXPECT_FALSE(o->isInvoking(name));
}
