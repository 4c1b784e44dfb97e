// The screen the game draws to, in pixels, origin at the bottom left (as touches report it). The
// desktop app keeps it at the game's area of its window (engine/ui/screen_fit.h); headless runs use
// a phone-like landscape 1280 x 720. (x, y) is where that area starts inside the window: the window
// around it is a black band, and a window point belongs to the game at its point minus (x, y).
#pragma once

#include "engine/core/world.h"

namespace eng {

class Screen : public System {
public:
    int width = 1280;
    int height = 720;
    int x = 0;
    int y = 0;
    float aspect() const { return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.f; }
};

}  // namespace eng
