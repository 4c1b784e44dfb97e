// The web platform: the page's canvas with a WebGL 2 context, the browser's touches, mouse, keys,
// gamepads, resizes and page visibility as engine events, and the page's animation frames as the
// frame loop. Every browser call of the project is in this file and in platform_web.js (what
// emscripten's html5.h does not offer: the save folder's copies, full screen with landscape).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/web_input.h"
#include "engine/store/store.h"

// From platform_web.js.
extern "C" {
void tank_web_save_copy(void* platform);
void tank_web_set_fullscreen(int on);
int tank_web_fullscreen();
int tank_web_touch_screen();
void tank_web_picture_shown();
void tank_web_frame_time(double ms);
}

namespace eng::platform {

namespace {

constexpr const char* kCanvas = "#canvas";

class WebPlatform final : public Platform {
public:
    WebPlatform() {
        EmscriptenVisibilityChangeEvent v;
        away_ = emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS && v.hidden;
        fitCanvas();
        listen();
    }

    Size pixelSize() const override { return pixels_; }
    Size pointSize() const override { return points_; }
    bool gles() const override { return true; }

    // The browser shows what was drawn when the animation frame's call returns.
    void swap() override { tank_web_picture_shown(); }
    // Animation frames always follow the display; they cannot be made not to.
    bool setVsync(bool on) override { return on; }
    double refreshRate() const override { return 0.0; }  // browsers do not say

    void setFullscreen(bool on) override { tank_web_set_fullscreen(on ? 1 : 0); }
    bool fullscreen() const override { return tank_web_fullscreen() != 0; }
    bool putAway() const override { return away_; }
    std::string title() const override {
        const char* t = emscripten_get_window_title();
        return t ? t : "";
    }

    bool pollEvent(Event& out) override {
        if (pending_.empty() && !sampled_) {
            sampled_ = true;  // once per round of polls
            if (fitCanvas()) push(EventKind::Resized);
            samplePads();
        }
        if (pending_.empty()) {
            sampled_ = false;
            return false;
        }
        out = pending_.front();
        pending_.pop_front();
        return true;
    }

    double now() const override { return emscripten_get_now() / 1000.0; }
    // A page cannot sleep: the browser calls the frame function at its next animation frame.
    void waitUntil(double) override {}

    void keepSaved(Store& store) override {
        store_ = &store;
        store.setAfterWrite([this] { tank_web_save_copy(this); });
        tank_web_save_copy(this);  // a store made fresh at this start is kept too
    }

    // Animation frames call the frame function for as long as the page lives. The call never
    // returns: its caller's stack stays as it is, so what lives there lives on with the page.
    void run(const FrameFunction& frame) override {
        frame_ = frame;
        emscripten_set_main_loop_arg([](void* self) { static_cast<WebPlatform*>(self)->runFrame(); }, this, 0,
                                     1);
    }

    // Told by platform_web.js how the last copy of the save folder went.
    void saveCopied(const char* why) {
        if (store_) store_->setCopyProblem(why ? why : "");
    }

private:
    void runFrame() {
        if (ended_) return;
        const double start = emscripten_get_now();
        const bool quit = frame_().quit;
        tank_web_frame_time(emscripten_get_now() - start);
        if (!quit) return;
        ended_ = true;
        emscripten_cancel_main_loop();
        log::info("web: the game has ended");
    }

    void push(EventKind kind) {
        Event e;
        e.kind = kind;
        pending_.push_back(e);
    }

    // The canvas fills the page (its style says so); its drawing buffer is made as many pixels as
    // the screen shows there. True when that changed.
    bool fitCanvas() {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
        const double ratio = emscripten_get_device_pixel_ratio();
        const Size points{static_cast<int>(std::lround(cssW)), static_cast<int>(std::lround(cssH))};
        const Size pixels{std::max(1, static_cast<int>(std::lround(cssW * ratio))),
                          std::max(1, static_cast<int>(std::lround(cssH * ratio)))};
        if (pixels.width == pixels_.width && pixels.height == pixels_.height &&
            points.width == points_.width && points.height == points_.height)
            return false;
        emscripten_set_canvas_element_size(kCanvas, pixels.width, pixels.height);
        pixels_ = pixels;
        points_ = points;
        return true;
    }

    vec2 canvasPoint(long x, long y) const {
        return toScreenPixels({static_cast<float>(x), static_cast<float>(y)}, points_, pixels_);
    }

    void samplePads() {
        if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
        // The first pad on the standard layout is the one played with, until it goes.
        web::PadSample sample;
        const int count = emscripten_get_num_gamepads();
        for (int i = 0; i < count && !sample.connected; ++i) {
            if (padIndex_ >= 0 && i != padIndex_) continue;
            EmscriptenGamepadEvent g;
            if (emscripten_get_gamepad_status(i, &g) != EMSCRIPTEN_RESULT_SUCCESS || !g.connected) continue;
            if (std::strcmp(g.mapping, "standard") != 0) continue;
            if (padIndex_ < 0) log::info(std::string("web: gamepad ") + g.id);
            padIndex_ = i;
            sample.connected = true;
            for (std::size_t a = 0; a < sample.axes.size() && static_cast<int>(a) < g.numAxes; ++a)
                sample.axes[a] = g.axis[a];
            for (std::size_t b = 0; b < sample.buttons.size() && static_cast<int>(b) < g.numButtons; ++b) {
                sample.buttons[b] = g.analogButton[b];
                sample.pressed[b] = g.digitalButton[b] != 0;
            }
        }
        if (!sample.connected) padIndex_ = -1;
        padEvents_.clear();
        pads_.update(sample, padEvents_);
        pending_.insert(pending_.end(), padEvents_.begin(), padEvents_.end());
    }

    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
        auto* p = static_cast<WebPlatform*>(self);
        // A phone plays in full screen, turned to landscape: asked for at a touch, as browsers
        // allow it only then. Where the browser refuses, the page asks the player to turn it.
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART && tank_web_touch_screen() && !tank_web_fullscreen())
            tank_web_set_fullscreen(1);
        const EventKind kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? EventKind::TouchDown
                               : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? EventKind::TouchMove
                                                                    : EventKind::TouchUp;
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            Event ev;
            ev.kind = kind;
            ev.touch = t.identifier;
            ev.point = p->canvasPoint(t.targetX, t.targetY);
            p->pending_.push_back(ev);
        }
        return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
    }

    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
        auto* p = static_cast<WebPlatform*>(self);
        Event ev;
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            ev.kind = EventKind::PointerMove;
        } else {
            if (e->button != 0) return EM_FALSE;
            ev.kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EventKind::PointerDown : EventKind::PointerUp;
        }
        ev.point = p->canvasPoint(e->targetX, e->targetY);
        p->pending_.push_back(ev);
        return type != EMSCRIPTEN_EVENT_MOUSEMOVE;
    }

    static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
        auto* p = static_cast<WebPlatform*>(self);
        Event ev;
        ev.key = web::keyFromCode(e->code);
        if (ev.key == KeyCode::None) return EM_FALSE;  // the browser's own (reload, zoom, tools)
        ev.kind = type == EMSCRIPTEN_EVENT_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
        ev.repeat = e->repeat != 0;
        ev.shift = e->shiftKey != 0;
        p->pending_.push_back(ev);
        return web::keepFromBrowser(ev.key, e->ctrlKey || e->altKey || e->metaKey) ? EM_TRUE : EM_FALSE;
    }

    static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
        auto* p = static_cast<WebPlatform*>(self);
        const bool away = e->hidden != 0;
        if (away == p->away_) return EM_FALSE;
        p->away_ = away;
        p->push(away ? EventKind::PutAway : EventKind::BroughtBack);
        // A hidden page gets no animation frames: the front end hears of it now, so that it pauses
        // the sound before the page goes quiet rather than when it is shown again.
        if (away && p->frame_) p->runFrame();
        return EM_FALSE;
    }

    static EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* self) {
        static_cast<WebPlatform*>(self)->push(EventKind::FocusLost);
        return EM_FALSE;
    }

    static EM_BOOL onResize(int, const EmscriptenUiEvent*, void* self) {
        auto* p = static_cast<WebPlatform*>(self);
        if (p->fitCanvas()) p->push(EventKind::Resized);
        return EM_FALSE;
    }

    void listen() {
        emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, onTouch);
        emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, onTouch);
        emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, onTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, onTouch);
        emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, onMouse);
        emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, onMouse);
        // Let go anywhere: a drag that leaves the canvas still ends.
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
        emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibility);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onBlur);
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onResize);
    }

    Size pixels_, points_;
    bool away_ = false;
    bool sampled_ = false;
    int padIndex_ = -1;
    web::PadTracker pads_;
    std::vector<Event> padEvents_;
    std::deque<Event> pending_;
    FrameFunction frame_;
    bool ended_ = false;
    Store* store_ = nullptr;
};

}  // namespace

std::unique_ptr<Platform> Platform::create(const WindowSettings& settings, std::string& error) {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.alpha = EM_FALSE;  // the picture is opaque, whatever blending leaves in the buffer's alpha
    a.depth = EM_TRUE;
    a.stencil = EM_FALSE;
    a.antialias = EM_FALSE;  // as the desktop's window: no multisampling
    a.premultipliedAlpha = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &a);
    if (context <= 0) {
        error = "this browser gives the page no WebGL 2 (error " + std::to_string(context) + ")";
        return nullptr;
    }
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        error = "cannot make the page's WebGL 2 context current";
        emscripten_webgl_destroy_context(context);
        return nullptr;
    }
    emscripten_set_window_title(settings.title.c_str());
    if (settings.fullscreen) tank_web_set_fullscreen(1);
    return std::make_unique<WebPlatform>();
}

}  // namespace eng::platform

// Called by platform_web.js when a copy of the save folder to the browser's database has ended:
// `why` is empty when it worked.
extern "C" EMSCRIPTEN_KEEPALIVE void tank_web_save_copied(void* platform, const char* why) {
    static_cast<eng::platform::WebPlatform*>(platform)->saveCopied(why);
}
