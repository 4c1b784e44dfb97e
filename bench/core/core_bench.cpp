// Engine core costs: frame callbacks against a plain loop doing the same work, a routine resume
// against a bare coroutine resume, and instantiating a 20-object template.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <vector>

#include "engine/core/world.h"

namespace {

// The work each component does per frame.
struct Counter {
    float value = 0;
    void work(float dt) { value += dt * 0.5f; }
};

class Ticker final : public eng::Component {
    ENG_COMPONENT(Ticker)
public:
    Counter counter;
    void update() override { counter.work(world().time().deltaTime()); }
};

void BM_FrameCallbacks10k(benchmark::State& state) {
    eng::World world;
    for (int i = 0; i < 10000; ++i) world.createObject("t")->addComponent<Ticker>();
    world.step(1.f / 60.f);
    for (auto _ : state) world.step(1.f / 60.f);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameCallbacks10k);

void BM_PlainLoop10k(benchmark::State& state) {
    // The same components doing the same work, called directly from a plain loop: what the frame
    // loop costs beyond the work itself is the difference.
    eng::World world;
    std::vector<Ticker*> tickers;
    for (int i = 0; i < 10000; ++i) tickers.push_back(world.createObject("t")->addComponent<Ticker>());
    world.step(1.f / 60.f);
    for (auto _ : state) {
        for (Ticker* t : tickers) t->Ticker::update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PlainLoop10k);

class Waiter final : public eng::Component {
    ENG_COMPONENT(Waiter)
public:
    long resumes = 0;
    eng::Routine forever() {
        while (true) {
            ++resumes;
            co_await eng::nextFrame();
        }
    }
};

// A scheduler tick resumes only routines whose wait ran out, so time must move: step the world
// with nothing else in it, and count the resumes.
void BM_RoutineResumeInFrame(benchmark::State& state) {
    eng::World world;
    auto* w = world.createObject("w")->addComponent<Waiter>();
    for (int i = 0; i < 1000; ++i) w->startRoutine(w->forever());
    world.step(1.f / 60.f);
    long before = w->resumes;
    for (auto _ : state) world.step(1.f / 60.f);
    state.SetItemsProcessed(w->resumes - before);
}
BENCHMARK(BM_RoutineResumeInFrame);

struct BareTask {
    struct promise_type {
        BareTask get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> h;
};

BareTask bareLoop(long* n) {
    while (true) {
        ++*n;
        co_await std::suspend_always{};
    }
}

void BM_BareCoroutineResume(benchmark::State& state) {
    long n = 0;
    std::vector<BareTask> tasks;
    for (int i = 0; i < 1000; ++i) tasks.push_back(bareLoop(&n));
    for (auto _ : state)
        for (auto& t : tasks) t.h.resume();
    for (auto& t : tasks) t.h.destroy();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BareCoroutineResume);

class Part final : public eng::Component {
    ENG_COMPONENT(Part)
public:
    float speed = 1;
    eng::Ref<eng::GameObject> link;
    template <class V>
    void fields(V& v) {
        v("speed", speed);
        v("link", link);
    }
};

void BM_Instantiate20(benchmark::State& state) {
    // A tank-sized template: 20 objects, each with a component that links to a sibling.
    auto root = eng::GameObject::createPrototype("Tank");
    std::vector<std::unique_ptr<eng::GameObject>> parts;
    eng::GameObject* parent = root.get();
    root->addComponent<Part>();
    for (int i = 1; i < 20; ++i) {
        parts.push_back(eng::GameObject::createPrototype("Part" + std::to_string(i)));
        eng::GameObject* p = parts.back().get();
        p->transform().setParent(&parent->transform(), false);
        p->addComponent<Part>()->link = parent;
        if (i % 4 == 0) parent = p;
    }
    eng::World world;
    for (auto _ : state) {
        eng::GameObject* copy = world.instantiate(*root);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        world.destroyImmediate(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate20);

}  // namespace

namespace {
// What a frame costs with the routines above but nothing to resume: subtracted, it leaves the
// resumes themselves.
void BM_FrameWithoutRoutines(benchmark::State& state) {
    eng::World world;
    world.createObject("w")->addComponent<Waiter>();
    world.step(1.f / 60.f);
    for (auto _ : state) world.step(1.f / 60.f);
}
BENCHMARK(BM_FrameWithoutRoutines);
}  // namespace
