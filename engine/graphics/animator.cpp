/*
 * Turns the current state's clip into writes on transforms and active flags and into method calls.
 * Each update moves the playhead and gathers the events it passed, applies the pose, and only then
 * fires those events, so receivers see the pose of the current time. Playback state sits in one
 * Run record that play() and onDisable() replace; its generation number lets code further up the
 * call stack notice that a callback swapped the record, and stop before using stale indices.
 */
#include "engine/graphics/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace eng {

const AnimationClip* Animator::clip() const {
    const Run& r = run_.value;
    if (r.state < 0 || static_cast<std::size_t>(r.state) >= states.size()) return nullptr;
    return states[static_cast<std::size_t>(r.state)].clip.ptr;
}

void Animator::play(std::string_view name) {
    auto it =
        std::find_if(states.begin(), states.end(), [name](const AnimatorState& s) { return s.name == name; });
    if (it == states.end()) {
        log::warn("Animator on '" + gameObject().name() + "': no state '" + std::string(name) + "'");
        return;
    }
    Run& r = run_.value;
    // The counter is carried over the reset; starting again from 0 could make it equal the value
    // that an update in progress remembers.
    std::uint32_t generation = r.generation + 1;
    r = Run{};
    r.generation = generation;
    r.state = static_cast<int>(it - states.begin());
    if (const AnimationClip* c = it->clip.ptr) {
        r.order.resize(c->events.size());
        for (std::size_t i = 0; i < r.order.size(); ++i) r.order[i] = i;
        // Events need not be stored in time order: times 0.5 and 0.2 give the order 1, 0. Equal
        // times keep their stored order.
        std::stable_sort(r.order.begin(), r.order.end(),
                         [c](std::size_t a, std::size_t b) { return c->events[a].time < c->events[b].time; });
        r.targets.resize(c->tracks.size());
        r.missingWarned.resize(c->tracks.size(), false);
    } else {
        // A state without a clip stays current but counts as finished, so isPlaying() is false and
        // normalizedTime() is 1.
        r.finished = true;
    }
}

bool Animator::isPlaying(std::string_view name) const {
    return isPlaying() && states[static_cast<std::size_t>(run_.value.state)].name == name;
}

bool Animator::isPlaying() const {
    return run_.value.state >= 0 && !run_.value.finished;
}

std::string_view Animator::currentState() const {
    const Run& r = run_.value;
    return r.state >= 0 ? std::string_view(states[static_cast<std::size_t>(r.state)].name)
                        : std::string_view{};
}

float Animator::normalizedTime() const {
    const Run& r = run_.value;
    const AnimationClip* c = clip();
    if (!c || c->length <= 0.f) return r.state >= 0 ? 1.f : 0.f;
    // Two completed loops and 0.5 s into a 2 s clip give 2.25.
    return static_cast<float>(r.loops) + r.time / c->length;
}

void Animator::onEnable() {
    if (!defaultState.empty()) play(defaultState);
}

void Animator::onDisable() {
    std::uint32_t generation = run_.value.generation + 1;
    run_.value = Run{};
    run_.value.generation = generation;
}

void Animator::collectEvents(const AnimationClip& c, float upTo, std::vector<std::size_t>& out) {
    Run& r = run_.value;
    // The cursor only moves forward within a pass, so an event is taken once per pass; the bound
    // is inclusive, which lets an event at time 0 fire on the first update.
    while (r.nextEvent < r.order.size() && c.events[r.order[r.nextEvent]].time <= upTo)
        out.push_back(r.order[r.nextEvent++]);
}

void Animator::advance(const AnimationClip& c, float delta, std::vector<std::size_t>& fired) {
    Run& r = run_.value;
    if (c.length <= 0.f) {
        collectEvents(c, 0.f, fired);
        r.time = 0;
        r.finished = !c.loop;
        return;
    }
    float end = r.time + delta;
    int passes = 0;
    while (end >= c.length) {
        // Finishes the pass before wrapping, so events between the old time and the clip's end are
        // not lost; events timed beyond the length are not collected.
        collectEvents(c, c.length, fired);
        if (!c.loop) {
            r.time = c.length;
            r.finished = true;
            return;
        }
        end -= c.length;
        r.loops += 1;
        r.nextEvent = 0;
        if (++passes == 4 && end >= c.length) {
            // A frame longer than several loops: the loops in between pass without events.
            float skipped = std::floor(end / c.length);
            // Length 1 with end at 10.5: four passes leave 6.5, six more loops are skipped, and
            // the last 0.5 s collects its events as usual.
            r.loops += static_cast<int>(skipped);
            end = std::max(0.f, end - skipped * c.length);
        }
    }
    collectEvents(c, end, fired);
    r.time = end;
}

GameObject* Animator::target(const AnimationClip& c, std::size_t track) {
    Run& r = run_.value;
    // The lookup by path is cached per track and repeated only while the reference yields no
    // object.
    if (GameObject* o = r.targets[track].get()) return o;
    const std::string& path = c.tracks[track].path;
    GameObject* o = path.empty() ? &gameObject() : gameObject().findChild(path);
    if (!o) {
        if (!r.missingWarned[track]) {
            r.missingWarned[track] = true;
            log::warn("Animator on '" + gameObject().name() + "': no child '" + path + "'");
        }
        return nullptr;
    }
    r.targets[track] = o;
    return o;
}

bool Animator::sample(const AnimationClip& c) {
    const std::uint32_t generation = run_.value.generation;
    const float t = run_.value.time;
    for (std::size_t i = 0; i < c.tracks.size(); ++i) {
        const AnimationTrack& track = c.tracks[i];
        GameObject* o = target(c, i);
        if (!o) continue;
        Transform& tr = o->transform();
        // Writing only changes keeps the transform's change stamp still for held poses.
        switch (track.property) {
        case TrackProperty::LocalPosition: {
            vec3 v = track.sample(t);
            if (v != tr.localPosition()) tr.setLocalPosition(v);
            break;
        }
        case TrackProperty::LocalEulerAngles: tr.setLocalEulerAngles(track.sample(t)); break;
        case TrackProperty::LocalScale: {
            vec3 v = track.sample(t);
            if (v != tr.localScale()) tr.setLocalScale(v);
            break;
        }
        case TrackProperty::Active:
            o->setActive(track.sampleActive(t));
            // Switching off the animator's own object or a parent runs onDisable(), which empties
            // the targets; going on would index past their end.
            if (run_.value.generation != generation) return false;
            break;
        }
    }
    return true;
}

void Animator::fire(const AnimationEvent& e) {
    const CallArg arg = e.callArg();
    // Copied: a receiver may add components.
    std::vector<Component*> receivers;
    for (const auto& c : gameObject().components())
        if (c->type().hasMethod && c->type().hasMethod(e.method)) receivers.push_back(c.get());
    if (receivers.empty()) {
        // Kept outside Run, so restarting a state does not repeat the warning, unlike
        // missingWarned, which play() resets.
        auto& warned = warnedMethods_.value;
        if (std::find(warned.begin(), warned.end(), e.method) == warned.end()) {
            warned.push_back(e.method);
            log::warn("Animator on '" + gameObject().name() + "': event '" + e.method + "' has no receiver");
        }
        return;
    }
    for (Component* c : receivers)
        if (!c->type().call(*c, e.method, arg))
            log::warn("Animator on '" + gameObject().name() + "': " + c->type().name + "." + e.method +
                      " does not take the event's argument");
}

void Animator::update() {
    const AnimationClip* c = clip();
    if (!c) return;
    Run& r = run_.value;
    // A finished clip is still sampled until its last pose has been applied once; after that the
    // update does no work.
    if (r.finished && r.poseHeld) return;
    std::vector<std::size_t> fired;
    // A negative speed counts as 0: the pose holds instead of running backwards.
    if (!r.finished) advance(*c, world().time().deltaTime() * std::max(0.f, speed), fired);
    const std::uint32_t generation = r.generation;
    if (!sample(*c)) return;
    if (r.finished) r.poseHeld = true;
    for (std::size_t index : fired) {
        fire(c->events[index]);
        // A receiver may have restarted the animator, switched it off or hidden its object.
        if (run_.value.generation != generation || !isActiveAndEnabled()) return;
    }
}

}  // namespace eng
