// Fitting the game to any window, and the phone's safe area. The screens are laid out for shapes
// from 4:3 to 21:9 (a 2560 x 1080 monitor's 64:27): a window inside that range is the game's area
// whole; a taller one (a portrait window) shows the game letterboxed at 4:3, a wider one pillarboxed
// at 64:27, centred, with black bands around it. Inside the area, a SafeArea keeps what it holds clear of the
// edges, as a phone's rounded corners, notch and home bar would ask.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace eng {

class Screen;

inline constexpr float kNarrowestAspect = 4.f / 3.f;
inline constexpr float kWidestAspect = 64.f / 27.f;

// The game's area of a window of this size, in whole pixels from the window's bottom left.
Rect gameArea(vec2 window);
// Sets the screen to the game's area of a window of this many pixels.
void fitScreen(Screen& screen, int windowWidth, int windowHeight);

struct Insets {
    float left = 0, right = 0, bottom = 0, top = 0;
    bool operator==(const Insets&) const = default;
};
// Pixels of an area of this size that a phone of that shape keeps for itself: 3% of the short side
// on every edge (rounded corners, the home bar), and on shapes wider than 16:9, where a phone's
// notch or camera sits at a side in landscape, a further 4% of the width left and right.
Insets safeInsets(vec2 area);

// Its object is anchored in its parent's rect less the safe insets of the screen, so that a HUD
// control at a corner stays where a thumb and the eye can reach it on any phone.
class SafeArea final : public Component {
    ENG_COMPONENT(SafeArea)
};

}  // namespace eng
