// Where the sun's shadow map lies: one square orthographic map along the light, fitted round what
// the main camera sees of the ground and of anything standing on it up to a caster height, out to
// a shadow distance. The map's size changes in whole steps, grows at once but shrinks only when a
// view needs two steps less than the last frame's (so a shaking camera keeps one size), and its
// origin moves in whole texels: a still world keeps still shadow edges while the camera follows a
// tank. One map covers an arena seen from the game's camera (a texel is a few centimetres), so
// there are no cascades.
#pragma once

#include "engine/core/math.h"

namespace eng::render {

struct ShadowFit {
    vec3 eye{0.f};
    mat4 inverseViewProjection{1.f};  // of the main camera (OpenGL clip space)
    vec3 lightDirection{0, -1, 0};    // the way the light travels
    float maxDistance = 90;           // along each corner ray of the view
    float casterHeight = 6;           // tallest thing expected to stand on the ground (y = 0)
    int mapSize = 2048;               // texels on a side
    float sizeStep = 4;               // the map's half-width is rounded up to a multiple of this
    float previousHalfWidth = 0;      // the last frame's, kept within two steps; 0: none
};

struct ShadowView {
    mat4 viewProjection{1.f};  // world to the light's clip space (x, y, z in -1..1)
    float halfWidth = 0;       // metres from the map's centre to its edge
    float texelSize = 0;       // metres a texel covers
    vec2 origin{0.f};          // the map's centre in the light's view space
};

ShadowView fitShadowView(const ShadowFit& fit);

}  // namespace eng::render
