// A frame in steady state (nothing created or destroyed) allocates nothing: counted through the
// global allocation functions while frames run.

// This file replaces the global new and delete with malloc and free; g++ then takes every inlined
// new / delete pair of the engine's headers for a mismatch. Before the includes, so it covers them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/world.h"

namespace {
std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};
}  // namespace

void* operator new(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

class Busy final : public eng::Component {
    ENG_COMPONENT(Busy)
public:
    float t = 0;
    void update() override { t += world().time().deltaTime(); }
    void fixedUpdate() override { t -= 0.001f; }
    void lateUpdate() override { transform().setLocalPosition({t, 0, 0}); }
    eng::Routine blink() {
        while (true) {
            co_await eng::nextFrame();
            co_await eng::seconds(0.1f);
            co_await eng::realSeconds(0.05f);
            co_await eng::endOfFrame();
        }
    }
};

}  // namespace

TEST(SteadyState, AFrameWithCallbacksRoutinesAndMovingObjectsAllocatesNothing) {
    eng::World world;
    for (int i = 0; i < 200; ++i) {
        auto* b = world.createObject("busy")->addComponent<Busy>();
        b->startRoutine(b->blink());
    }
    for (int i = 0; i < 30; ++i) world.step(1.f / 60.f);  // warm-up: starts run, lists settle
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 300; ++i) world.step(1.f / 60.f);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
}
