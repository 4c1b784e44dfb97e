/*
 * Reads the light's direction from its object's transform at each call.
 */
#include "engine/graphics/light.h"

#include "engine/core/game_object.h"

namespace eng {

vec3 Light::direction() const {
    return transform().forward();
}

}  // namespace eng
