/*
 * Each late update picks one live virtual camera and writes its pose and field of view to the main
 * camera. The brain builds the pose in a fixed order: follow position, aim from that position,
 * then shake on top of both. Only the position before shake is carried to the next frame, so noise
 * never feeds back into damping.
 */
#include "engine/graphics/virtual_camera.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/graphics/camera.h"

namespace eng {

namespace {
// Grows on each enable, so disabling and re-enabling a camera moves it ahead of others of equal
// priority.
std::uint64_t g_enableCounter = 0;

// Smooth noise in [-1, 1]: three sines per channel at unrelated frequencies and phases.
float noise(float t, int channel) {
    static constexpr float kFreq[3] = {1.f, 2.37f, 5.11f};
    static constexpr float kWeight[3] = {1.f, 0.5f, 0.25f};
    float sum = 0;
    for (int k = 0; k < 3; ++k) {
        float phase = static_cast<float>(channel * 3 + k) * 2.3999632f;  // golden angle apart
        float f = kFreq[k] * (1.f + 0.173f * static_cast<float>(channel));
        sum += kWeight[k] * std::sin(2.f * kPi * f * t + phase);
    }
    // The weights add up to 1.75, which bounds the result.
    return sum / 1.75f;
}
}  // namespace

void VirtualCamera::onEnable() {
    enableOrder_.value = ++g_enableCounter;
    GraphicsRegistry::enlist(*this);
}

VirtualCamera* CameraBrain::pickLive(const World& world) {
    VirtualCamera* best = nullptr;
    auto consider = [&best](VirtualCamera* c) {
        if (!c->isActiveAndEnabled()) return;
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->enableOrder() > best->enableOrder()))
            best = c;
    };
    if (GraphicsRegistry* r = GraphicsRegistry::of(world)) {
        for (VirtualCamera* c : r->virtualCameras()) consider(c);
    } else {
        for (VirtualCamera* c : world.findObjectsOfType<VirtualCamera>()) consider(c);
    }
    return best;
}

void CameraBrain::onLateUpdate(World& world) {
    VirtualCamera* vc = pickLive(world);
    if (!vc) {
        live_ = nullptr;
        return;
    }
    Camera* camera = Camera::main(world);
    if (!camera) return;

    const float dt = world.time().deltaTime();
    GameObject* followed = vc->follow.get();
    vec3 target = followed ? followed->transform().position() + vc->followOffset : vc->transform().position();
    if (live_.get() != vc || vc->damping <= 0.f) {
        position_ = target;
    } else {
        // ln(100): after `damping` seconds 1% of the gap is left.
        float k = 1.f - std::exp(-4.6051702f * dt / vc->damping);
        // The exponential makes damping independent of frame rate: with damping 1 and a still
        // target, a 0.5 s step gives k = 0.9, and two of them leave 0.1 * 0.1 = 1% of the gap, as
        // one 1 s step does.
        position_ += (target - position_) * k;
    }
    live_ = vc;

    quat rotation = vc->transform().rotation();
    GameObject* aim = vc->lookAt ? vc->lookAt.get() : followed;
    if (aim) {
        vec3 d = aim->transform().position() + vc->lookAtOffset - position_;
        // Closer than 1e-5 units there is no usable direction, so the virtual camera's own
        // rotation stays.
        if (glm::dot(d, d) > 1e-10f) rotation = lookRotation(d);
    }

    vec3 position = position_;
    noiseTime_ += dt * vc->noiseFrequencyGain * vc->noiseFrequency;
    if (vc->noiseAmplitudeGain != 0.f) {
        const float g = vc->noiseAmplitudeGain;
        vec3 shift(noise(noiseTime_, 0), noise(noiseTime_, 1), noise(noiseTime_, 2));
        vec3 turn(noise(noiseTime_, 3), noise(noiseTime_, 4), noise(noiseTime_, 5));
        // Uses the rotation before the turn is applied, so the shift follows the unshaken axes.
        position += rotation * (shift * vc->noisePositionAmplitude * g);
        rotation = rotation * eulerToQuat(turn * vc->noiseRotationAmplitude * g);
    }
    camera->transform().setPose(position, rotation);
    camera->fieldOfView = vc->fieldOfView;
}

}  // namespace eng
