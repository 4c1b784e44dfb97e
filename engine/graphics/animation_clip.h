// Animation clips: tracks that drive a child object's local position, rotation (Euler degrees),
// scale or active flag through keyframes, plus timed events that call a method by name. Keys are
// in time order; between keys values are interpolated linearly, the active flag steps.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/fields.h"

namespace eng {

enum class TrackProperty { LocalPosition, LocalEulerAngles, LocalScale, Active };
inline constexpr std::string_view kTrackPropertyNames[] = {"localPosition", "localEulerAngles", "localScale",
                                                           "active"};
constexpr std::span<const std::string_view> enumNames(TrackProperty) {
    return kTrackPropertyNames;
}

struct Keyframe {
    float time = 0;
    vec3 value{0.f};     // position, Euler angles or scale
    bool active = true;  // for the active track
    template <class V>
    void fields(V& v) {
        v("time", time);
        v("value", value);
        v("active", active);
    }
};

struct AnimationTrack {
    std::string path;  // child path from the animated object ("Turret/Flap"); empty: the object itself
    TrackProperty property = TrackProperty::LocalPosition;
    std::vector<Keyframe> keys;

    // The value at time t: held before the first key and after the last.
    vec3 sample(float t) const;
    bool sampleActive(float t) const;

    template <class V>
    void fields(V& v) {
        v("path", path);
        v("property", property);
        v("keys", keys);
    }
};

enum class EventArgKind { None, Int, Float, String };
inline constexpr std::string_view kEventArgKindNames[] = {"none", "int", "float", "string"};
constexpr std::span<const std::string_view> enumNames(EventArgKind) {
    return kEventArgKindNames;
}

struct AnimationEvent {
    float time = 0;
    std::string method;
    EventArgKind arg = EventArgKind::None;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;

    CallArg callArg() const;

    template <class V>
    void fields(V& v) {
        v("time", time);
        v("method", method);
        v("arg", arg);
        v("int", intValue);
        v("float", floatValue);
        v("string", stringValue);
    }
};

class AnimationClip final : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::AnimationClip;
    static constexpr const char* kKindName = "animation";
    AssetKind kind() const override { return kKind; }

    float length = 1;  // seconds
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;

    template <class V>
    void fields(V& v) {
        v("length", length);
        v("loop", loop);
        v("tracks", tracks);
        v("events", events);
    }
};

}  // namespace eng
