// Scripted input for tests and the headless runner: a timeline of stick holds, key presses, taps
// and drags fed to the touch-input service through the same calls as any other source. Moments are
// real (unscaled) seconds, so a paused game does not stall a script, or frame numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/key_code.h"

namespace eng {

class TouchInput;

struct ScriptMoment {
    double value = 0.0;
    bool isFrame = false;
    ScriptMoment() = default;
    ScriptMoment(double seconds) : value(seconds) {}  // NOLINT: seconds read naturally
    static ScriptMoment frame(std::uint64_t n) {
        ScriptMoment m;
        m.value = static_cast<double>(n);
        m.isFrame = true;
        return m;
    }
    static ScriptMoment never() { return ScriptMoment(std::numeric_limits<double>::infinity()); }
    bool operator==(const ScriptMoment&) const = default;
};

struct ScriptAction {
    enum class Kind { Stick, Key, Touch };
    Kind kind = Kind::Stick;
    ScriptMoment begin, end;
    std::string stick;  // Stick: which one, held at `value` from begin, released at end
    vec2 value{0.f};
    KeyCode key = KeyCode::None;  // Key: pressed at begin, released at end
    int touchId = 0;              // Touch: down at `from`, moves linearly to `to`, up at end
    vec2 from{0.f}, to{0.f};
    bool operator==(const ScriptAction&) const = default;
};

// An action starts in the first frame at or after its start and ends in the first frame at or after
// its end; a press or tap with start == end still shows for one frame (the service sees to that).
class InputScript {
public:
    // Touch ids of scripted taps and drags, unless given: away from the mouse (0) and real fingers.
    static constexpr int kFirstScriptTouchId = 100;

    // The most a script file may hold: far more than any timeline needs, and a stop for a device or
    // a stream that gives bytes without end.
    static constexpr std::size_t kMaxBytes = std::size_t{4} << 20;

    // Reads the text form (one action per line) or, when the text starts with '[' or '{', the JSON
    // form (an array of action objects, or {"actions": [...]}). On error: nullopt, and `error` names
    // the line (text form), or the line, column and JSON path (JSON form), and what is wrong.
    //   hold move 0 1 from 0 to 3          {"stick": "move", "value": [0, 1], "from": 0, "to": 3}
    //   hold aim 1 0 from 1 to 1.5         {"stick": "aim", "value": [1, 0], "from": 1, "to": 1.5}
    //   hold key LeftArrow from 1 to 2     {"key": "LeftArrow", "from": 1, "to": 2}
    //   press Space at 4                   {"key": "Space", "at": 4}
    //   tap 640 360 at 2 [id 7]            {"tap": [640, 360], "at": 2, "id": 7}
    //   drag 100 100 to 300 100 from 2 to 2.5   {"drag": [[100, 100], [300, 100]], "from": 2, "to": 2.5}
    // A moment written "frame N" (JSON: "atFrame", "fromFrame", "toFrame") is a frame number; a hold
    // without "to" lasts to the end. '#' starts a comment in the text form.
    static std::optional<InputScript> parse(std::string_view text, std::string* error = nullptr);
    // Reads a regular file of at most kMaxBytes, or standard input for "-" (or a path such as
    // /dev/stdin that is this process's standard input). Anything else (a device, a named pipe) is
    // refused at once: such a source may never end, or never start.
    static std::optional<InputScript> load(const std::string& path, std::string* error = nullptr);

    InputScript& holdStick(std::string name, vec2 value, ScriptMoment from,
                           ScriptMoment to = ScriptMoment::never());
    InputScript& holdKey(KeyCode key, ScriptMoment from, ScriptMoment to);
    InputScript& press(KeyCode key, ScriptMoment at) { return holdKey(key, at, at); }
    InputScript& drag(vec2 from, vec2 to, ScriptMoment begin, ScriptMoment end, int touchId = -1);
    InputScript& tap(vec2 position, ScriptMoment at, int touchId = -1) {
        return drag(position, position, at, at, touchId);
    }
    InputScript& add(ScriptAction action);

    const std::vector<ScriptAction>& actions() const { return actions_; }
    bool finished() const;

    // Feeds the service what is due at this moment; `now` is real time, `frame` the frame number.
    void apply(double now, std::uint64_t frame, TouchInput& input);

private:
    enum class State : unsigned char { Pending, Active, Done };
    std::vector<ScriptAction> actions_;
    std::vector<State> states_;
    std::vector<vec2> lastTouch_;
};

}  // namespace eng
