// A half-line: an origin and a unit direction. Cameras make rays from screen points and physics
// casts them, so both modules share this one type.
#pragma once

#include "engine/core/math.h"

namespace eng {

struct Ray {
    vec3 origin{0.f};
    vec3 direction{0.f, 0.f, 1.f};  // unit length
    vec3 at(float distance) const { return origin + direction * distance; }
};

}  // namespace eng
