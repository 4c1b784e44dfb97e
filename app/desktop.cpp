#include "app/desktop.h"

#include "app/autoplay.h"
#include "engine/input/input_script.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/game_host.h"
#include "engine/audio/audio_source.h"
#include "engine/core/frame_pacer.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/input/touch_input.h"
#include "engine/render/desktop_input.h"
#include "engine/render/gl_window.h"
#include "engine/render/renderer.h"
#include "engine/services/device.h"
#include "engine/ui/screen_fit.h"

namespace app {

namespace {

// The game always advances in the headless runner's 1/60 s frames, so that a level plays the same
// in the window as in tests and soak runs (physics, routines and timers see identical steps); the
// window draws once per display refresh and runs the game frames that real time owes (FramePacer).
constexpr double kFrame = eng::FramePacer::kFrame;

struct Desktop {
    GameHost host;
    std::unique_ptr<eng::render::GlWindow> window;
    std::unique_ptr<eng::render::Renderer> renderer;
    std::unique_ptr<eng::render::DesktopControls> controls;
    std::unique_ptr<Autoplay> bot;  // --autoplay: the bot plays in the window
    SDL_GameController* pad = nullptr;
    bool showFps = false;
    bool quit = false;
    bool away = false;  // the window is minimised or hidden

    eng::vec2 pixelSize() const {
        return {static_cast<float>(window->pixelWidth()), static_cast<float>(window->pixelHeight())};
    }
    eng::vec2 windowSize() const {
        return {static_cast<float>(window->windowWidth()), static_cast<float>(window->windowHeight())};
    }
    // The game's area of the window (letterboxed where the window's shape asks for it).
    eng::Screen& screen() { return *host.world().system<eng::Screen>(); }
    eng::vec2 areaSize() { return {static_cast<float>(screen().width), static_cast<float>(screen().height)}; }
    // A window point as a point of the game's area.
    eng::vec2 inArea(eng::vec2 windowPixel) {
        return windowPixel - eng::vec2(static_cast<float>(screen().x), static_cast<float>(screen().y));
    }
    eng::vec2 mousePoint(int x, int y) {
        return inArea(eng::render::DesktopControls::toScreen({static_cast<float>(x), static_cast<float>(y)},
                                                             windowSize(), pixelSize()));
    }
    eng::vec2 fingerPoint(float x, float y) {
        eng::vec2 px = pixelSize();
        return inArea({x * px.x, (1.f - y) * px.y});
    }
    void keepScreenSize() {
        if (auto* s = host.world().system<eng::Screen>())
            eng::fitScreen(*s, std::max(1, window->pixelWidth()), std::max(1, window->pixelHeight()));
    }
    // A minimised or hidden window puts the game away, as a phone does an app in the background:
    // the game stands still, its sound pauses and what was held is let go, until the window is back.
    void watchPutAway() {
        const Uint32 flags = SDL_GetWindowFlags(static_cast<SDL_Window*>(window->sdlWindow()));
        const bool now = (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
        if (now == away) return;
        away = now;
        if (auto* audio = eng::AudioService::of(host.world())) audio->system().setPaused(away);
        if (away) controls->releaseAll();
        eng::log::info(away ? "desktop: the window is put away; the game waits"
                            : "desktop: the window is back; the game goes on");
    }

    // A press on the test-ad overlay goes to the overlay, not the game.
    bool overlayTakes(eng::vec2 p) {
        return eng::render::Renderer::adOverlayClick(host.world(), p, areaSize());
    }

    void openPad(int index) {
        if (pad || !SDL_IsGameController(index)) return;
        pad = SDL_GameControllerOpen(index);
        if (pad) eng::log::info(std::string("desktop: gamepad ") + SDL_GameControllerName(pad));
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT: quit = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) controls->releaseAll();
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) keepScreenSize();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            if (down && e.key.repeat) break;
            if (down && e.key.keysym.sym == SDLK_F3) showFps = !showFps;
            if (down && e.key.keysym.sym == SDLK_F11) {
                window->setFullscreen(!window->fullscreen());
                keepScreenSize();
            }
            controls->key(e.key.keysym.sym, down, (e.key.keysym.mod & KMOD_SHIFT) != 0);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (overlayTakes(mousePoint(e.button.x, e.button.y))) break;
            controls->mouseDown(mousePoint(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) controls->mouseMove(mousePoint(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                controls->mouseUp();
            break;
        case SDL_FINGERDOWN:
            if (overlayTakes(fingerPoint(e.tfinger.x, e.tfinger.y))) break;
            controls->fingerDown(e.tfinger.fingerId, fingerPoint(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            controls->fingerMove(e.tfinger.fingerId, fingerPoint(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP: controls->fingerUp(e.tfinger.fingerId); break;
        case SDL_CONTROLLERDEVICEADDED: openPad(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (pad && SDL_GameControllerFromInstanceID(e.cdevice.which) == pad) {
                SDL_GameControllerClose(pad);
                pad = nullptr;
                controls->releaseAll();
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            controls->padAxis(e.caxis.axis, static_cast<float>(e.caxis.value) / 32767.f);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            controls->padButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default: break;
        }
    }

    void pollEvents() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        controls->update();
    }

    void step() {
        keepScreenSize();
        if (bot) bot->beforeFrame(host.world());
        host.frame(static_cast<float>(kFrame));
        host.countFrame();
        if (auto* d = host.world().system<eng::Device>(); d && d->quitRequested()) quit = true;
    }

    void draw() {
        const eng::Screen& s = screen();
        renderer->render(host.world(), s.width, s.height, s.x, s.y);
    }
};

}  // namespace

int runDesktop(const Options& options) {
    const bool screenshot = !options.screenshot.empty();
    if (screenshot && !options.frames) {
        std::fprintf(stderr, "tankgame: --screenshot needs --frames N\n");
        return 64;
    }
    Desktop d;
    HostSettings settings;
    settings.contentDir = options.contentDir.empty() ? defaultContentDir() : options.contentDir;
    settings.saveDir = options.saveDir.empty() ? defaultSaveDir() : options.saveDir;
    settings.seed = options.seed;
    settings.headless = false;
    settings.startScene = options.scene;
    settings.startLevel = options.level.value_or(0);
    settings.onlyRecordedLevels = true;

    eng::render::WindowSettings ws;
    ws.hidden = screenshot;
    ws.fullscreen = options.fullscreen && !screenshot;
    ws.vsync = !screenshot;
    if (options.windowWidth > 0) {
        ws.width = options.windowWidth;
        ws.height = options.windowHeight;
    }
    std::string error;
    d.window = eng::render::GlWindow::create(ws, error);
    if (!d.window) {
        std::fprintf(stderr,
                     "tankgame: cannot open a window: %s\n(run with --headless where there is no display)\n",
                     error.c_str());
        return 2;
    }
    eng::render::RendererSettings rs;
    rs.pictureFolder = settings.contentDir / "ui";
    d.renderer = eng::render::Renderer::create(rs, error);
    if (!d.renderer) {
        std::fprintf(stderr, "tankgame: the renderer does not work on %s: %s\n",
                     d.window->glVersion().c_str(), error.c_str());
        return 2;
    }
    if (!d.host.init(settings, error)) {
        std::fprintf(stderr, "tankgame: %s\n", error.c_str());
        return 2;
    }
    d.keepScreenSize();
    auto* input = d.host.world().system<eng::TouchInput>();
    if (!input) {
        std::fprintf(stderr, "tankgame: the game has no touch-input service\n");
        return 2;
    }
    d.controls = std::make_unique<eng::render::DesktopControls>(*input);
    if (options.autoplay) d.bot = std::make_unique<Autoplay>(options.seed);
    if (!options.input.empty()) {
        std::string scriptError;
        auto script = eng::InputScript::load(options.input.string(), &scriptError);
        if (!script) {
            std::fprintf(stderr, "tankgame: --input %s: %s\n", options.input.string().c_str(),
                         scriptError.c_str());
            return 2;
        }
        input->setScript(std::move(*script));
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) d.openPad(i);
    } else {
        eng::log::warn(std::string("desktop: no gamepad support: ") + SDL_GetError());
    }

    if (screenshot) {
        for (long long f = 0; f < *options.frames; ++f) {
            d.pollEvents();
            d.step();
            d.draw();
            if (f + 1 < *options.frames) d.window->swap();
        }
        if (*options.frames == 0) d.draw();
        bool ok = d.window->writePng(options.screenshot);
        if (ok)
            std::printf("tankgame: wrote %s (%dx%d, %lld frames)\n", options.screenshot.string().c_str(),
                        d.window->pixelWidth(), d.window->pixelHeight(), *options.frames);
        if (d.pad) SDL_GameControllerClose(d.pad);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        return ok ? 0 : 3;
    }

    // Optional run length, as the headless runner takes it (for trying the window from scripts).
    long long limit = -1;
    if (options.frames) limit = *options.frames;
    else if (options.seconds) limit = std::llround(*options.seconds / kFrame);

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto fpsStart = last;
    int fpsFrames = 0;
    std::string fpsText = "-- fps";
    eng::FramePacer pacer;
    while (!d.quit && (limit < 0 || static_cast<long long>(d.host.frames()) < limit)) {
        d.pollEvents();
        d.watchPutAway();
        auto now = Clock::now();
        const int due = pacer.framesDue(std::chrono::duration<double>(now - last).count(), d.away);
        last = now;
        if (d.away) {
            SDL_WaitEventTimeout(nullptr, 100);  // nothing to draw: sleep on the event queue
            last = fpsStart = Clock::now();
            fpsFrames = 0;
            continue;
        }
        for (int i = 0; i < due; ++i) d.step();
        ++fpsFrames;
        double span = std::chrono::duration<double>(now - fpsStart).count();
        if (span >= 0.5) {
            char line[96];
            std::snprintf(line, sizeof line, "%.0f fps  %.2f ms  %d draws",
                          static_cast<double>(fpsFrames) / span, span * 1000.0 / fpsFrames,
                          d.renderer->stats().drawCalls);
            fpsText = line;
            fpsStart = now;
            fpsFrames = 0;
        }
        d.renderer->setDiagnostics(d.showFps ? fpsText : std::string());
        d.draw();
        d.window->swap();
    }
    if (d.pad) SDL_GameControllerClose(d.pad);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    return 0;
}

}  // namespace app
