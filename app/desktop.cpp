#include "app/desktop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/autoplay.h"
#include "app/game_host.h"
#include "engine/audio/audio_source.h"
#include "engine/core/frame_pacer.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/input/touch_input.h"
#include "engine/platform/battery_saver.h"
#include "engine/render/desktop_input.h"
#include "engine/render/gl_window.h"
#include "engine/render/picture_watch.h"
#include "engine/render/renderer.h"
#include "engine/services/device.h"
#include "engine/store/store_system.h"
#include "engine/ui/screen_fit.h"

namespace app {

namespace {

using eng::platform::Event;
using eng::platform::EventKind;
using Clock = std::chrono::steady_clock;

// The game always advances in the headless runner's 1/60 s frames, so that a level plays the same
// in the window as in tests and soak runs (physics, routines and timers see identical steps).
constexpr double kFrame = eng::FramePacer::kFrame;

// Start-up figures count from here, before main: the program and its libraries are loaded by then.
const Clock::time_point kProcessStart = Clock::now();

double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Every thread's CPU time, the GL driver's included.
double cpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// The F3 counter: pictures a second and the time between them, over half-second spans.
class FpsCounter {
public:
    void restart(double now) {
        start_ = now;
        pictures_ = 0;
    }
    void picture(double now, int drawCalls) {
        ++pictures_;
        const double span = now - start_;
        if (span < 0.5) return;
        char line[96];
        std::snprintf(line, sizeof line, "%.0f fps  %.2f ms  %d draws", static_cast<double>(pictures_) / span,
                      span * 1000.0 / pictures_, drawCalls);
        text_ = line;
        restart(now);
    }
    const std::string& text() const { return text_; }

private:
    double start_ = 0.0;
    int pictures_ = 0;
    std::string text_ = "-- fps";
};

// What the window's report tells: how soon something was on screen, and what the menu costs while
// it is on screen (from its first picture until the game leaves it or the run ends).
class WindowFigures {
public:
    void picture(bool inMenu) {
        ++pictures_;
        if (firstPicture_ < 0.0) firstPicture_ = secondsSince(kProcessStart);
        if (inMenu && menuShown_ < 0.0) {
            menuShown_ = secondsSince(kProcessStart);
            menuStart_ = Clock::now();
            menuCpuStart_ = cpuSeconds();
        }
        if (!menuOver_ && menuShown_ >= 0.0) {
            if (inMenu) ++menuPictures_;
            else closeMenu();
        }
    }
    nlohmann::json json(const std::string& gl, const eng::FramePacer& pacer, double displayRate) {
        if (!menuOver_ && menuShown_ >= 0.0) closeMenu();
        nlohmann::json j;
        j["gl"] = gl;
        j["pictures"] = pictures_;
        j["batterySaver"] = pacer.batterySaver();
        j["displayRate"] = displayRate;
        j["drawRate"] = 1.0 / pacer.drawInterval();
        j["firstPictureSeconds"] = firstPicture_;
        j["menuShownSeconds"] = menuShown_;
        j["menu"] = {{"seconds", menuSeconds_}, {"cpuSeconds", menuCpu_}, {"pictures", menuPictures_}};
        return j;
    }

private:
    void closeMenu() {
        menuOver_ = true;
        menuSeconds_ = secondsSince(menuStart_);
        menuCpu_ = cpuSeconds() - menuCpuStart_;
    }

    long long pictures_ = 0;
    double firstPicture_ = -1.0;
    double menuShown_ = -1.0;
    Clock::time_point menuStart_;
    double menuCpuStart_ = 0.0;
    bool menuOver_ = false;
    long long menuPictures_ = 0;
    double menuSeconds_ = 0.0;
    double menuCpu_ = 0.0;
};

class Desktop {
public:
    explicit Desktop(const Options& options) : options_(options) {}

    // The window, the renderer and the game; a non-zero exit code when one cannot be had.
    int open();
    // --screenshot: --frames game frames, each drawn, and the last one written as a PNG.
    int screenshot();
    // The window's own loop, paced by the frame pacer, until the player quits or the run's length
    // (--frames or --seconds of game time) has been played.
    int play();

private:
    eng::platform::Platform& platform() { return window_->platform(); }
    // The game's area of the window (letterboxed where the window's shape asks for it).
    const eng::Screen& area() { return *host_.world().system<eng::Screen>(); }
    eng::vec2 areaSize() { return {static_cast<float>(area().width), static_cast<float>(area().height)}; }
    void keepScreenSize();
    // Handles every pending event; true when the window needs a picture whatever the game does.
    bool pumpEvents();
    bool handle(Event e);
    bool takenByOverlay(const Event& e);
    void putAway(bool away);
    bool batterySaver();
    eng::platform::FrameRequest frame();
    void step();
    void draw() { renderer_->render(host_.world(), area().width, area().height, area().x, area().y); }
    void present(bool asked);
    int finish();

    const Options options_;  // a copy: see runDesktop
    GameHost host_;
    std::unique_ptr<eng::render::GlWindow> window_;
    std::unique_ptr<eng::render::Renderer> renderer_;
    std::unique_ptr<eng::render::PictureWatch> watch_;
    std::unique_ptr<eng::render::DesktopControls> controls_;
    std::unique_ptr<Autoplay> bot_;  // --autoplay: the bot plays in the window
    eng::FramePacer pacer_;
    FpsCounter fps_;
    WindowFigures figures_;
    Clock::time_point started_ = Clock::now();
    long long limit_ = -1;  // game frames to run; -1 until the player quits
    bool showFps_ = false;
    bool quit_ = false;
};

int Desktop::open() {
    const bool shot = !options_.screenshot.empty();
    eng::platform::WindowSettings ws;
    ws.title = "Tank Battle";  // the game's name, as its menu shows it
    ws.hidden = shot;
    ws.fullscreen = options_.fullscreen && !shot;
    ws.vsync = !shot;
    if (options_.windowWidth > 0) {
        ws.width = options_.windowWidth;
        ws.height = options_.windowHeight;
    }
    std::string error;
    window_ = eng::render::GlWindow::create(ws, error);
    if (!window_) {
        std::fprintf(stderr,
                     "tankgame: cannot open a window: %s\n(run with --headless where there is no display)\n",
                     error.c_str());
        return 2;
    }
    eng::log::info("desktop: window \"" + window_->platform().title() + "\", " +
                   std::to_string(window_->pixelWidth()) + "x" + std::to_string(window_->pixelHeight()) +
                   ", " + window_->glVersion());
    HostSettings settings = hostSettings(options_);
    eng::render::RendererSettings rs;
    rs.pictureFolder = settings.contentDir / "ui";
    renderer_ = eng::render::Renderer::create(rs, error);
    if (!renderer_) {
        std::fprintf(stderr, "tankgame: the renderer does not work on %s: %s\n", window_->glVersion().c_str(),
                     error.c_str());
        return 2;
    }
    watch_ = std::make_unique<eng::render::PictureWatch>(rs);
    settings.soundDevice = true;
    if (!host_.init(settings, error)) {
        std::fprintf(stderr, "tankgame: %s\n", error.c_str());
        return 2;
    }
    if (auto* store = host_.world().system<eng::StoreSystem>()) platform().keepSaved(store->store());
    auto* input = host_.world().system<eng::TouchInput>();
    if (!input) {
        std::fprintf(stderr, "tankgame: the game has no touch-input service\n");
        return 2;
    }
    controls_ = std::make_unique<eng::render::DesktopControls>(*input);
    if (options_.autoplay) bot_ = std::make_unique<Autoplay>(options_.seed);
    if (options_.frames) limit_ = *options_.frames;
    else if (options_.seconds) limit_ = std::llround(*options_.seconds / kFrame);
    keepScreenSize();
    return 0;
}

void Desktop::keepScreenSize() {
    if (auto* s = host_.world().system<eng::Screen>())
        eng::fitScreen(*s, std::max(1, window_->pixelWidth()), std::max(1, window_->pixelHeight()));
}

bool Desktop::pumpEvents() {
    bool redraw = false;
    Event e;
    while (platform().pollEvent(e)) redraw = handle(e) || redraw;
    controls_->update();
    return redraw;
}

bool Desktop::handle(Event e) {
    switch (e.kind) {
    case EventKind::Quit: quit_ = true; return false;
    case EventKind::Resized:
        keepScreenSize();
        pacer_.setDisplayRate(platform().refreshRate());  // it may have moved to another display
        return true;
    case EventKind::Exposed: return true;
    case EventKind::PutAway: putAway(true); return false;
    case EventKind::BroughtBack: putAway(false); return true;
    case EventKind::KeyDown:
        if (!e.repeat && e.key == eng::KeyCode::F3) showFps_ = !showFps_;
        if (!e.repeat && e.key == eng::KeyCode::F11) {
            platform().setFullscreen(!platform().fullscreen());
            keepScreenSize();
        }
        break;
    case EventKind::PointerDown:
    case EventKind::PointerMove:
    case EventKind::PointerUp:
    case EventKind::TouchDown:
    case EventKind::TouchMove:
    case EventKind::TouchUp:
        // The game sees its own area: a letterboxed window's points start at the area's corner.
        e.point -= eng::vec2(static_cast<float>(area().x), static_cast<float>(area().y));
        break;
    default: break;
    }
    if (!takenByOverlay(e)) controls_->handle(e);
    return false;
}

// A press on the test-ad overlay goes to the overlay, not the game.
bool Desktop::takenByOverlay(const Event& e) {
    if (e.kind != EventKind::PointerDown && e.kind != EventKind::TouchDown) return false;
    return eng::render::Renderer::adOverlayClick(host_.world(), e.point, areaSize());
}

// A minimised or hidden window puts the game away, as a phone does an app in the background: the
// game stands still, its sound pauses and what was held is let go, until the window is back.
void Desktop::putAway(bool away) {
    if (auto* audio = eng::AudioService::of(host_.world())) audio->system().setPaused(away);
    if (away) controls_->releaseAll();
    else fps_.restart(platform().now());
    eng::log::info(away ? "desktop: the window is put away; the game waits"
                        : "desktop: the window is back; the game goes on");
}

bool Desktop::batterySaver() {
    if (options_.batterySaver) return true;
    auto* store = host_.world().system<eng::StoreSystem>();
    return store && eng::batterySaverOn(store->store());
}

void Desktop::step() {
    keepScreenSize();
    if (bot_) bot_->beforeFrame(host_.world());
    host_.frame(static_cast<float>(kFrame));
    host_.countFrame();
    if (auto* d = host_.world().system<eng::Device>(); d && d->quitRequested()) quit_ = true;
}

// A picture the same as the one on screen is not drawn again, unless the window asked for it: a
// still menu costs its game frames and a look at what they would draw, not a picture a frame.
void Desktop::present(bool asked) {
    std::string diagnostics = showFps_ ? fps_.text() : std::string();
    const bool changed =
        watch_->changed(host_.world(), area().width, area().height, diagnostics, {area().x, area().y});
    if (!changed && !asked) return;
    renderer_->setDiagnostics(std::move(diagnostics));
    draw();
    window_->swap();
    fps_.picture(platform().now(), renderer_->stats().drawCalls);
    figures_.picture(host_.world().scenes().activeName() == "Menu");
}

eng::platform::FrameRequest Desktop::frame() {
    const bool redraw = pumpEvents();
    if (quit_) return {true, 0.0};
    pacer_.setBatterySaver(batterySaver());
    const eng::FramePacer::Tick tick = pacer_.tick(platform().now(), platform().putAway(), redraw);
    for (int i = 0; i < tick.frames && !quit_; ++i) {
        step();
        if (limit_ >= 0 && static_cast<long long>(host_.frames()) >= limit_) quit_ = true;
    }
    if (tick.draw && !quit_) present(tick.asked);
    return {quit_, tick.wakeAt};
}

int Desktop::play() {
    pacer_.setDisplayRate(platform().refreshRate());
    fps_.restart(platform().now());
    if (limit_ == 0) return finish();
    platform().run([this] { return frame(); });
    return finish();
}

int Desktop::finish() {
    if (options_.report.empty()) return 0;
    const double simulated = static_cast<double>(host_.frames()) * kFrame;
    const auto addWindow = [&](nlohmann::json& report) {
        if (bot_) bot_->addToReport(report);
        report["window"] = figures_.json(window_->glVersion(), pacer_, platform().refreshRate());
    };
    std::string error;
    if (!writeReport(options_.report, host_.reportJson(simulated, secondsSince(started_), addWindow),
                     error)) {
        std::fprintf(stderr, "tankgame: %s\n", error.c_str());
        return 3;
    }
    return 0;
}

int Desktop::screenshot() {
    const long long frames = *options_.frames;
    for (long long f = 0; f < frames; ++f) {
        pumpEvents();
        step();
        draw();
        if (f + 1 < frames) window_->swap();
    }
    if (frames == 0) draw();
    if (!window_->writePng(options_.screenshot)) return 3;
    std::printf("tankgame: wrote %s (%dx%d, %lld frames)\n", options_.screenshot.string().c_str(),
                window_->pixelWidth(), window_->pixelHeight(), frames);
    std::fflush(stdout);  // the result line, before the GL driver's teardown at exit
    return 0;
}

}  // namespace

int runDesktop(const Options& options) {
    const bool shot = !options.screenshot.empty();
    if (shot && !options.frames) {
        std::fprintf(stderr, "tankgame: --screenshot needs --frames N\n");
        return 64;
    }
    // Diagnostic lines are for developers: shown only when asked for, as in the headless runner.
    if (!options.verbose) eng::log::setConsoleLevel(eng::log::Level::Warning);
    // On the heap, with its own copy of the options: in a browser play() never returns, and the
    // stack it was called from is used again by each animation frame.
    auto desktop = std::make_unique<Desktop>(options);
    if (const int failed = desktop->open()) return failed;
    return shot ? desktop->screenshot() : desktop->play();
}

}  // namespace app
