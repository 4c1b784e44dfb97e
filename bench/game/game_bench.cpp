// The whole game under load, booted as the runner boots it (content, every system, a save folder).
// A level's peak memory is measured on the runner itself: see docs/performance.md.
// A busy level is the busiest arena with extra enemy tanks and shells kept at a hundred in flight;
// Bullet's own step inside its frames is the baseline.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/game_host.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_world.h"
#include "game/arena/health.h"
#include "game/arena/power_up.h"
#include "game/core/game_constants.h"
#include "game/game.h"
#include "game/level/game_manager.h"
#include "game/level/level_stats.h"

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

// The object that goes when an enemy dies: its `enemy` root where it names one, else its own.
eng::GameObject& enemyRoot(DecreaseHealth& h) {
    return h.enemy ? *h.enemy : h.gameObject();
}

bool alive(const eng::Ref<DecreaseHealth>& h) {
    return h && !h->dielock && !enemyRoot(*h).destroyed();
}

// The busiest level with `tanks` enemy tanks in all (extra ones on random points of the mesh) and
// shells topped up to `shells` in flight before every frame. The world is kept in a steady state:
// the level never completes (its count of enemies alive is kept high), and the power-ups the dead
// enemies drop are cleared beyond the level's own few, so a long run measures the same frame as a
// short one.
struct BusyLevel {
    std::unique_ptr<app::GameHost> host;
    const eng::GameObject* tank = nullptr;
    const eng::GameObject* shell = nullptr;
    std::vector<eng::Ref<DecreaseHealth>> enemies;
    std::vector<eng::Ref<eng::GameObject>> shellsFlying;
    std::mt19937 rng{5};
    int tanks, shells;

    // fieldSide > 0: the arena gives way to an open floor that many units on a side.
    BusyLevel(int tankCount, int shellCount, float fieldSide = 0.f)
        : host(boot("RealGamePlay", kBusiestLevel)), tanks(tankCount), shells(shellCount) {
        if (!host) return;
        for (int i = 0; i < 10; ++i) host->frame(kFrame);
        eng::World& w = host->world();
        if (fieldSide > 0.f) makeField(fieldSide);
        // The player's tank cannot be hurt: the level must stay busy for the whole measurement.
        GameConstants::NoDamage = true;
        tank = host->content().findTemplate("EnemyTank");
        shell = host->content().findTemplate("EnemyShell");
        if (auto* stats = w.findObjectOfType<LevelStats>()) stats->Alive = 1 << 30;
        std::vector<DecreaseHealth*> found = w.findObjectsOfType<DecreaseHealth>();
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (i < static_cast<std::size_t>(tanks)) enemies.emplace_back(found[i]);
            else w.destroy(&enemyRoot(*found[i]));
        }
        for (int i = 0; i < 30; ++i) frame();
    }

    int liveEnemies() const { return static_cast<int>(std::count_if(enemies.begin(), enemies.end(), alive)); }
    int shellsInFlight() const {
        return static_cast<int>(std::count_if(shellsFlying.begin(), shellsFlying.end(),
                                              [](const auto& s) { return s && !s->destroyed(); }));
    }

    // Enemies back to `tanks` (shells and barrels wear them down), shells back to `shells`,
    // dropped power-ups back to a handful.
    void topUp() {
        eng::World& w = host->world();
        std::erase_if(enemies, [](const auto& h) { return !alive(h); });
        auto* nav = eng::NavigationSystem::of(w);
        eng::nav::NavMesh* mesh = nav ? nav->mesh(w) : nullptr;
        std::uniform_real_distribution<float> coord(-reach, reach);
        for (int guard = 0; tank && mesh && static_cast<int>(enemies.size()) < tanks && guard < tanks * 20;
             ++guard) {
            auto at = mesh->nearestPoint({coord(rng), 0.f, coord(rng)});
            if (!at) continue;
            eng::GameObject* copy = w.instantiate(*tank, *at + eng::vec3(0.f, 0.6f, 0.f), eng::kIdentity);
            if (auto* h = copy->getComponentInChildren<DecreaseHealth>(true)) enemies.emplace_back(h);
        }
        std::erase_if(shellsFlying, [](const auto& s) { return !s || s->destroyed(); });
        std::uniform_real_distribution<float> at(-reach + 2.f, reach - 2.f), angle(0.f, 360.f);
        while (shell && static_cast<int>(shellsFlying.size()) < shells)
            shellsFlying.emplace_back(w.instantiate(*shell, eng::vec3(at(rng), 1.2f, at(rng)),
                                                    eng::eulerToQuat({0.f, angle(rng), 0.f})));
        if (++topUps % 60 == 0) {
            std::vector<PowerUp*> dropped = w.findObjectsOfType<PowerUp>();
            for (std::size_t i = kPowerUpsKept; i < dropped.size(); ++i) w.destroy(&dropped[i]->gameObject());
        }
    }
    void frame() {
        topUp();
        host->frame(kFrame);
    }

private:
    // The arena's floor, walls, crates, lava, barrels and enemies go; a floor of side x side
    // takes their place (made before they go, so the player's tank never falls), and the
    // navigation mesh is built again over it when next asked for.
    void makeField(float side) {
        eng::World& w = host->world();
        ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
        if (!gm || !gm->LevelGO) return;
        eng::GameObject* field = w.createObject("Field");
        field->setLayer(eng::Layers::index("Ground"));
        field->transform().setPosition({0.f, -0.5f, 0.f});
        field->addComponent<eng::BoxCollider>()->size = {side, 1.f, side};
        const std::vector<eng::Transform*> arena = gm->LevelGO->transform().children();
        for (eng::Transform* child : arena) w.destroy(&child->gameObject());
        host->frame(kFrame);
        reach = side / 2.f - 3.f;
    }

    static constexpr std::size_t kPowerUpsKept = 8;
    int topUps = 0;
    float reach = 32.f;  // tanks and shells are placed within this of the middle, both ways
};

void setCounters(benchmark::State& state, BusyLevel& level) {
    state.counters["enemies"] = level.liveEnemies();
    state.counters["shells"] = level.shellsInFlight();
    state.counters["objects"] = static_cast<double>(level.host->world().objectCount());
    float farthest = 0.f;  // from the middle: how far the tanks spread
    for (const auto& e : level.enemies)
        if (alive(e)) {
            const eng::vec3 p = enemyRoot(*e).transform().position();
            farthest = std::max({farthest, std::abs(p.x), std::abs(p.z)});
        }
    state.counters["farthest"] = farthest;
}

// One whole frame (1/60 s: input, scripts, a physics step five frames in six, routines, UI), over
// a fixed run of frames so that every repetition measures the same stretch of play. The baseline
// is Bullet's own step inside those same frames (the time spent in btDiscreteDynamicsWorld's
// stepSimulation, on the very world the frame steps), so "ratio" is the whole frame against the
// bare physics step it contains.
void measureFrames(benchmark::State& state, BusyLevel& level) {
    if (!level.host) return state.SkipWithError("the game did not boot");
    eng::PhysicsSystem& system = *eng::PhysicsSystem::of(level.host->world());
    const eng::phys::PhysicsWorld& physics = system.physicsWorld();
    const double bulletBefore = physics.stepStats().bulletSeconds;
    const double physicsBefore = system.fixedStepSeconds();
    double frameSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        level.topUp();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        level.host->frame(kFrame);
        frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    setCounters(state, level);
    const double bullet = physics.stepStats().bulletSeconds - bulletBefore;
    const auto frames = static_cast<double>(state.iterations());
    state.counters["bulletUs"] = bullet / frames * 1e6;
    state.counters["ratio"] = bullet > 0.0 ? frameSeconds / bullet : 0.0;
    // Our whole physics step (pose sync, Bullet's step, contact events) against Bullet's step; the
    // body creation and pose sync that the enemies' sight queries bring forward are not in it.
    const double ours = system.fixedStepSeconds() - physicsBefore;
    state.counters["physicsRatio"] = bullet > 0.0 ? ours / bullet : 0.0;
}
void BM_BusyLevelFrame(benchmark::State& state) {
    BusyLevel level(static_cast<int>(state.range(0)), 100);
    measureFrames(state, level);
}
// Ten seconds of play; 10, 100 and 1,000 enemy tanks in the same arena (shells kept at a hundred),
// where 1,000 tanks stand packed against one another.
BENCHMARK(BM_BusyLevelFrame)->Arg(30)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyLevelFrame)->Arg(10)->Arg(100)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyLevelFrame)->Arg(1000)->Iterations(60)->Unit(benchmark::kMicrosecond);

// Scaling at the busy level's density, 30 tanks to 70 x 70: n tanks on an open field 70 * sqrt(n / 30)
// on a side, a hundred shells spread over it.
void BM_FieldFrame(benchmark::State& state) {
    const int tanks = static_cast<int>(state.range(0));
    BusyLevel level(tanks, 100, 70.f * std::sqrt(static_cast<float>(tanks) / 30.f));
    measureFrames(state, level);
}
BENCHMARK(BM_FieldFrame)->Arg(10)->Arg(100)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldFrame)->Arg(1000)->Iterations(300)->Unit(benchmark::kMicrosecond);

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

// Frames until the level scene's first frame with the tank and the arena has run (a manager that
// `previous` names does not count), then the navigation mesh; false when that never comes.
bool untilLevelReady(app::GameHost& host, const eng::Ref<ZuvTankGameManager>& previous = {}) {
    bool ready = false;
    for (int f = 0; f < 600 && !ready; ++f) {
        host.frame(kFrame);
        ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
        ready = gm && gm != previous.get() && gm->Player && gm->LevelGO;
    }
    if (auto* nav = eng::NavigationSystem::of(host.world())) return ready && nav->mesh(host.world());
    return ready;
}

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
        if (!untilLevelReady(*host)) return state.SkipWithError("the level did not start");
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelLoad)->Iterations(10)->Unit(benchmark::kMillisecond);

// The same level loaded again in the same game (a retry): the arena's navigation mesh is the one
// built for the first load.
void BM_LevelReload(benchmark::State& state) {
    int kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto host = boot("", 0);
        if (!host) return state.SkipWithError("the game did not boot");
        std::string error;
        game::prepareDirectStart(host->world(), "RealGamePlay", kBusiestLevel, error);
        if (!untilLevelReady(*host)) return state.SkipWithError("the level did not start");
        const eng::Ref<ZuvTankGameManager> first = ZuvTankGameManager::Instance;
        state.ResumeTiming();
        host->world().scenes().loadAsync("RealGamePlay");
        if (!untilLevelReady(*host, first)) return state.SkipWithError("the level did not start again");
        state.PauseTiming();
        kept += eng::NavigationSystem::of(host->world())->reuseCount();
        host.reset();
        state.ResumeTiming();
    }
    state.counters["meshesKept"] = static_cast<double>(kept) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LevelReload)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
