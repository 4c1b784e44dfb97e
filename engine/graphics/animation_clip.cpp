/*
 * Evaluates a track at a given time by binary search over its keys, and packs an event's argument
 * into the form that a by-name method call takes.
 */
#include "engine/graphics/animation_clip.h"

#include <algorithm>

namespace eng {

namespace {
// Index of the first key after t (keys are in time order).
std::size_t firstAfter(const std::vector<Keyframe>& keys, float t) {
    // A key exactly at t counts as passed; of several keys sharing that time the last one wins, so
    // duplicates make an instant jump.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    return static_cast<std::size_t>(it - keys.begin());
}
}  // namespace

vec3 AnimationTrack::sample(float t) const {
    if (keys.empty()) return vec3(0.f);
    std::size_t next = firstAfter(keys, t);
    if (next == 0) return keys.front().value;
    if (next == keys.size()) return keys.back().value;
    const Keyframe& a = keys[next - 1];
    const Keyframe& b = keys[next];
    float span = b.time - a.time;
    // With keys at 1 s and 3 s holding 0 and 10, t = 1.5 gives u = 0.25 and the value 2.5.
    float u = span > 0.f ? (t - a.time) / span : 1.f;
    return a.value + (b.value - a.value) * u;
}

bool AnimationTrack::sampleActive(float t) const {
    // A track without keys yields true, so sampling it switches its target on.
    if (keys.empty()) return true;
    std::size_t next = firstAfter(keys, t);
    return next == 0 ? keys.front().active : keys[next - 1].active;
}

CallArg AnimationEvent::callArg() const {
    CallArg a;
    switch (arg) {
    case EventArgKind::None: break;
    case EventArgKind::Int:
        a.kind = CallArg::Kind::Int;
        a.i = intValue;
        break;
    case EventArgKind::Float:
        a.kind = CallArg::Kind::Float;
        a.f = floatValue;
        break;
    case EventArgKind::String:
        a.kind = CallArg::Kind::String;
        a.s = stringValue;
        break;
    }
    return a;
}

}  // namespace eng
