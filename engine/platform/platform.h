// The one seam between the engine and the machine it runs on: a window (or a page's canvas) with its
// OpenGL context, the events it gets turned into engine events, and a clock with a wait. Each
// platform is one file that defines Platform::create (platform_sdl.cpp for the desktop); nothing
// else in the engine or the app calls the windowing library. Screen points in events are drawable
// pixels with the origin at the bottom left, as the touch-input service takes them.
//
// The frame loop belongs to the platform: run() calls the front end's frame function, then waits
// for the time that function asked for or for the next event. A browser drives the same function
// from its animation frames and may call it before that time, so the function must tell for itself
// whether anything is due (eng::FramePacer does).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/input/key_code.h"

namespace eng {
class Store;
}

namespace eng::platform {

struct WindowSettings {
    std::string title = "Tank Battle";
    int width = 1280;
    int height = 720;
    bool hidden = false;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;
};

struct Size {
    int width = 0;
    int height = 0;
};

// A gamepad's controls by position, as on the common layout (A at the bottom of the four).
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
enum class PadButton { A, B, X, Y, Back, Start, LeftShoulder, RightShoulder };

enum class EventKind {
    Quit,         // the window's close button, or the system asks the app to end
    Resized,      // the drawable size changed: draw again at the new size
    Exposed,      // part of the window was uncovered: draw again
    PutAway,      // minimised or hidden (a page in a background tab): the game should stand still
    BroughtBack,  // shown again after PutAway
    FocusLost,    // keys and buttons held now will not report their release
    KeyDown,
    KeyUp,
    PointerDown,  // the mouse's left button (a touch screen reports touches, never pointers)
    PointerMove,
    PointerUp,
    TouchDown,
    TouchMove,
    TouchUp,
    PadAxis,
    PadButtonDown,
    PadButtonUp,
    PadConnected,
    PadDisconnected,  // what it held is no longer held
};

struct Event {
    EventKind kind = EventKind::Quit;
    KeyCode key = KeyCode::None;  // keys the engine has no code for are not reported
    bool repeat = false;          // a key held down, reported again
    bool shift = false;           // a shift key was held as the key went down
    vec2 point{0.f};              // pointer and touch events: drawable pixels, origin bottom left
    std::int64_t touch = 0;       // which finger, stable from its down to its up
    PadAxis axis = PadAxis::LeftX;
    float value = 0.f;  // sticks -1..1 with y up (pushed away from the player is +1); triggers 0..1
    PadButton button = PadButton::A;
};

// The frame function's answer: stop, or the platform clock's time at which it wants to be called
// again (an event arriving earlier wakes the loop sooner).
struct FrameRequest {
    bool quit = false;
    double wakeAt = 0.0;
};
using FrameFunction = std::function<FrameRequest()>;

class Platform {
public:
    // The build's platform with its window and a current GL context (OpenGL 3.3 core, or OpenGL ES
    // 3.0 where there is no core profile); null with a message when neither can be made.
    static std::unique_ptr<Platform> create(const WindowSettings& settings, std::string& error);
    virtual ~Platform() = default;

    // The drawable in pixels, and the window in the units the system lays windows out in (the
    // two differ on a high-density display).
    virtual Size pixelSize() const = 0;
    virtual Size pointSize() const = 0;
    // True when the context is OpenGL ES rather than desktop OpenGL.
    virtual bool gles() const = 0;

    virtual void swap() = 0;
    // Asks for swaps to wait for the display; false when the driver refuses. A driver that
    // accepts may still not wait (a virtual display), which is why pacing never relies on it.
    virtual bool setVsync(bool on) = 0;
    // The display's refresh rate in Hz; 0 when the system does not say.
    virtual double refreshRate() const = 0;
    virtual void setFullscreen(bool on) = 0;
    virtual bool fullscreen() const = 0;
    // Minimised or hidden: nobody sees what is drawn.
    virtual bool putAway() const = 0;
    // The window's title as the system holds it (a page's title in a browser).
    virtual std::string title() const = 0;

    // The next pending event; false when there is none.
    virtual bool pollEvent(Event& out) = 0;
    // Seconds on a clock that only goes forward.
    virtual double now() const = 0;
    // Sleeps until `time` on that clock or until an event arrives, whichever is first.
    virtual void waitUntil(double time) = 0;

    // Keeps the game's saved store where the system keeps files only in memory until they are
    // copied on (a browser's page: copied to its database after each write the store makes, a
    // failed copy reported through the store as a save that cannot be written). Nothing to do
    // where writes reach a disk.
    virtual void keepSaved(Store& store) { (void)store; }

    // Calls `frame` until it asks to quit, waiting between calls as each call asked.
    virtual void run(const FrameFunction& frame) {
        for (;;) {
            const FrameRequest r = frame();
            if (r.quit) return;
            waitUntil(r.wakeAt);
        }
    }
};

// A point in window units (origin top left) as drawable pixels (origin bottom left).
inline vec2 toScreenPixels(vec2 windowPoint, Size window, Size pixels) {
    const vec2 px(static_cast<float>(pixels.width), static_cast<float>(pixels.height));
    const vec2 scale(window.width > 0 ? px.x / static_cast<float>(window.width) : 1.f,
                     window.height > 0 ? px.y / static_cast<float>(window.height) : 1.f);
    return {windowPoint.x * scale.x, px.y - windowPoint.y * scale.y};
}

}  // namespace eng::platform
