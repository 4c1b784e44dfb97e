// Motion of a panel as it comes and goes, in real time so that it also plays while the game is
// paused. Shown, the panel grows from fromScale, slides from fromOffset and fades in over
// `duration`; hidden or destroyed (but not by a scene change), the renderer lets a picture of its
// last look shrink and fade over leaveDuration. Only the drawing moves: rects, touches and what
// the game reads are where the layout puts them from the first frame on.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/services/ease.h"

namespace eng {

class UiTransition final : public Component {
    ENG_COMPONENT(UiTransition)
public:
    float duration = 0.22f;
    float fromScale = 0.9f;
    vec2 fromOffset{0.f};  // canvas units
    float leaveDuration = 0.14f;
    Ease ease = Ease::OutBack;

    template <class V>
    void fields(V& v) {
        v("duration", duration);
        v("fromScale", fromScale);
        v("fromOffset", fromOffset);
        v("leaveDuration", leaveDuration);
        v("ease", ease);
    }

    // How far the entrance is at `progress` (0..1 of duration): the scale, the offset in canvas
    // units and the alpha to draw with.
    struct Pose {
        float scale = 1.f;
        vec2 offset{0.f};
        float alpha = 1.f;
    };
    Pose entrance(float progress) const;
    // The world's real time when the panel last came up (shown, or made shown).
    double shownAt() const { return shownAt_; }

    void onEnable() override;

private:
    double shownAt_ = 0;
};

}  // namespace eng
