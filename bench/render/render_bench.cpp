// Drawing the busy level at 1280 x 720: the real game's level scene with its arena, 30 enemy tanks
// with their health bars in view, 100 shells in flight, explosions' particles and the HUD. The
// frame's cost is taken apart:
//   BM_EngineCpu     our own CPU work: draw lists, the shadow map's fit, the UI's vertices;
//   BM_DriverSubmit  the GL calls of every pass with their uploads, until the driver returns (the
//                    driver's CPU side; with Mesa's software rasteriser it includes vertex work a
//                    hardware GPU does itself); our loop round its dozen or so calls is a sliver;
//   BM_DrawnFrame    frames one after another as the window draws them: render, then the swap's
//                    flush, so the driver rasterises one frame while we submit the next; "fps" is
//                    the frame rate the driver keeps up (with two llvmpipe threads unless
//                    LP_NUM_THREADS says otherwise, standing in for a low-end phone; the offscreen
//                    driver's swap shows nothing, so the frame is flushed explicitly, as a real
//                    swap does);
//   BM_FrameLatency  one frame from the first call to its finished pixels (glFinish), unpipelined.
// Draw calls are counters: they do not grow with the number of shells.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/game_host.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/render/draw_list.h"
#include "engine/render/gl_window.h"
#include "engine/render/renderer.h"
#include "engine/store/store_system.h"

namespace {

using eng::vec3;

const int kShadowMapSize = eng::render::RendererSettings{}.shadowMapSize;

struct BusyLevel {
    std::unique_ptr<eng::render::GlWindow> window;
    std::unique_ptr<eng::render::Renderer> renderer;
    app::GameHost host;
    bool ok = false;
    std::string error;

    BusyLevel(int shells, int shadowMapSize) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);  // x11 under Xvfb adds the display copy
        setenv("LP_NUM_THREADS", "2", 0);           // llvmpipe as a low-end phone GPU, unless told
        eng::render::WindowSettings ws;
        ws.hidden = true;
        ws.vsync = false;
        window = eng::render::GlWindow::create(ws, error);
        if (!window) return;
        eng::render::RendererSettings rs;
        rs.shadowMapSize = shadowMapSize;
        renderer = eng::render::Renderer::create(rs, error);
        if (!renderer) return;
        app::HostSettings s;
        s.contentDir = "content";
        s.startScene = "RealGamePlay";
        s.startLevel = 28;  // the busiest arena: 70 x 70
        if (!host.init(s, error)) return;
        eng::World& w = host.world();
        if (auto* screen = w.system<eng::Screen>()) {
            screen->width = window->pixelWidth();
            screen->height = window->pixelHeight();
        }
        w.system<eng::StoreSystem>()->store().setInt("GamePlayTut", 1);
        for (int i = 0; i < 30; ++i) host.frame(1.f / 60);
        eng::GameObject* player = w.findWithTag("Player");
        const eng::GameObject* tank = host.content().findTemplate("EnemyTank");
        const eng::GameObject* twin = host.content().findTemplate("EnemyTwinTank");
        const eng::GameObject* shell = host.content().findTemplate("EnemyShell");
        const eng::GameObject* blast = host.content().findTemplate("HitExplosion");
        if (!player || !tank || !twin || !shell || !blast) {
            error = "no player tank or no enemy, shell or explosion template";
            return;
        }
        // Enemies made up to 30 on a grid ahead of the player, where the camera sees them.
        const vec3 at = player->transform().position();
        int enemies = static_cast<int>(w.findAllWithTag("Enemy").size());
        for (int i = 0; enemies < 30; ++i, ++enemies)
            w.instantiate(i % 2 ? *twin : *tank,
                          at + vec3(static_cast<float>(i % 6) * 7.f - 17.5f, 0.f,
                                    12.f + static_cast<float>(i / 6) * 7.f),
                          eng::eulerToQuat({0, 180, 0}));
        for (int i = 0; i < 8; ++i)
            w.instantiate(*blast, at + vec3(static_cast<float>(i) * 4.f - 14.f, 1.f, 10.f), eng::kIdentity);
        for (int i = 0; i < 4; ++i) host.frame(1.f / 60);
        for (int i = 0; i < shells; ++i)
            w.instantiate(*shell,
                          at + vec3(static_cast<float>(i % 10) * 3.f - 13.5f, 1.5f,
                                    8.f + static_cast<float>(i / 10) * 3.f),
                          eng::kIdentity);
        renderer->render(w, window->pixelWidth(), window->pixelHeight());
        glFinish();
        ok = true;
    }
    void counters(benchmark::State& state) const {
        const auto& stats = renderer->stats();
        state.counters["drawCalls"] = stats.drawCalls;
        state.counters["shadowDraws"] = stats.shadowDrawCalls;
        state.counters["meshes"] = stats.meshInstances;
        state.counters["particles"] = stats.particles;
        state.counters["uiQuads"] = stats.uiQuads;
    }
};

#define BUSY_LEVEL(state)                                                                     \
    BusyLevel level(static_cast<int>(state.range(0)),                                         \
                    state.range(1) >= 0 ? static_cast<int>(state.range(1)) : kShadowMapSize); \
    if (!level.ok) {                                                                          \
        state.SkipWithError(level.error.c_str());                                             \
        return;                                                                               \
    }

void BM_SceneDrawList(benchmark::State& state) {
    BUSY_LEVEL(state)
    eng::render::SceneDrawList list;
    for (auto _ : state) {
        eng::render::buildSceneDrawList(level.host.world(), {1280, 720}, list);
        benchmark::DoNotOptimize(list.batches.data());
    }
    state.counters["batches"] = static_cast<double>(list.drawnBatchCount());
    state.counters["casterBatches"] = static_cast<double>(list.casterBatchCount());
    state.counters["instances"] = static_cast<double>(list.instanceCount());
}
BENCHMARK(BM_SceneDrawList)->Args({0, -1})->Args({100, -1})->Unit(benchmark::kMicrosecond);

void BM_EngineCpu(benchmark::State& state) {
    BUSY_LEVEL(state)
    const int w = level.window->pixelWidth(), h = level.window->pixelHeight();
    for (auto _ : state) level.renderer->prepare(level.host.world(), w, h);
    level.renderer->submit(w, h);
    glFinish();
    level.counters(state);
}
BENCHMARK(BM_EngineCpu)->Args({0, -1})->Args({100, -1})->Unit(benchmark::kMicrosecond);

void BM_DriverSubmit(benchmark::State& state) {
    BUSY_LEVEL(state)
    const int w = level.window->pixelWidth(), h = level.window->pixelHeight();
    level.renderer->prepare(level.host.world(), w, h);
    for (auto _ : state) {
        level.renderer->submit(w, h);
        state.PauseTiming();
        glFinish();
        level.window->swap();
        state.ResumeTiming();
    }
    level.counters(state);
}
BENCHMARK(BM_DriverSubmit)->Args({0, -1})->Args({100, -1})->Unit(benchmark::kMicrosecond);

void BM_DrawnFrame(benchmark::State& state) {
    BUSY_LEVEL(state)
    const int w = level.window->pixelWidth(), h = level.window->pixelHeight();
    for (auto _ : state) {
        level.renderer->render(level.host.world(), w, h);
        glFlush();
        level.window->swap();
    }
    glFinish();
    level.counters(state);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["width"] = w;
    state.counters["height"] = h;
}
// The second argument is the shadow map's size (0: no shadows).
BENCHMARK(BM_DrawnFrame)
    ->Args({100, -1})
    ->Args({100, 2048})
    ->Args({100, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FrameLatency(benchmark::State& state) {
    BUSY_LEVEL(state)
    const int w = level.window->pixelWidth(), h = level.window->pixelHeight();
    for (auto _ : state) {
        level.renderer->render(level.host.world(), w, h);
        glFinish();
        level.window->swap();
    }
    level.counters(state);
}
BENCHMARK(BM_FrameLatency)->Args({100, -1})->Args({100, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
