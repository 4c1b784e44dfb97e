#include "engine/input/input_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/input/touch_input.h"

namespace eng {

namespace {

// Seconds are compared with a little slack: real time is a sum of float frame steps.
constexpr double kTimeSlack = 1e-6;

bool reached(const ScriptMoment& m, double now, std::uint64_t frame) {
    return m.isFrame ? static_cast<double>(frame) >= m.value : now + kTimeSlack >= m.value;
}

float progress(const ScriptAction& a, double now, std::uint64_t frame) {
    if (a.begin.isFrame != a.end.isFrame) return 0.f;
    double at = a.begin.isFrame ? static_cast<double>(frame) : now;
    double span = a.end.value - a.begin.value;
    if (!(span > 0.0)) return 1.f;
    return static_cast<float>(std::clamp((at - a.begin.value) / span, 0.0, 1.0));
}

// A finite decimal number: "nan" and "inf" are no moments, points or ids.
bool parseNumber(const std::string& token, double& out) {
    if (token.empty()) return false;
    char* end = nullptr;
    out = std::strtod(token.c_str(), &end);
    return end == token.c_str() + token.size() && std::isfinite(out);
}

bool wholeNumberUpTo(double v, double most) {
    return v >= 0 && v <= most && v == std::floor(v);
}

// The text form: words separated by spaces; brackets and commas are allowed around numbers.
class LineReader {
public:
    explicit LineReader(std::string line) {
        for (char& c : line)
            if (c == '(' || c == ')' || c == ',') c = ' ';
        std::istringstream in(line);
        for (std::string w; in >> w;) words_.push_back(w);
    }
    bool empty() const { return words_.empty(); }
    bool done() const { return next_ >= words_.size(); }
    bool peek(std::string_view w) const { return !done() && words_[next_] == w; }
    bool word(std::string& out) {
        if (done()) return fail("the line ends early");
        out = words_[next_++];
        return true;
    }
    bool expect(std::string_view w) {
        if (!peek(w))
            return fail("expected '" + std::string(w) + "'" +
                        (done() ? "" : " before '" + words_[next_] + "'"));
        ++next_;
        return true;
    }
    bool number(double& out) {
        std::string w;
        if (!word(w)) return false;
        if (!parseNumber(w, out)) return fail("'" + w + "' is not a number");
        return true;
    }
    bool point(vec2& out) {
        double x = 0, y = 0;
        if (!number(x) || !number(y)) return false;
        out = vec2(static_cast<float>(x), static_cast<float>(y));
        return true;
    }
    bool moment(ScriptMoment& out) {
        bool isFrame = peek("frame");
        if (isFrame) ++next_;
        double v = 0;
        if (!number(v)) return false;
        if (v < 0 || (isFrame && !wholeNumberUpTo(v, 1e15)))
            return fail("a moment is seconds or a frame number, not negative");
        out = isFrame ? ScriptMoment::frame(static_cast<std::uint64_t>(v)) : ScriptMoment(v);
        return true;
    }
    bool key(KeyCode& out) {
        std::string w;
        if (!word(w)) return false;
        out = keyCodeFromName(w);
        if (out == KeyCode::None) return fail("unknown key '" + w + "'");
        return true;
    }
    bool fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }
    std::string error;

private:
    std::vector<std::string> words_;
    std::size_t next_ = 0;
};

bool checkSpan(const ScriptAction& a, std::string& error) {
    if (a.end.value == std::numeric_limits<double>::infinity()) return true;
    if (a.begin.isFrame != a.end.isFrame) {
        error = "start and end must both be seconds or both frames";
        return false;
    }
    if (a.end.value < a.begin.value) {
        error = "the end comes before the start";
        return false;
    }
    return true;
}

bool parseLine(LineReader& r, int index, ScriptAction& a) {
    std::string verb;
    if (!r.word(verb)) return false;
    int id = -1;
    if (verb == "hold") {
        if (r.peek("key")) {
            r.expect("key");
            a.kind = ScriptAction::Kind::Key;
            if (!r.key(a.key)) return false;
        } else {
            a.kind = ScriptAction::Kind::Stick;
            if (!r.word(a.stick) || !r.point(a.value)) return false;
        }
        if (!r.expect("from") || !r.moment(a.begin)) return false;
        a.end = ScriptMoment::never();
        if (r.peek("to") && (!r.expect("to") || !r.moment(a.end))) return false;
    } else if (verb == "press") {
        a.kind = ScriptAction::Kind::Key;
        if (!r.key(a.key) || !r.expect("at") || !r.moment(a.begin)) return false;
        a.end = a.begin;
    } else if (verb == "tap") {
        a.kind = ScriptAction::Kind::Touch;
        if (!r.point(a.from) || !r.expect("at") || !r.moment(a.begin)) return false;
        a.to = a.from;
        a.end = a.begin;
    } else if (verb == "drag") {
        a.kind = ScriptAction::Kind::Touch;
        if (!r.point(a.from) || !r.expect("to") || !r.point(a.to) || !r.expect("from") ||
            !r.moment(a.begin) || !r.expect("to") || !r.moment(a.end))
            return false;
    } else {
        return r.fail("unknown action '" + verb + "' (hold, press, tap, drag)");
    }
    if (a.kind == ScriptAction::Kind::Touch && r.peek("id")) {
        double v = 0;
        r.expect("id");
        if (!r.number(v)) return false;
        if (!wholeNumberUpTo(v, std::numeric_limits<int>::max()))
            return r.fail("a touch id is a whole number, 0 or more");
        id = static_cast<int>(v);
    }
    if (!r.done()) {
        std::string extra;
        r.word(extra);
        return r.fail("unexpected '" + extra + "'");
    }
    if (a.kind == ScriptAction::Kind::Touch)
        a.touchId = id >= 0 ? id : InputScript::kFirstScriptTouchId + index;
    std::string spanError;
    if (!checkSpan(a, spanError)) return r.fail(spanError);
    return true;
}

using nlohmann::json;

bool jsonPoint(const json& j, vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = vec2(j[0].get<float>(), j[1].get<float>());
    return true;
}

// Reads "<name>" (seconds) or "<name>Frame" (a frame number); false with a message when malformed.
bool jsonMoment(const json& e, const char* name, ScriptMoment& out, bool& present, std::string& error) {
    std::string frameName = std::string(name) + "Frame";
    present = false;
    if (e.contains(name)) {
        const json& v = e[name];
        if (!v.is_number() || v.get<double>() < 0) {
            error = std::string("'") + name + "' must be a number of seconds, not negative";
            return false;
        }
        out = ScriptMoment(v.get<double>());
        present = true;
    }
    if (e.contains(frameName)) {
        const json& v = e[frameName];
        if (present || !v.is_number_unsigned()) {
            error = "'" + frameName + "' must be a frame number" +
                    (present ? std::string(" instead of '") + name + "'" : "");
            return false;
        }
        out = ScriptMoment::frame(v.get<std::uint64_t>());
        present = true;
    }
    return true;
}

bool parseJsonEntry(const json& e, int index, ScriptAction& a, std::string& error) {
    if (!e.is_object()) {
        error = "an action must be an object";
        return false;
    }
    static const std::vector<std::string> known = {
        "stick", "value", "key", "tap", "drag", "id", "at", "from", "to", "atFrame", "fromFrame", "toFrame"};
    for (const auto& item : e.items())
        if (std::find(known.begin(), known.end(), item.key()) == known.end()) {
            error = "unknown field '" + item.key() + "'";
            return false;
        }
    int kinds =
        int(e.contains("stick")) + int(e.contains("key")) + int(e.contains("tap")) + int(e.contains("drag"));
    if (kinds != 1) {
        error = "an action has exactly one of 'stick', 'key', 'tap', 'drag'";
        return false;
    }
    ScriptMoment at, from, to;
    bool hasAt = false, hasFrom = false, hasTo = false;
    if (!jsonMoment(e, "at", at, hasAt, error) || !jsonMoment(e, "from", from, hasFrom, error) ||
        !jsonMoment(e, "to", to, hasTo, error))
        return false;
    if (hasAt == hasFrom) {
        error = "an action has either 'at' or 'from'";
        return false;
    }
    if (hasAt && hasTo) {
        error = "'to' goes with 'from', not with 'at'";
        return false;
    }
    a.begin = hasAt ? at : from;
    a.end = hasAt ? at : hasTo ? to : ScriptMoment::never();

    if (e.contains("stick")) {
        a.kind = ScriptAction::Kind::Stick;
        if (!e["stick"].is_string() || !e.contains("value") || !jsonPoint(e["value"], a.value)) {
            error = "a stick action needs a name and a 'value' [x, y]";
            return false;
        }
        a.stick = e["stick"].get<std::string>();
    } else if (e.contains("key")) {
        a.kind = ScriptAction::Kind::Key;
        a.key = e["key"].is_string() ? keyCodeFromName(e["key"].get<std::string>()) : KeyCode::None;
        if (a.key == KeyCode::None) {
            error = "unknown key " + e["key"].dump();
            return false;
        }
    } else {
        a.kind = ScriptAction::Kind::Touch;
        bool ok = e.contains("tap") ? jsonPoint(e["tap"], a.from)
                                    : e["drag"].is_array() && e["drag"].size() == 2 &&
                                          jsonPoint(e["drag"][0], a.from) && jsonPoint(e["drag"][1], a.to);
        if (!ok) {
            error = e.contains("tap") ? "'tap' is [x, y]" : "'drag' is [[x0, y0], [x1, y1]]";
            return false;
        }
        if (e.contains("tap")) a.to = a.from;
        if (e.contains("drag") && !hasTo) {
            error = "a drag needs 'from' and 'to'";
            return false;
        }
        a.touchId = InputScript::kFirstScriptTouchId + index;
        if (e.contains("id")) {
            if (!e["id"].is_number_integer()) {
                error = "'id' is an integer";
                return false;
            }
            a.touchId = e["id"].get<int>();
        }
    }
    if (a.kind != ScriptAction::Kind::Touch && e.contains("id")) {
        error = "'id' belongs to taps and drags";
        return false;
    }
    return checkSpan(a, error);
}

std::optional<InputScript> fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return std::nullopt;
}

}  // namespace

std::optional<InputScript> InputScript::parse(std::string_view text, std::string* error) {
    InputScript script;
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && (text[first] == '[' || text[first] == '{')) {
        json doc = json::parse(text.begin(), text.end(), nullptr, false);
        if (doc.is_discarded()) return fail(error, "input script: not valid JSON");
        if (doc.is_object()) {
            if (!doc.contains("actions") || doc.size() != 1)
                return fail(error, "input script: expected {\"actions\": [...]}");
            doc = json(doc["actions"]);
        }
        if (!doc.is_array()) return fail(error, "input script: expected an array of actions");
        for (std::size_t i = 0; i < doc.size(); ++i) {
            ScriptAction a;
            std::string message;
            if (!parseJsonEntry(doc[i], static_cast<int>(script.actions_.size()), a, message))
                return fail(error, "input script: action " + std::to_string(i) + ": " + message);
            script.add(std::move(a));
        }
        return script;
    }
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        if (std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        LineReader reader(line);
        if (reader.empty()) continue;
        ScriptAction a;
        if (!parseLine(reader, static_cast<int>(script.actions_.size()), a))
            return fail(error, "input script: line " + std::to_string(lineNo) + ": " + reader.error);
        script.add(std::move(a));
    }
    return script;
}

std::optional<InputScript> InputScript::load(const std::string& path, std::string* error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return fail(error, "input script: " + path + " is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, "input script: cannot read " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string message;
    auto script = parse(buffer.str(), &message);
    if (!script) return fail(error, path + ": " + message);
    return script;
}

InputScript& InputScript::add(ScriptAction action) {
    actions_.push_back(std::move(action));
    states_.push_back(State::Pending);
    lastTouch_.push_back(actions_.back().from);
    return *this;
}

InputScript& InputScript::holdStick(std::string name, vec2 value, ScriptMoment from, ScriptMoment to) {
    ScriptAction a;
    a.kind = ScriptAction::Kind::Stick;
    a.stick = std::move(name);
    a.value = value;
    a.begin = from;
    a.end = to;
    return add(std::move(a));
}

InputScript& InputScript::holdKey(KeyCode key, ScriptMoment from, ScriptMoment to) {
    ScriptAction a;
    a.kind = ScriptAction::Kind::Key;
    a.key = key;
    a.begin = from;
    a.end = to;
    return add(std::move(a));
}

InputScript& InputScript::drag(vec2 from, vec2 to, ScriptMoment begin, ScriptMoment end, int touchId) {
    ScriptAction a;
    a.kind = ScriptAction::Kind::Touch;
    a.from = from;
    a.to = to;
    a.begin = begin;
    a.end = end;
    a.touchId = touchId >= 0 ? touchId : kFirstScriptTouchId + static_cast<int>(actions_.size());
    return add(std::move(a));
}

bool InputScript::finished() const {
    return std::all_of(states_.begin(), states_.end(), [](State s) { return s == State::Done; });
}

void InputScript::apply(double now, std::uint64_t frame, TouchInput& input) {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        const ScriptAction& a = actions_[i];
        State& state = states_[i];
        if (state == State::Pending && reached(a.begin, now, frame)) {
            state = State::Active;
            switch (a.kind) {
            case ScriptAction::Kind::Stick: input.setStick(a.stick, a.value, true); break;
            case ScriptAction::Kind::Key: input.pressKey(a.key); break;
            case ScriptAction::Kind::Touch:
                input.touchDown(a.touchId, a.from);
                lastTouch_[i] = a.from;
                break;
            }
        }
        if (state != State::Active) continue;
        bool ending = reached(a.end, now, frame);
        switch (a.kind) {
        case ScriptAction::Kind::Stick:
            if (ending) input.setStick(a.stick, vec2(0.f), false);
            break;
        case ScriptAction::Kind::Key:
            if (ending) input.releaseKey(a.key);
            break;
        case ScriptAction::Kind::Touch: {
            vec2 p = ending ? a.to : glm::mix(a.from, a.to, progress(a, now, frame));
            if (p != lastTouch_[i]) input.touchMove(a.touchId, p);
            lastTouch_[i] = p;
            if (ending) input.touchUp(a.touchId);
            break;
        }
        }
        if (ending) state = State::Done;
    }
}

}  // namespace eng
