/*
 * Turns text or JSON into a list of timed actions and plays them into TouchInput as stick, key and
 * touch calls. The first character that is not blank selects the parser; both parsers fill a
 * ScriptAction, check its time span and pass it to add, and the first error discards the whole
 * script. The script keeps action, state and last touch point in parallel vectors that share one
 * index. apply moves each action from Pending to Active to Done and never back, so a script plays
 * once.
 */
#include "engine/input/input_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include "engine/content/json_reader.h"
#include "engine/input/touch_input.h"

namespace eng {

namespace {

// Seconds are compared with a little slack: real time is a sum of float frame steps.
constexpr double kTimeSlack = 1e-6;

// Frame numbers compare exactly; only seconds get the slack, so a clock that has summed to
// 0.9999995 already reaches second 1. The infinite value of never() is not reached by any finite
// time.
bool reached(const ScriptMoment& m, double now, std::uint64_t frame) {
    return m.isFrame ? static_cast<double>(frame) >= m.value : now + kTimeSlack >= m.value;
}

// Fraction of a drag covered so far: from 2 to 2.5, at 2.25, it is 0.25 / 0.5 = 0.5. An empty span
// counts as complete, which avoids a division by zero. Seconds and frames cannot be subtracted, so
// with mixed units the touch stays at its start until apply sees the end reached.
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
    // The whole token must be consumed, so "1.5s" is refused; "1e999" overflows to infinity and
    // fails the finite test.
    return end == token.c_str() + token.size() && std::isfinite(out);
}

// Callers cast the value to an integer after this test. The range has to be checked on the double,
// because converting one that does not fit the integer type is undefined.
bool wholeNumberUpTo(double v, double most) {
    return v >= 0 && v <= most && v == std::floor(v);
}

// The text form: words separated by spaces; brackets and commas are allowed around numbers.
class LineReader {
public:
    explicit LineReader(std::string line) {
        // Punctuation becomes a space rather than vanishing, so "(640,360)" splits into the two
        // words 640 and 360.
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
    // Consumes the word only on a match; on a mismatch the position stays, so the message can
    // quote the word found there.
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
        // Up to 1e15 a double still holds each whole number exactly, so the cast below loses
        // nothing.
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
        // Keeps the first message, which is the one closest to the cause, and returns false so
        // that callers can chain reads with || and leave at the first failure.
        if (error.empty()) error = std::move(message);
        return false;
    }
    std::string error;

private:
    std::vector<std::string> words_;
    std::size_t next_ = 0;
};

bool checkSpan(const ScriptAction& a, std::string& error) {
    // This test has to come first: never() is marked as seconds, so an open hold that starts at a
    // frame number would otherwise fail the unit comparison below. Equal start and end pass, as
    // presses and taps need.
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
        // After "hold", the word "key" selects a key, so the text form cannot address a stick of
        // that name.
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
        // A tap is a drag of no length and no duration, so apply needs no separate case for it.
        a.to = a.from;
        a.end = a.begin;
    } else if (verb == "drag") {
        a.kind = ScriptAction::Kind::Touch;
        // "to" appears twice with different meanings: first before the end point, then before the
        // end moment, as in "drag 100 100 to 300 100 from 2 to 2.5".
        if (!r.point(a.from) || !r.expect("to") || !r.point(a.to) || !r.expect("from") ||
            !r.moment(a.begin) || !r.expect("to") || !r.moment(a.end))
            return false;
    } else {
        return r.fail("unknown action '" + verb + "' (hold, press, tap, drag)");
    }
    // Only touches look for an id. In "press Space at 4 id 7" the word stays unread and is
    // reported as unexpected below.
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
    // The default id comes from the position among all actions, whatever their kind: a touch that
    // is the third action has index 2 and gets 100 + 2 = 102. Two defaulted touches in one script
    // therefore differ and can overlap in time.
    if (a.kind == ScriptAction::Kind::Touch)
        a.touchId = id >= 0 ? id : InputScript::kFirstScriptTouchId + index;
    std::string spanError;
    if (!checkSpan(a, spanError)) return r.fail(spanError);
    return true;
}

// What is wrong with a JSON action, with the file, line, column and path of the value at fault.
struct Fault {
    // Only a view, so the name must outlive the Fault.
    std::string_view file;
    std::string message;
    // Always returns false, so a check can record its message and fail in one return statement.
    bool at(const json::Value& v, std::string_view text) {
        message = json::message(file, v, text);
        return false;
    }
    bool at(const json::Member& m, std::string_view text) {
        message = json::message(file, m, text);
        return false;
    }
};

// Exactly two numbers are required; `out` is left alone on failure.
bool jsonPoint(const json::Value& j, vec2& out) {
    if (!j.isArray() || j.size() != 2 || !j[0].isNumber() || !j[1].isNumber()) return false;
    out = vec2(static_cast<float>(j[0].number()), static_cast<float>(j[1].number()));
    return true;
}

// Reads "<name>" (seconds) or "<name>Frame" (a frame number); false with a fault when malformed.
bool jsonMoment(const json::Value& e, const char* name, ScriptMoment& out, bool& present, Fault& f) {
    std::string frameName = std::string(name) + "Frame";
    // Absent and malformed are different results: a missing moment returns true with `present`
    // false, and only a bad value returns false.
    present = false;
    if (const json::Value* v = e.find(name)) {
        if (!v->isNumber() || v->number() < 0)
            return f.at(*v, std::string("'") + name + "' must be a number of seconds, not negative");
        out = ScriptMoment(v->number());
        present = true;
    }
    if (const json::Value* v = e.find(frameName)) {
        // Giving both spellings, such as 'at' and 'atFrame', is a fault even when each is valid
        // alone.
        if (present || !v->isUnsigned())
            return f.at(*v, "'" + frameName + "' must be a frame number" +
                                (present ? std::string(" instead of '") + name + "'" : ""));
        out = ScriptMoment::frame(v->unsignedInteger());
        present = true;
    }
    return true;
}

bool jsonTiming(const json::Value& e, ScriptAction& a, Fault& f) {
    ScriptMoment at, from, to;
    bool hasAt = false, hasFrom = false, hasTo = false;
    if (!jsonMoment(e, "at", at, hasAt, f) || !jsonMoment(e, "from", from, hasFrom, f) ||
        !jsonMoment(e, "to", to, hasTo, f))
        return false;
    // Equal flags mean that both or neither were given, so one comparison refuses both cases.
    if (hasAt == hasFrom) return f.at(e, "an action has either 'at' or 'from'");
    // hasTo guarantees that one of the two spellings exists, so the fallback lookup can be
    // dereferenced.
    if (hasAt && hasTo)
        return f.at(e.contains("to") ? *e.find("to") : *e.find("toFrame"),
                    "'to' goes with 'from', not with 'at'");
    a.begin = hasAt ? at : from;
    // 'at' gives start and end the same moment; 'from' without 'to' stays open.
    a.end = hasAt ? at : hasTo ? to : ScriptMoment::never();
    return true;
}

bool jsonTouch(const json::Value& e, int index, ScriptAction& a, Fault& f) {
    a.kind = ScriptAction::Kind::Touch;
    if (const json::Value* tap = e.find("tap")) {
        if (!jsonPoint(*tap, a.from)) return f.at(*tap, "'tap' is [x, y]");
        a.to = a.from;
    } else {
        // The dereference relies on parseJsonEntry, which has already required exactly one kind
        // and ruled out stick and key. With no 'tap', 'drag' must exist.
        const json::Value& drag = *e.find("drag");
        if (!drag.isArray() || drag.size() != 2 || !jsonPoint(drag[0], a.from) || !jsonPoint(drag[1], a.to))
            return f.at(drag, "'drag' is [[x0, y0], [x1, y1]]");
        // jsonTiming accepts an open end, which suits holds. A drag with one would have an
        // infinite span: the touch would never leave its start and never lift.
        if (!e.contains("to") && !e.contains("toFrame")) return f.at(e, "a drag needs 'from' and 'to'");
    }
    a.touchId = InputScript::kFirstScriptTouchId + index;
    if (const json::Value* id = e.find("id")) {
        if (!id->isInteger() || id->integer() < std::numeric_limits<int>::min() ||
            id->integer() > std::numeric_limits<int>::max())
            return f.at(*id, "'id' is an integer");
        a.touchId = static_cast<int>(id->integer());
    }
    return true;
}

bool parseJsonEntry(const json::Value& e, int index, ScriptAction& a, Fault& f) {
    if (!e.isObject()) return f.at(e, "an action must be an object");
    static const std::vector<std::string_view> known = {
        "stick", "value", "key", "tap", "drag", "id", "at", "from", "to", "atFrame", "fromFrame", "toFrame"};
    // Without this check a misspelled 'to' would be ignored and turn a timed hold into an endless
    // one.
    for (const json::Member& m : e.members())
        if (std::find(known.begin(), known.end(), m.key) == known.end())
            return f.at(m, "unknown field '" + m.key + "'");
    int kinds =
        int(e.contains("stick")) + int(e.contains("key")) + int(e.contains("tap")) + int(e.contains("drag"));
    if (kinds != 1) return f.at(e, "an action has exactly one of 'stick', 'key', 'tap', 'drag'");
    if (!jsonTiming(e, a, f)) return false;

    if (const json::Value* stick = e.find("stick")) {
        a.kind = ScriptAction::Kind::Stick;
        const json::Value* value = e.find("value");
        if (!stick->isString() || !value || !jsonPoint(*value, a.value))
            return f.at(e, "a stick action needs a name and a 'value' [x, y]");
        a.stick = stick->string();
    } else if (const json::Value* key = e.find("key")) {
        a.kind = ScriptAction::Kind::Key;
        // A value that is not a string maps to None too, so one test covers both the wrong type
        // and the unknown name.
        a.key = key->isString() ? keyCodeFromName(key->string()) : KeyCode::None;
        if (a.key == KeyCode::None) return f.at(*key, "unknown key " + key->brief());
    } else if (!jsonTouch(e, index, a, f)) {
        return false;
    }
    if (a.kind != ScriptAction::Kind::Touch && e.contains("id"))
        return f.at(*e.find("id"), "'id' belongs to taps and drags");
    std::string spanError;
    if (!checkSpan(a, spanError)) return f.at(e, spanError);
    return true;
}

std::optional<InputScript> fail(std::string* error, std::string message) {
    // Callers may pass null when they do not want the reason.
    if (error) *error = std::move(message);
    return std::nullopt;
}

bool startsAsJson(std::string_view text) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    // A UTF-8 byte order mark is not blank, so the first search would stop on it; the second one
    // starts after its three bytes. Blank text finds nothing and goes to the text parser, which
    // returns an empty script.
    if (text.starts_with("\xEF\xBB\xBF")) first = text.find_first_not_of(" \t\r\n", 3);
    return first != std::string_view::npos && (text[first] == '[' || text[first] == '{');
}

// The JSON form; every message is "<file>:<line>:<column>: <path>: ...".
std::optional<InputScript> parseJson(std::string_view text, std::string_view file, std::string* error) {
    std::string message;
    std::optional<json::Document> doc = json::parse(text, file, message);
    if (!doc) return fail(error, message);
    const json::Value* actions = &doc->root();
    if (actions->isObject()) {
        actions = actions->find("actions");
        // The wrapper object may hold nothing besides "actions"; extra members are refused like
        // unknown fields in an action.
        if (!actions || doc->root().size() != 1)
            return fail(error, json::message(file, doc->root(), "expected {\"actions\": [...]}"));
    }
    if (!actions->isArray())
        return fail(error, json::message(file, *actions, "expected an array of actions"));
    InputScript script;
    for (const json::Value& e : actions->elements()) {
        ScriptAction a;
        Fault f{file, {}};
        // The number of actions already added is the index of this one, from which its default
        // touch id is made.
        if (!parseJsonEntry(e, static_cast<int>(script.actions().size()), a, f))
            return fail(error, f.message);
        script.add(std::move(a));
    }
    return script;
}

// The text form; messages are "input script: line N: ...".
std::optional<InputScript> parseLines(std::string_view text, std::string* error) {
    InputScript script;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    // The comparison includes the end, so empty text or text ending in a newline gives one more
    // empty line, which is skipped. Each pass moves `pos` beyond the line's end, so the loop
    // finishes.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        if (std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        LineReader reader(line);
        // Blank and comment lines are skipped only after being counted, so reported numbers match
        // the source text. The '\r' of a CRLF line is whitespace to LineReader and needs no
        // handling.
        if (reader.empty()) continue;
        ScriptAction a;
        if (!parseLine(reader, static_cast<int>(script.actions().size()), a))
            return fail(error, "input script: line " + std::to_string(lineNo) + ": " + reader.error);
        script.add(std::move(a));
    }
    return script;
}

// All of `fd`, up to `limit` bytes; false with a reason when it cannot be read or holds more.
bool readAll(int fd, std::size_t limit, std::string& out, std::string& why) {
    out.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal can interrupt a read before any data arrives; that is no failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            return false;
        }
        if (n == 0) return true;
        // Tested before appending, so `out` never exceeds the limit. Input of exactly `limit`
        // bytes passes, since the next read returns 0.
        if (out.size() + static_cast<std::size_t>(n) > limit) {
            why = "holds more than " + std::to_string(limit >> 20) + " MB";
            return false;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
}

bool isStandardInput(const struct stat& st) {
    struct stat in {};
    // Device and inode together identify a file, whatever path was used to open it.
    return ::fstat(STDIN_FILENO, &in) == 0 && in.st_dev == st.st_dev && in.st_ino == st.st_ino;
}

// The script's text: a regular file, or standard input ("-", or a path that is the process's own
// standard input such as /dev/stdin). Anything else (a device, a pipe by name, a socket) could give
// text without end or none at all, so it is refused before a byte is read.
bool readScript(const std::string& path, std::string& text, std::string& message) {
    std::string why;
    if (path == "-") {
        if (readAll(STDIN_FILENO, InputScript::kMaxBytes, text, why)) return true;
        message = "input script: standard input " + why;
        return false;
    }
    // Opening without blocking: a named pipe with no writer would otherwise hold the game here.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        message = "input script: cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        message = "input script: cannot read " + path + ": " + std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        ok = false;
        message = "input script: " + path + " is a folder";
    } else if (!S_ISREG(st.st_mode) && isStandardInput(st)) {
        // Reads the process's own descriptor instead of `fd`: that one was opened non-blocking, so
        // a read could fail with EAGAIN while the writer has nothing ready yet.
        ok = readAll(STDIN_FILENO, InputScript::kMaxBytes, text, why);
        if (!ok) message = "input script: " + path + " (standard input) " + why;
    } else if (!S_ISREG(st.st_mode)) {
        ok = false;
        message = "input script: " + path + " is not a regular file (give a file, or - for standard input)";
    } else if (static_cast<std::uint64_t>(st.st_size) > InputScript::kMaxBytes) {
        ok = false;
        message = "input script: " + path + " holds more than " +
                  std::to_string(InputScript::kMaxBytes >> 20) + " MB";
    } else {
        ok = readAll(fd, InputScript::kMaxBytes, text, why);
        if (!ok) message = "input script: " + path + " " + why;
    }
    ::close(fd);
    // The branches above set `ok` instead of returning, so each of them passes the close.
    return ok;
}

}  // namespace

std::optional<InputScript> InputScript::parse(std::string_view text, std::string* error) {
    return startsAsJson(text) ? parseJson(text, "input script", error) : parseLines(text, error);
}

std::optional<InputScript> InputScript::load(const std::string& path, std::string* error) {
    std::string text, message;
    if (!readScript(path, text, message)) return fail(error, message);
    const std::string file = path == "-" ? "standard input" : path;
    if (startsAsJson(text)) return parseJson(text, file, error);
    auto script = parseLines(text, &message);
    // The text parser does not know the file, so its name is put in front here; JSON messages
    // already carry it.
    if (!script) return fail(error, file + ": " + message);
    return script;
}

InputScript& InputScript::add(ScriptAction action) {
    actions_.push_back(std::move(action));
    states_.push_back(State::Pending);
    // Reads the stored copy because `action` has been moved from. The three vectors must grow
    // together, as apply uses one index for all of them.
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
    // Any negative id asks for the default, numbered by position as in the parsers.
    a.touchId = touchId >= 0 ? touchId : kFirstScriptTouchId + static_cast<int>(actions_.size());
    return add(std::move(a));
}

bool InputScript::finished() const {
    // True for an empty script. A hold without an end stays Active, so a script containing one
    // never finishes.
    return std::all_of(states_.begin(), states_.end(), [](State s) { return s == State::Done; });
}

void InputScript::apply(double now, std::uint64_t frame, TouchInput& input) {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        const ScriptAction& a = actions_[i];
        State& state = states_[i];
        // Start and end are both handled in one call when both are due. If a drag from 2 to 2.5
        // first sees time 3, it goes down, moves to its end point and lifts at once, so no touch
        // is left down after a long frame.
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
        // Skips actions that are not yet due and those already done.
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
            // The end point is taken directly: the time slack can end a drag while its progress is
            // still just under 1.
            vec2 p = ending ? a.to : glm::mix(a.from, a.to, progress(a, now, frame));
            // A resting touch sends no moves. The move has to precede touchUp so that the touch
            // lifts at its end point.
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
