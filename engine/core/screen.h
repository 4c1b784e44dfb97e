// The screen the game draws to, in pixels, origin at the bottom left (as touches report it). The
// desktop app keeps it at the window's size; headless runs use a phone-like landscape 1280 x 720.
#pragma once

#include "engine/core/world.h"

namespace eng {

class Screen : public System {
public:
    int width = 1280;
    int height = 720;
    float aspect() const { return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.f; }
};

}  // namespace eng
