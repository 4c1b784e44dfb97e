/*
 * Turns entrance progress into the pose to draw, from the clamped time and its eased value.
 */
#include "engine/ui/transition.h"

#include <algorithm>

#include "engine/core/world.h"

namespace eng {

UiTransition::Pose UiTransition::entrance(float progress) const {
    const float t = std::clamp(progress, 0.f, 1.f);
    const float e = evaluate(ease, t);
    Pose p;
    p.scale = fromScale + (1.f - fromScale) * e;
    p.offset = fromOffset * (1.f - e);
    // Full alpha comes at t = 0.625, since 0.625 x 1.6 = 1.
    p.alpha = evaluate(Ease::OutQuad, std::min(1.f, t * 1.6f));  // opaque before the overshoot ends
    return p;
}

void UiTransition::onEnable() {
    shownAt_ = world().time().realTime();
}

}  // namespace eng
