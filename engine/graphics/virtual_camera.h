// Virtual cameras and the brain that places the main camera from the live one after the late
// callbacks. Without a live virtual camera the brain leaves the main camera alone.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/graphics/graphics_registry.h"

namespace eng {

class VirtualCamera final : public Component {
    ENG_COMPONENT(VirtualCamera)
public:
    int priority = 10;
    Ref<GameObject> follow;
    Ref<GameObject> lookAt;
    vec3 followOffset{0.f};
    vec3 lookAtOffset{0.f};  // world space, added to the point aimed at: frames the target off centre
    float damping = 0;       // seconds to close 99% of the gap; 0: snap
    float fieldOfView = 60;
    // The noise stage: a profile (amplitudes at gain 1, frequency in Hz) and its two gains.
    float noiseAmplitudeGain = 0;
    float noiseFrequencyGain = 1;
    vec3 noisePositionAmplitude{0.1f};  // metres, camera axes
    vec3 noiseRotationAmplitude{0.5f};  // degrees: pitch, yaw, roll
    float noiseFrequency = 1;

    template <class V>
    void fields(V& v) {
        v("priority", priority);
        v("follow", follow);
        v("lookAt", lookAt);
        v("followOffset", followOffset);
        v("lookAtOffset", lookAtOffset);
        v("damping", damping);
        v("fieldOfView", fieldOfView);
        v("noiseAmplitudeGain", noiseAmplitudeGain);
        v("noiseFrequencyGain", noiseFrequencyGain);
        v("noisePositionAmplitude", noisePositionAmplitude);
        v("noiseRotationAmplitude", noiseRotationAmplitude);
        v("noiseFrequency", noiseFrequency);
    }

    std::uint64_t enableOrder() const { return enableOrder_.value; }

    void onEnable() override;
    void onDisable() override { GraphicsRegistry::delist(*this); }

private:
    friend class GraphicsRegistry;
    detail::Fresh<std::uint64_t> enableOrder_;
    detail::Fresh<detail::ListIndex> listIndex_;
};

// The live virtual camera is the enabled one with the highest priority (ties: the one enabled
// last). The main camera goes to the follow target plus the world-space offset (damped in game
// time; 0 snaps, as does a change of live camera), aims at lookAt, else at the follow target (either
// moved by lookAtOffset), else takes the virtual camera's rotation, copies the field of view, and shakes with
// smooth noise scaled by noiseAmplitudeGain (0: none at all).
class CameraBrain final : public System {
public:
    void onLateUpdate(World& world) override;

    // The virtual camera that last placed the main camera; null once none is live.
    VirtualCamera* liveCamera() const { return live_.get(); }
    // The live virtual camera by the rules above, as of now.
    static VirtualCamera* pickLive(const World& world);

private:
    Ref<VirtualCamera> live_;
    vec3 position_{0.f};  // damped position before noise
    float noiseTime_ = 0;
};

}  // namespace eng
