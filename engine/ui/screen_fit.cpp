#include "engine/ui/screen_fit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/screen.h"

namespace eng {

Rect gameArea(vec2 window) {
    const float w = std::max(1.f, std::floor(window.x)), h = std::max(1.f, std::floor(window.y));
    float aw = w, ah = h;
    if (w / h < kNarrowestAspect) ah = std::max(1.f, std::floor(w / kNarrowestAspect));
    else if (w / h > kWidestAspect) aw = std::max(1.f, std::floor(h * kWidestAspect));
    // An odd band's extra pixel goes below or to the left, so that any band at all moves the
    // area off the window's corner (the renderer clears bands only around an area that moved).
    return Rect{std::ceil((w - aw) * 0.5f), std::ceil((h - ah) * 0.5f), aw, ah};
}

void fitScreen(Screen& screen, int windowWidth, int windowHeight) {
    const Rect a = gameArea(vec2(static_cast<float>(windowWidth), static_cast<float>(windowHeight)));
    screen.x = static_cast<int>(a.x);
    screen.y = static_cast<int>(a.y);
    screen.width = static_cast<int>(a.width);
    screen.height = static_cast<int>(a.height);
}

Insets safeInsets(vec2 area) {
    const float edge = 0.03f * std::min(area.x, area.y);
    const float notch = area.y > 0.f && area.x / area.y > 16.f / 9.f + 0.01f ? 0.04f * area.x : 0.f;
    return Insets{edge + notch, edge + notch, edge, edge};
}

}  // namespace eng
