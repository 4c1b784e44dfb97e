// The whole game under load, booted as the runner boots it (content, every system, a save folder).
// A level's peak memory is measured on the runner itself: see docs/performance.md.
// A busy level is the busiest arena with extra enemy tanks and shells kept at a hundred in flight;
// its physics step alone is timed on the same world as the baseline.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/game_host.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_world.h"
#include "game/arena/health.h"
#include "game/core/game_constants.h"
#include "game/game.h"
#include "game/level/game_manager.h"

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kBusiestLevel = 28;  // a 70 x 70 arena with 17 enemies, barrels and pick-ups

struct Quiet {
    Quiet() { eng::log::setConsoleLevel(eng::log::Level::Error); }
} quiet;

std::unique_ptr<app::GameHost> boot(const std::string& scene, int level,
                                    const std::filesystem::path& save = {}) {
    auto host = std::make_unique<app::GameHost>();
    app::HostSettings s;
    s.contentDir = TANK_BENCH_CONTENT_DIR;
    s.saveDir = save;
    s.startScene = scene;
    s.startLevel = level;
    std::string error;
    if (!host->init(s, error)) return nullptr;
    return host;
}

int liveEnemies(eng::World& w) {
    int n = 0;
    for (DecreaseHealth* h : w.findObjectsOfType<DecreaseHealth>())
        n += !h->dielock && !(h->enemy ? h->enemy->destroyed() : h->gameObject().destroyed());
    return n;
}

// The busiest level with `tanks` enemy tanks in all (extra ones on random points of the mesh) and
// shells topped up to `shells` in flight before every frame.
struct BusyLevel {
    std::unique_ptr<app::GameHost> host;
    const eng::GameObject* shell = nullptr;
    std::mt19937 rng{5};
    int shells;

    BusyLevel(int tanks, int shellCount) : host(boot("RealGamePlay", kBusiestLevel)), shells(shellCount) {
        if (!host) return;
        for (int i = 0; i < 10; ++i) host->frame(kFrame);
        eng::World& w = host->world();
        // The player's tank cannot be hurt: the level must stay busy for the whole measurement.
        GameConstants::NoDamage = true;
        tank = host->content().findTemplate("EnemyTank");
        shell = host->content().findTemplate("EnemyShell");
        this->tanks = tanks;
        std::vector<DecreaseHealth*> enemies = w.findObjectsOfType<DecreaseHealth>();
        for (std::size_t i = static_cast<std::size_t>(tanks); i < enemies.size(); ++i)
            w.destroy(enemies[i]->enemy ? enemies[i]->enemy.get() : &enemies[i]->gameObject());
        for (int i = 0; i < 30; ++i) frame();
    }
    const eng::GameObject* tank = nullptr;
    int tanks = 0;

    // Enemies back to `tanks` (shells and barrels wear them down), shells back to `shells`.
    void topUpEnemies() {
        eng::World& w = host->world();
        auto* nav = eng::NavigationSystem::of(w);
        eng::nav::NavMesh* mesh = nav ? nav->mesh(w) : nullptr;
        std::uniform_real_distribution<float> coord(-32.f, 32.f);
        for (int n = liveEnemies(w), guard = 0; tank && mesh && n < tanks && guard < tanks * 20; ++guard) {
            auto at = mesh->nearestPoint({coord(rng), 0.f, coord(rng)});
            if (!at) continue;
            w.instantiate(*tank, *at + eng::vec3(0.f, 0.6f, 0.f), eng::kIdentity);
            ++n;
        }
    }

    int shellsInFlight() const { return static_cast<int>(host->world().findAllWithTag("Shell").size()); }
    void topUp() {
        topUpEnemies();
        eng::World& w = host->world();
        if (!shell) return;
        std::uniform_real_distribution<float> coord(-30.f, 30.f), angle(0.f, 360.f);
        for (int n = shellsInFlight(); n < shells; ++n)
            w.instantiate(*shell, eng::vec3(coord(rng), 1.2f, coord(rng)),
                          eng::eulerToQuat({0.f, angle(rng), 0.f}));
    }
    void frame() {
        topUp();
        host->frame(kFrame);
    }
};

void setCounters(benchmark::State& state, BusyLevel& level) {
    state.counters["enemies"] = liveEnemies(level.host->world());
    state.counters["shells"] = level.shellsInFlight();
    state.counters["objects"] = static_cast<double>(level.host->world().objectCount());
}

// One whole frame (1/60 s: input, scripts, a physics step five frames in six, routines, UI).
void BM_BusyLevelFrame(benchmark::State& state) {
    BusyLevel level(static_cast<int>(state.range(0)), 100);
    if (!level.host) return state.SkipWithError("the game did not boot");
    for (auto _ : state) {
        state.PauseTiming();
        level.topUp();
        state.ResumeTiming();
        level.host->frame(kFrame);
    }
    setCounters(state, level);
}
BENCHMARK(BM_BusyLevelFrame)->Arg(30)->Unit(benchmark::kMicrosecond);

// The baseline: one physics step of the same world (the wrapper over Bullet; the physics benchmark
// puts it within 1.0-1.08x of bare Bullet). A frame runs 5/6 of a step on average.
void BM_BusyLevelPhysicsStep(benchmark::State& state) {
    BusyLevel level(static_cast<int>(state.range(0)), 100);
    if (!level.host) return state.SkipWithError("the game did not boot");
    eng::phys::PhysicsWorld& physics = eng::PhysicsSystem::of(level.host->world())->physicsWorld();
    int steps = 0;
    for (auto _ : state) {
        physics.step(0.02f);
        if (++steps % 50 == 0) {  // keep the world as busy as the frame benchmark's
            state.PauseTiming();
            level.frame();
            state.ResumeTiming();
        }
    }
    setCounters(state, level);
    state.counters["bodies"] = static_cast<double>(physics.bodyCount());
}
BENCHMARK(BM_BusyLevelPhysicsStep)->Arg(30)->Unit(benchmark::kMicrosecond);

// Scaling: the frame with 10, 100 and 1,000 enemy tanks (shells kept at a hundred).
BENCHMARK(BM_BusyLevelFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The bot from a fresh save on one thread: simulated seconds per wall second.
void BM_AutoplaySpeed(benchmark::State& state) {
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        auto host = boot("", 0);
        if (!host) return state.SkipWithError("the game did not boot");
        app::Autoplay bot(1);
        auto t0 = std::chrono::steady_clock::now();
        const int frames = static_cast<int>(state.range(0)) * 60;
        for (int f = 0; f < frames; ++f) {
            bot.beforeFrame(host->world());
            host->frame(kFrame);
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        simulated += frames * static_cast<double>(kFrame);
        state.counters["levelsWon"] = bot.tally().levelsWon;
    }
    state.counters["simulatedPerWall"] = simulated / wall;
}
BENCHMARK(BM_AutoplaySpeed)->Arg(300)->Iterations(3)->Unit(benchmark::kMillisecond);

// Start-up with an empty save folder until the first frame of the menu has run.
void BM_StartUpToMenu(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        std::filesystem::path save =
            std::filesystem::temp_directory_path() /
            ("tank-bench-" + std::to_string(::getpid()) + "-" + std::to_string(run++));
        state.PauseTiming();
        std::filesystem::remove_all(save);
        state.ResumeTiming();
        auto host = boot("", 0, save);
        if (!host) return state.SkipWithError("the game did not boot");
        for (int f = 0; f < 600 && host->world().scenes().activeName() != "Menu"; ++f) host->frame(kFrame);
        host->frame(kFrame);
        state.PauseTiming();
        host.reset();
        std::filesystem::remove_all(save);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToMenu)->Iterations(10)->Unit(benchmark::kMillisecond);

// The busiest level's scene load: from the request to its first frame with the tank, the arena and
// the navigation mesh.
void BM_LevelLoad(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto host = boot("", 0);
        if (!host) return state.SkipWithError("the game did not boot");
        std::string error;
        state.ResumeTiming();
        game::prepareDirectStart(host->world(), "RealGamePlay", kBusiestLevel, error);
        bool ready = false;
        for (int f = 0; f < 600 && !ready; ++f) {
            host->frame(kFrame);
            ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
            ready = gm && gm->Player && gm->LevelGO;
        }
        if (auto* nav = eng::NavigationSystem::of(host->world())) nav->mesh(host->world());
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelLoad)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
