// Camera shake of the player's virtual camera: an amplitude that fades linearly to nothing.
#pragma once

#include "engine/core/game_object.h"
#include "engine/graphics/virtual_camera.h"

class KamorShake final : public eng::Component {
    ENG_COMPONENT(KamorShake)
public:
    static inline eng::Ref<KamorShake> Instance;
    float shakeTimer = 0.f;
    float shakeTimerTotal = 0.f;
    float startingIntensity = 0.f;
    template <class V>
    void fields(V& v) {
        v("shakeTimer", shakeTimer);
        v("shakeTimerTotal", shakeTimerTotal);
        v("startingIntensity", startingIntensity);
    }
    void awake() override;
    void update() override;
    void ShakeCamera(float intensity, float time);

private:
    eng::Ref<eng::VirtualCamera> camera_;
};
