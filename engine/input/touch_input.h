// The touch-input service: virtual sticks with raw axes, keys and touches. Sources write into it at
// any time; readers see the state of the last sampling, once per frame in onInput, so every reader in
// a frame agrees, and each press, release, touch begin and touch end is seen for exactly one frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/input/key_code.h"

namespace eng {

class InputScript;

struct StickState {
    vec2 value{0.f};  // each axis in -1..1, exactly as the source reported it; 0 only when centred
    bool held = false;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// Positions are screen pixels with the origin at the bottom left. The mouse is touch id 0.
struct Touch {
    int id = 0;
    vec2 position{0.f};
    vec2 deltaPosition{0.f};  // since the previous sampling
    TouchPhase phase = TouchPhase::Began;
};

// Sources: the desktop app (mouse as touch 0, keys, gamepad sticks), on-screen controls, scripts.
// A press and its release (or a touch down and up) reported between two samplings still give a
// down frame and then an up frame.
// A stick drawn on screen (engine/ui's VirtualJoystick) takes input only while it is shown: while
// every on-screen control of a stick is hidden, the stick rests (0, not held) and writes to it from
// any source are dropped. A stick with no on-screen control takes every source's writes.
class TouchInput final : public System {
public:
    static constexpr std::string_view kMoveStick = "move";  // axes "Horizontal", "Vertical"
    static constexpr std::string_view kAimStick = "aim";    // axes "Mouse X", "Mouse Y"

    TouchInput();
    ~TouchInput() override;

    // Reading: the state of the last sampling.
    float axisRaw(std::string_view axis) const;  // 0 for an unknown axis
    StickState stick(std::string_view name) const;
    bool key(KeyCode k) const;      // held
    bool keyDown(KeyCode k) const;  // went down at the last sampling
    bool keyUp(KeyCode k) const;    // went up at the last sampling
    bool anyKey() const;
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const;  // index in 0..touchCount()-1, in order of beginning
    const Touch* findTouch(int id) const;

    // Sources.
    void addStick(std::string name, std::string xAxis, std::string yAxis);
    void setStick(std::string_view name, vec2 value, bool held);  // components clamped to -1..1
    // On-screen controls of a stick: one comes into being hidden, is shown and hidden any number of
    // times, and goes away hidden. Hiding the last shown one lets go of the stick.
    void addStickControl(std::string_view name);
    void showStickControl(std::string_view name, bool shown);
    void removeStickControl(std::string_view name);
    bool stickTakesInput(std::string_view name) const;  // false while its on-screen controls are hidden
    void pressKey(KeyCode k);
    void releaseKey(KeyCode k);
    void touchDown(int id, vec2 position);
    void touchMove(int id, vec2 position);
    void touchUp(int id);
    void touchCancel(int id);
    // Lets go of every key, touch and stick (the window lost focus).
    void releaseAll();

    // A scripted timeline, applied in onInput just before sampling.
    void setScript(InputScript script);
    void clearScript();
    const InputScript* script() const { return script_.get(); }

    // Applies the script and samples, once per frame however often it is called: systems that
    // need this frame's input in their own onInput (the UI event system) call it first.
    void sampleFrame(World& world);
    // Takes in everything reported since the last sampling (the frame does it through onInput).
    void sample();

    void onInput(World& world) override { sampleFrame(world); }

private:
    struct Stick {
        std::string name, xAxis, yAxis;
        StickState pending, current;
        int controls = 0, shownControls = 0;  // on-screen controls of this stick
        bool blocked() const { return controls > 0 && shownControls == 0; }
    };
    struct KeyEvent {
        KeyCode key;
        bool down;
    };
    enum class TouchEventKind { Down, Move, Up, Cancel };
    struct TouchEvent {
        TouchEventKind kind;
        int id;
        vec2 position;
    };
    Stick* findStick(std::string_view name);
    const Stick* findStick(std::string_view name) const;
    void sampleKeys();
    void sampleTouches();
    static std::size_t keyIndex(KeyCode k);

    std::vector<Stick> sticks_;
    std::vector<bool> held_, down_, up_;
    std::vector<bool> sourceHeld_;  // keys a source holds down now, after all reported events
    std::vector<KeyEvent> keyEvents_;
    std::vector<Touch> touches_;
    std::vector<int> sourceTouches_;  // ids a source holds down now, after all reported events
    std::vector<TouchEvent> touchEvents_;
    std::unique_ptr<InputScript> script_;
    const World* sampledWorld_ = nullptr;
    std::uint64_t sampledFrame_ = 0;
};

}  // namespace eng
