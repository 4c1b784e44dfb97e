// The CPU side of a frame of a busy level: 30 tanks and a number of shells in flight, drawn from
// the real game's level scene. Draw calls are reported as a counter: they must not grow with the
// number of shells.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <epoxy/gl.h>

#include "app/game_host.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/render/draw_list.h"
#include "engine/render/gl_window.h"
#include "engine/render/renderer.h"

namespace {

struct BusyLevel {
    std::unique_ptr<eng::render::GlWindow> window;
    std::unique_ptr<eng::render::Renderer> renderer;
    app::GameHost host;
    bool ok = false;
    std::string error;

    explicit BusyLevel(int shells) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        eng::render::WindowSettings ws;
        ws.hidden = true;
        ws.vsync = false;
        window = eng::render::GlWindow::create(ws, error);
        if (!window) return;
        renderer = eng::render::Renderer::create({}, error);
        if (!renderer) return;
        app::HostSettings s;
        s.contentDir = "content";
        s.startScene = "RealGamePlay";
        s.startLevel = 5;
        if (!host.init(s, error)) return;
        eng::World& w = host.world();
        for (int i = 0; i < 30; ++i) host.frame(1.f / 60);
        eng::GameObject* player = w.findWithTag("Player");
        const eng::GameObject* shell = host.content().findTemplate("ShellT1");
        if (!player || !shell) {
            error = "no player tank or no ShellT1 template";
            return;
        }
        // 30 tanks: the player's and 29 copies on a grid; the shells above the arena.
        for (int i = 1; i < 30; ++i)
            w.instantiate(*player,
                          eng::vec3(static_cast<float>(i % 6) * 6.f - 15.f, 0.5f,
                                    static_cast<float>(i / 6) * 6.f - 12.f),
                          eng::kIdentity);
        for (int i = 0; i < shells; ++i)
            w.instantiate(*shell,
                          eng::vec3(static_cast<float>(i % 10) * 2.f - 10.f, 1.5f,
                                    static_cast<float>(i / 10) * 2.f - 10.f),
                          eng::kIdentity);
        ok = true;
    }
};

void BM_BuildSceneDrawList(benchmark::State& state) {
    BusyLevel level(static_cast<int>(state.range(0)));
    if (!level.ok) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    eng::render::SceneDrawList list;
    for (auto _ : state) {
        eng::render::buildSceneDrawList(level.host.world(), {1280, 720}, list);
        benchmark::DoNotOptimize(list.batches.data());
    }
    state.counters["batches"] = static_cast<double>(list.drawnBatchCount());
    state.counters["instances"] = static_cast<double>(list.instanceCount());
}
BENCHMARK(BM_BuildSceneDrawList)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

// The engine's CPU work of a frame: scene instance lists, UI vertex lists, instance packing.
void BM_FramePreparation(benchmark::State& state) {
    BusyLevel level(static_cast<int>(state.range(0)));
    if (!level.ok) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    for (auto _ : state) level.renderer->prepare(level.host.world(), 1280, 720);
    state.counters["batches"] = static_cast<double>(level.renderer->sceneList().drawnBatchCount());
}
BENCHMARK(BM_FramePreparation)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

// A whole frame's submission: scene lists, UI lists, uploads and GL calls, without waiting for the
// GPU (the frame is finished outside the timed part). With Mesa's software rasteriser this includes
// the driver's own vertex work on the calling thread, which a hardware GPU does not add.
void BM_RenderSubmission(benchmark::State& state) {
    BusyLevel level(static_cast<int>(state.range(0)));
    if (!level.ok) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    const int w = level.window->pixelWidth(), h = level.window->pixelHeight();
    level.renderer->render(level.host.world(), w, h);
    glFinish();
    for (auto _ : state) {
        level.renderer->render(level.host.world(), w, h);
        state.PauseTiming();
        glFinish();
        level.window->swap();
        state.ResumeTiming();
    }
    const auto& stats = level.renderer->stats();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["meshInstances"] = stats.meshInstances;
    state.counters["uiQuads"] = stats.uiQuads;
}
BENCHMARK(BM_RenderSubmission)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
