/*
 * Shakes the virtual camera on the same object: ShakeCamera sets the noise gain and restarts the
 * timer, and update() fades the gain out.
 */
#include "game/tank/camera_shake.h"

#include "engine/core/world.h"

void KamorShake::awake() {
    Instance = this;
    camera_ = gameObject().getComponent<eng::VirtualCamera>();
}

void KamorShake::ShakeCamera(float intensity, float time) {
    if (camera_) camera_->noiseAmplitudeGain = intensity;
    shakeTimer = shakeTimerTotal = time;
    startingIntensity = intensity;
}

void KamorShake::update() {
    if (shakeTimer <= 0.f) return;
    shakeTimer -= world().time().deltaTime();
    // After ShakeCamera(5, 2) and 0.5 s, the timer is 1.5, t is 0.25 and the gain 3.75.
    float t = shakeTimerTotal > 0.f ? 1.f - shakeTimer / shakeTimerTotal : 1.f;
    if (camera_) camera_->noiseAmplitudeGain = eng::lerpClamped(startingIntensity, 0.f, t);
}
