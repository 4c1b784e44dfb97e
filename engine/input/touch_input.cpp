/*
 * Turns input that sources report at arbitrary moments into a snapshot that stays still between
 * samplings. Sources write only the pending side: a stick's `pending` state, the key and touch
 * event queues, and `sourceHeld_` and `sourceTouches_`, which filter out repeats as they arrive.
 * `sample()` moves that into what readers see: each stick's `current`, the `held_`, `down_` and
 * `up_` flags, and `touches_`. A frame normally gets there through `sampleFrame()`, which first
 * lets the script report its input like any other source. Events that would hide a press, release,
 * begin or end from readers stay queued for the next sampling.
 */
#include "engine/input/touch_input.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"
#include "engine/input/input_script.h"

namespace eng {

TouchInput::TouchInput()
    : held_(kKeyCodeCount, false),
      down_(kKeyCodeCount, false),
      up_(kKeyCodeCount, false),
      sourceHeld_(kKeyCodeCount, false) {
    addStick(std::string(kMoveStick), "Horizontal", "Vertical");
    addStick(std::string(kAimStick), "Mouse X", "Mouse Y");
}

// Defined here because the header only forward-declares InputScript, and the `unique_ptr` needs
// the complete type to delete it.
TouchInput::~TouchInput() = default;

std::size_t TouchInput::keyIndex(KeyCode k) {
    int i = static_cast<int>(k);
    assert(i >= 0 && i < kKeyCodeCount);
    return static_cast<std::size_t>(i);
}

TouchInput::Stick* TouchInput::findStick(std::string_view name) {
    for (Stick& s : sticks_)
        if (s.name == name) return &s;
    return nullptr;
}

const TouchInput::Stick* TouchInput::findStick(std::string_view name) const {
    for (const Stick& s : sticks_)
        if (s.name == name) return &s;
    return nullptr;
}

// Axis names are not checked for uniqueness when a stick is added; if two sticks share one, the
// stick added first answers.
float TouchInput::axisRaw(std::string_view axis) const {
    for (const Stick& s : sticks_) {
        if (s.xAxis == axis) return s.current.value.x;
        if (s.yAxis == axis) return s.current.value.y;
    }
    return 0.f;
}

StickState TouchInput::stick(std::string_view name) const {
    const Stick* s = findStick(name);
    return s ? s->current : StickState{};
}

bool TouchInput::key(KeyCode k) const {
    return held_[keyIndex(k)];
}
bool TouchInput::keyDown(KeyCode k) const {
    return down_[keyIndex(k)];
}
bool TouchInput::keyUp(KeyCode k) const {
    return up_[keyIndex(k)];
}
bool TouchInput::anyKey() const {
    return std::find(held_.begin(), held_.end(), true) != held_.end();
}

const Touch& TouchInput::touch(int index) const {
    assert(index >= 0 && index < touchCount());
    return touches_[static_cast<std::size_t>(index)];
}

// The pointer leads into `touches_`, which sampling erases from and appends to, so look the touch
// up again by id after each sampling.
const Touch* TouchInput::findTouch(int id) const {
    for (const Touch& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}

void TouchInput::addStick(std::string name, std::string xAxis, std::string yAxis) {
    if (findStick(name)) {
        log::warn("input: stick " + name + " exists already");
        return;
    }
    sticks_.push_back(Stick{std::move(name), std::move(xAxis), std::move(yAxis), {}, {}, 0, 0});
}

void TouchInput::setStick(std::string_view name, vec2 value, bool held) {
    Stick* s = findStick(name);
    if (!s) {
        log::warn("input: no stick named " + std::string(name));
        return;
    }
    if (s->blocked()) return;  // hidden on screen: keys, a gamepad or a script must not move it
    // The last write before a sampling wins: (1.5, -0.2) is stored as (1, -0.2) and replaces
    // whatever was pending.
    s->pending = StickState{glm::clamp(value, vec2(-1.f), vec2(1.f)), held};
}

void TouchInput::addStickControl(std::string_view name) {
    Stick* s = findStick(name);
    if (!s) {
        log::warn("input: an on-screen control of a missing stick " + std::string(name));
        return;
    }
    ++s->controls;
    // A new control counts as hidden, so a stick's first one blocks it at once. If another control
    // is already shown, the stick is not blocked and its pending value survives.
    if (s->blocked()) s->pending = {};
}

void TouchInput::showStickControl(std::string_view name, bool shown) {
    Stick* s = findStick(name);
    if (!s) return;  // warned when the control was added
    assert(shown ? s->shownControls < s->controls : s->shownControls > 0);
    s->shownControls += shown ? 1 : -1;
    // With two controls and one shown, hiding that one takes the count from 1 to 0 and centres the
    // stick. Readers see this at the next sampling, since `current` is untouched here.
    if (s->blocked()) s->pending = {};
}

void TouchInput::removeStickControl(std::string_view name) {
    Stick* s = findStick(name);
    if (!s) return;
    assert(s->controls > s->shownControls);  // it goes away hidden
    // Removing the last control unblocks the stick, which starts from rest because `pending` was
    // cleared when it became blocked and writes were dropped since.
    --s->controls;
}

bool TouchInput::stickTakesInput(std::string_view name) const {
    const Stick* s = findStick(name);
    return s && !s->blocked();
}

void TouchInput::pressKey(KeyCode k) {
    std::size_t i = keyIndex(k);
    // Tests what sources have reported, not `held_`, which lags until the next sampling. This
    // keeps queued events of a key strictly alternating.
    if (k == KeyCode::None || sourceHeld_[i]) return;
    sourceHeld_[i] = true;
    keyEvents_.push_back({k, true});
}

void TouchInput::releaseKey(KeyCode k) {
    std::size_t i = keyIndex(k);
    if (!sourceHeld_[i]) return;
    sourceHeld_[i] = false;
    keyEvents_.push_back({k, false});
}

void TouchInput::touchDown(int id, vec2 position) {
    if (std::find(sourceTouches_.begin(), sourceTouches_.end(), id) != sourceTouches_.end()) {
        touchMove(id, position);  // a source that lost track of its own touch
        return;
    }
    sourceTouches_.push_back(id);
    touchEvents_.push_back({TouchEventKind::Down, id, position});
}

void TouchInput::touchMove(int id, vec2 position) {
    // Moves count only between a down and its up or cancel, so a pointer moving with nothing
    // pressed queues nothing.
    if (std::find(sourceTouches_.begin(), sourceTouches_.end(), id) == sourceTouches_.end()) return;
    touchEvents_.push_back({TouchEventKind::Move, id, position});
}

void TouchInput::touchUp(int id) {
    if (std::erase(sourceTouches_, id) == 0) return;
    touchEvents_.push_back({TouchEventKind::Up, id, {}});
}

void TouchInput::touchCancel(int id) {
    if (std::erase(sourceTouches_, id) == 0) return;
    touchEvents_.push_back({TouchEventKind::Cancel, id, {}});
}

void TouchInput::releaseAll() {
    for (int i = 0; i < kKeyCodeCount; ++i)
        if (sourceHeld_[static_cast<std::size_t>(i)]) releaseKey(static_cast<KeyCode>(i));
    // Iterates over a copy because `touchCancel` erases from `sourceTouches_`. Keys and touches go
    // through the ordinary queues, so readers still get their up and Canceled frames.
    for (int id : std::vector<int>(sourceTouches_)) touchCancel(id);
    for (Stick& s : sticks_) s.pending = {};
}

void TouchInput::setScript(InputScript script) {
    script_ = std::make_unique<InputScript>(std::move(script));
}
void TouchInput::clearScript() {
    script_.reset();
}

void TouchInput::sampleFrame(World& world) {
    std::uint64_t frame = world.time().frameCount();
    if (sampledWorld_ == &world && sampledFrame_ == frame) return;
    // Recorded before the script runs, so a nested call for the same frame returns at once.
    sampledWorld_ = &world;
    sampledFrame_ = frame;
    if (script_) script_->apply(world.time().realTime(), frame, *this);
    sample();
}

void TouchInput::sample() {
    // Copied, not consumed: a stick keeps its last reported value until something writes to it
    // again.
    for (Stick& s : sticks_) s.current = s.pending;
    sampleKeys();
    sampleTouches();
}

void TouchInput::sampleKeys() {
    std::fill(down_.begin(), down_.end(), false);
    std::fill(up_.begin(), up_.end(), false);
    // At most one change per key and sampling; later events wait for the next sampling, so a press
    // and its release within one frame give a down frame and then an up frame.
    std::vector<bool> changed(kKeyCodeCount, false);
    std::vector<KeyEvent> later;
    // Press, release, press of one key within a frame gives down now, up at the next sampling and
    // down at the third.
    for (const KeyEvent& e : keyEvents_) {
        std::size_t i = keyIndex(e.key);
        if (changed[i]) {
            later.push_back(e);
        } else {
            assert(held_[i] != e.down);  // sources alternate: pressKey and releaseKey drop repeats
            held_[i] = e.down;
            (e.down ? down_ : up_)[i] = true;
            changed[i] = true;
        }
    }
    keyEvents_ = std::move(later);
}

void TouchInput::sampleTouches() {
    // Finished touches are dropped only now, having been visible since the previous sampling.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = vec2(0.f);
    }
    // A touch is seen beginning for one sampling and ending for one: an end right after the begin,
    // or a new begin right after an end, waits for the next sampling, and so does every later event
    // of that touch.
    std::vector<TouchEvent> later;
    std::vector<int> waiting;
    auto find = [this](int id) -> Touch* {
        for (Touch& t : touches_)
            if (t.id == id) return &t;
        return nullptr;
    };
    // Down, up, down of one id within a frame shows Began first, Ended at the second sampling, and
    // a fresh Began at the third, once the ended touch has been erased.
    for (const TouchEvent& e : touchEvents_) {
        bool wait = std::find(waiting.begin(), waiting.end(), e.id) != waiting.end();
        // A waiting id gets no touch, so its later events change nothing here and are requeued in
        // order.
        Touch* t = wait ? nullptr : find(e.id);
        bool ended = t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled);
        switch (e.kind) {
        case TouchEventKind::Down:
            if (!wait && !t) touches_.push_back(Touch{e.id, e.position, vec2(0.f), TouchPhase::Began});
            else wait = true;
            break;
        case TouchEventKind::Move:
            if (t && !ended && e.position != t->position) {
                // Moves add up: x going 10, 14, 11 leaves a delta of 1. A touch that has just
                // begun takes the new position but stays Began.
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
            }
            break;
        case TouchEventKind::Up:
        case TouchEventKind::Cancel:
            if (t && t->phase == TouchPhase::Began) wait = true;
            else if (t && !ended)
                t->phase = e.kind == TouchEventKind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
            break;
        }
        if (wait) {
            later.push_back(e);
            if (std::find(waiting.begin(), waiting.end(), e.id) == waiting.end()) waiting.push_back(e.id);
        }
    }
    touchEvents_ = std::move(later);
}

}  // namespace eng
