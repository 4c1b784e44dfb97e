// The desktop platform: an SDL2 window with an OpenGL context, SDL's events as engine events, and
// SDL's game controllers. Every SDL call of the project is in this file.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <deque>

#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace eng::platform {

namespace {

// Letters, digits and function keys are mapped by their distance from the first of their run, so
// KeyCode must keep A to Z, Alpha0 to Alpha9 and F1 to F12 consecutive and in order: SDLK_c is 2
// past SDLK_a and becomes KeyCode::A + 2. A key that ends as None is dropped by translateKey.
KeyCode keyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: return KeyCode::Return;
    // Shares Return with the main key, so nothing past this point can tell the two apart.
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_AC_BACK: return KeyCode::Escape;  // a phone's back button
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    default: return KeyCode::None;
    }
}

// False means the engine has no such axis; `out` is then left as it was and translatePad drops the
// event.
bool padAxisFromSdl(Uint8 axis, PadAxis& out) {
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: out = PadAxis::LeftX; return true;
    case SDL_CONTROLLER_AXIS_LEFTY: out = PadAxis::LeftY; return true;
    case SDL_CONTROLLER_AXIS_RIGHTX: out = PadAxis::RightX; return true;
    case SDL_CONTROLLER_AXIS_RIGHTY: out = PadAxis::RightY; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: out = PadAxis::LeftTrigger; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: out = PadAxis::RightTrigger; return true;
    default: return false;
    }
}

// Same contract as padAxisFromSdl. The directional pad, the stick clicks and the guide button have
// no case here and are not reported.
bool padButtonFromSdl(Uint8 button, PadButton& out) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: out = PadButton::A; return true;
    case SDL_CONTROLLER_BUTTON_B: out = PadButton::B; return true;
    case SDL_CONTROLLER_BUTTON_X: out = PadButton::X; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = PadButton::Y; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = PadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_START: out = PadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = PadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = PadButton::RightShoulder; return true;
    default: return false;
    }
}

// Tries one kind of context; on failure leaves no window behind.
bool tryContext(const WindowSettings& s, bool gles, SDL_Window*& window, SDL_GLContext& context) {
    // GL attributes are global to SDL and outlive a failed attempt, so each try starts from the
    // defaults. They must be set before SDL_CreateWindow, because the window's pixel format is
    // chosen from them; that is also why the second kind of context gets a window of its own.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // High density is allowed, so the drawable can hold more pixels than the window has units;
    // mousePoint has to scale for that.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width,
                              s.height, flags);
    if (!window) return false;
    context = SDL_GL_CreateContext(window);
    if (!context) {
        // The caller's pointer is cleared along with the window, so a failed try hands back
        // nothing that needs releasing.
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    return true;
}

// Owns the window, its context and at most one open gamepad. SDL events pass through translate
// into pending_, and pollEvent hands them out from there in order; one SDL event may add no engine
// event or more than one.
class SdlPlatform final : public Platform {
public:
    // Takes over a live window and context, which the destructor releases.
    SdlPlatform(SDL_Window* window, SDL_GLContext context, bool gles, bool fullscreen)
        : window_(window), context_(context), gles_(gles), fullscreen_(fullscreen) {
        // Sets the starting point without queuing an event: a window created hidden answers
        // putAway() with true at once, and PutAway or BroughtBack follow only when that changes.
        away_ = isAway();
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
            padsReady_ = true;
            // openPad does nothing once a pad is open, so the first usable one wins. SDL also
            // announces pads already plugged in as added devices, and the same check keeps
            // PadConnected from being queued twice for them.
            for (int i = 0; i < SDL_NumJoysticks(); ++i) openPad(i);
        } else {
            log::warn(std::string("desktop: no gamepad support: ") + SDL_GetError());
        }
    }

    // The pad is closed before its subsystem and the context before its window, since each depends
    // on the one that goes after it.
    ~SdlPlatform() override {
        if (pad_) SDL_GameControllerClose(pad_);
        if (padsReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        // The video subsystem stays, with the GL driver Platform::create keeps loaded.
    }

    Size pixelSize() const override {
        Size s;
        SDL_GL_GetDrawableSize(window_, &s.width, &s.height);
        return s;
    }
    Size pointSize() const override {
        Size s;
        SDL_GetWindowSize(window_, &s.width, &s.height);
        return s;
    }
    bool gles() const override { return gles_; }

    void swap() override { SDL_GL_SwapWindow(window_); }

    bool setVsync(bool on) override {
        if (!on) return SDL_GL_SetSwapInterval(0) == 0;
        // Late swaps tear where the display allows it, else plain vsync.
        return SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    }

    double refreshRate() const override {
        SDL_DisplayMode mode;
        const int display = SDL_GetWindowDisplayIndex(window_);
        // A failed lookup and a rate SDL leaves at 0 both come out as 0, the "not known" answer.
        if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0.0;
        return mode.refresh_rate > 0 ? mode.refresh_rate : 0.0;
    }

    void setFullscreen(bool on) override {
        // The flag follows only a switch that succeeded, so fullscreen() keeps giving the previous
        // mode after a refusal.
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
        else log::warn(std::string("desktop: cannot switch full screen: ") + SDL_GetError());
    }
    bool fullscreen() const override { return fullscreen_; }
    std::string title() const override { return SDL_GetWindowTitle(window_); }
    bool putAway() const override { return away_; }

    bool pollEvent(Event& out) override {
        // Keeps reading until something is queued, because an SDL event may translate to nothing
        // (an unmapped key, a right click). Stopping at the first such event would answer false
        // while others still wait.
        while (pending_.empty()) {
            SDL_Event e;
            if (!SDL_PollEvent(&e)) {
                // SDL's queue has run dry, which makes this the moment to notice a window put away
                // without an event. The change may itself queue one, hence the second look at
                // pending_.
                watchPutAway();
                if (pending_.empty()) return false;
                break;
            }
            translate(e);
        }
        out = pending_.front();
        pending_.pop_front();
        return true;
    }

    double now() const override {
        // The clock's zero point is arbitrary, so only differences between two readings mean
        // anything. FrameRequest::wakeAt is on this same clock.
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    void waitUntil(double time) override {
        // May return before `time`: an event ends the wait, and one wait lasts at most a second.
        // With 0.0162 s left it waits 17 ms; with 5 s left it waits 1000 ms and run() calls the
        // frame function early. The cap also keeps a huge wakeAt within int range and lets the
        // put-away state be looked at again.
        const double left = time - now();
        if (left <= 0.0) return;
        // Rounded up: waking a little late costs nothing, waking early spins until the time.
        const int ms = static_cast<int>(std::min(std::ceil(left * 1000.0), 1000.0));
        // With a null event SDL leaves what arrived in its queue, where pollEvent finds it. Events
        // already moved to pending_ do not shorten the wait, so the frame function should poll
        // until it gets false.
        SDL_WaitEventTimeout(nullptr, ms);
    }

private:
    bool isAway() const {
        return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    }

    // Read from the window's state rather than from its events: a window manager may minimise a
    // window without a word, and one shown again reports nothing either on some systems.
    void watchPutAway() {
        const bool now = isAway();
        // Only a change is reported, so calling this from both translateWindow and pollEvent never
        // queues the same change twice.
        if (now == away_) return;
        away_ = now;
        push(now ? EventKind::PutAway : EventKind::BroughtBack);
    }

    // For events that are nothing but their kind; the other fields keep Event's defaults.
    void push(EventKind kind) {
        Event ev;
        ev.kind = kind;
        pending_.push_back(ev);
    }

    // `index` is SDL's device index, a place in the current list of joysticks, not the instance id
    // that stays with an opened pad.
    void openPad(int index) {
        if (pad_ || !SDL_IsGameController(index)) return;
        pad_ = SDL_GameControllerOpen(index);
        if (!pad_) return;
        log::info(std::string("desktop: gamepad ") + SDL_GameControllerName(pad_));
        push(EventKind::PadConnected);
    }

    // SDL gives the mouse in window units from the top left. In a 1280x720 window with a 2560x1440
    // drawable, (100, 50) becomes (200, 1340).
    vec2 mousePoint(int x, int y) const {
        return toScreenPixels({static_cast<float>(x), static_cast<float>(y)}, pointSize(), pixelSize());
    }
    // Fingers come as fractions of the window from the top left, so the window's own units play no
    // part: (0.25, 0.1) on a 1280x720 drawable becomes (320, 648).
    vec2 fingerPoint(float x, float y) const {
        const Size px = pixelSize();
        return {x * static_cast<float>(px.width), (1.f - y) * static_cast<float>(px.height)};
    }

    void translateWindow(const SDL_WindowEvent& w) {
        switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: push(EventKind::FocusLost); break;
        // SDL sends this for size changes made by the user and by the program alike.
        // SDL_WINDOWEVENT_RESIZED is left out because it accompanies this one and would report the
        // same change twice.
        case SDL_WINDOWEVENT_SIZE_CHANGED: push(EventKind::Resized); break;
        case SDL_WINDOWEVENT_EXPOSED: push(EventKind::Exposed); break;
        default: break;
        }
        watchPutAway();
    }

    void translateKey(const SDL_KeyboardEvent& k) {
        Event ev;
        // The symbol follows the keyboard layout, so a key is known by what it types and not by
        // its place.
        ev.key = keyFromSdl(k.keysym.sym);
        if (ev.key == KeyCode::None) return;
        ev.kind = k.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
        ev.repeat = k.repeat != 0;
        ev.shift = (k.keysym.mod & KMOD_SHIFT) != 0;
        pending_.push_back(ev);
    }

    void translateMouse(const SDL_Event& e) {
        Event ev;
        if (e.type == SDL_MOUSEMOTION) {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // the touch itself comes as a finger
            ev.kind = EventKind::PointerMove;
            ev.point = mousePoint(e.motion.x, e.motion.y);
        } else {
            // Touches are also turned into mouse events by SDL; letting them through would report
            // one tap as both a touch and a pointer.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? EventKind::PointerDown : EventKind::PointerUp;
            ev.point = mousePoint(e.button.x, e.button.y);
        }
        pending_.push_back(ev);
    }

    void translateFinger(const SDL_TouchFingerEvent& f) {
        Event ev;
        ev.kind = f.type == SDL_FINGERDOWN ? EventKind::TouchDown
                  : f.type == SDL_FINGERUP ? EventKind::TouchUp
                                           : EventKind::TouchMove;
        ev.touch = f.fingerId;
        ev.point = fingerPoint(f.x, f.y);
        pending_.push_back(ev);
    }

    void translatePad(const SDL_Event& e) {
        Event ev;
        switch (e.type) {
        // `which` is a device index in the added event but an instance id in the removed one, so
        // the two cases look the pad up differently.
        case SDL_CONTROLLERDEVICEADDED: openPad(e.cdevice.which); return;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Another pad being unplugged must not close the one in use.
            if (pad_ && SDL_GameControllerFromInstanceID(e.cdevice.which) == pad_) {
                SDL_GameControllerClose(pad_);
                pad_ = nullptr;
                push(EventKind::PadDisconnected);
            }
            return;
        case SDL_CONTROLLERAXISMOTION: {
            if (!padAxisFromSdl(e.caxis.axis, ev.axis)) return;
            ev.kind = EventKind::PadAxis;
            // The raw range is lopsided: -32768 / 32767 falls just below -1 and is clamped, while
            // 32767 gives exactly 1. Triggers start at 0, so they stay in 0..1. No dead zone is
            // applied here.
            ev.value = std::max(-1.f, static_cast<float>(e.caxis.value) / 32767.f);
            // SDL's stick y grows towards the player.
            if (ev.axis == PadAxis::LeftY || ev.axis == PadAxis::RightY) ev.value = -ev.value;
            break;
        }
        default:
            // Only the two button events reach this branch, as translate sends no other type here
            // that lacks a case above.
            if (!padButtonFromSdl(e.cbutton.button, ev.button)) return;
            ev.kind = e.type == SDL_CONTROLLERBUTTONDOWN ? EventKind::PadButtonDown : EventKind::PadButtonUp;
            break;
        }
        pending_.push_back(ev);
    }

    // The type decides which member of SDL's event union may be read, so each helper is handed
    // only the types it knows.
    void translate(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT: push(EventKind::Quit); break;
        case SDL_WINDOWEVENT: translateWindow(e.window); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: translateKey(e.key); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: translateMouse(e); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: translateFinger(e.tfinger); break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: translatePad(e); break;
        default: break;
        }
    }

    SDL_Window* window_;
    SDL_GLContext context_;
    bool gles_;
    bool fullscreen_;
    // The state last reported, not a live reading; isAway() gives that.
    bool away_ = false;
    // Set only when the gamepad subsystem started, so the destructor does not quit one that never
    // did.
    bool padsReady_ = false;
    SDL_GameController* pad_ = nullptr;
    // Engine events not yet handed out, oldest first.
    std::deque<Event> pending_;
};

}  // namespace

// Video comes up first, then the GL library, then a window with a context. Desktop GL is tried
// before OpenGL ES, and `error` is written only when null is returned.
std::unique_ptr<Platform> Platform::create(const WindowSettings& settings, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL has no video: ") + SDL_GetError();
        return nullptr;
    }
    // Loaded once more than the windows need, so the GL driver (and SDL's video subsystem, which
    // holds it) stays until the process ends: Mesa's software driver leaves allocations behind when
    // it is unloaded, which the leak checker would report as ours. (A failure here shows again,
    // with its reason, when the window is made.)
    static const bool glKept = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)glKept;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool gles = false;
    if (!tryContext(settings, false, window, context)) {
        // Copied now, because the second try can overwrite SDL's single error text and the message
        // needs both reasons.
        std::string coreError = SDL_GetError();
        gles = true;
        if (!tryContext(settings, true, window, context)) {
            error = "no OpenGL 3.3 core context (" + coreError + ") and no OpenGL ES 3.0 context (" +
                    SDL_GetError() + ")";
            // Gives back the initialisation made at the top of this call; SDL counts these, so
            // other holders of the subsystem are not affected.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return nullptr;
        }
    }
    auto platform = std::make_unique<SdlPlatform>(window, context, gles, settings.fullscreen);
    // The swap interval belongs to the current context, which creating the context has just made
    // current. A refusal is ignored here.
    platform->setVsync(settings.vsync);
    return platform;
}

}  // namespace eng::platform
