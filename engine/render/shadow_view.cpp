#include "engine/render/shadow_view.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eng::render {

namespace {

// The light's view: looking along its direction from the origin, with a fixed up, so that a texel
// is the same patch of the world from one frame to the next.
mat4 lightView(vec3 direction) {
    vec3 forward = glm::normalize(direction);
    vec3 up = std::fabs(forward.z) < 0.95f ? vec3(0, 0, 1) : vec3(1, 0, 0);
    return glm::lookAtLH(vec3(0.f), forward, up);
}

// Where a ray from the eye meets the plane y = height, no farther than `limit`.
vec3 reach(vec3 eye, vec3 dir, float height, float limit) {
    float t = limit;
    if (std::fabs(dir.y) > 1e-5f) {
        float along = (height - eye.y) / dir.y;
        if (along > 0.f) t = std::min(along, limit);
    }
    return eye + dir * t;
}

}  // namespace

ShadowView fitShadowView(const ShadowFit& fit) {
    const mat4 view = lightView(fit.lightDirection);
    std::array<vec3, 9> points;
    std::size_t n = 0;
    points[n++] = fit.eye;
    for (float x : {-1.f, 1.f})
        for (float y : {-1.f, 1.f}) {
            vec4 nearPoint = fit.inverseViewProjection * vec4(x, y, -1.f, 1.f);
            vec4 farPoint = fit.inverseViewProjection * vec4(x, y, 1.f, 1.f);
            vec3 dir = glm::normalize(vec3(farPoint) / farPoint.w - vec3(nearPoint) / nearPoint.w);
            points[n++] = reach(fit.eye, dir, 0.f, fit.maxDistance);
            points[n++] = reach(fit.eye, dir, fit.casterHeight, fit.maxDistance);
        }

    vec3 lo(1e30f), hi(-1e30f);
    for (vec3 p : points) {
        vec3 q = vec3(view * vec4(p, 1.f));
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    vec2 centre = (vec2(lo) + vec2(hi)) * 0.5f;
    float half = 0;
    for (vec3 p : points) {
        vec2 q = vec2(view * vec4(p, 1.f)) - centre;
        half = std::max({half, std::fabs(q.x), std::fabs(q.y)});
    }
    // Whole steps keep the size (and so every texel's footprint) fixed while the view shakes or
    // slides; whole texels keep each world point at the same place inside its texel.
    const float step = std::max(fit.sizeStep, 1e-3f);
    half = std::max(step, std::ceil(half / step) * step);
    if (half <= fit.previousHalfWidth && half > fit.previousHalfWidth - 2.f * step)
        half = fit.previousHalfWidth;
    const float texel = 2.f * half / static_cast<float>(std::max(fit.mapSize, 1));
    centre = glm::floor(centre / texel + 0.5f) * texel;

    // Things between the sun and the seen ground cast into it: reach back towards the light as far
    // as a caster of full height can stand from the ground it shades.
    const float down = std::max(-glm::normalize(fit.lightDirection).y, 0.1f);
    const float back = fit.casterHeight / down + 1.f;
    const mat4 projection = glm::orthoLH_NO(centre.x - half, centre.x + half, centre.y - half,
                                            centre.y + half, lo.z - back, hi.z + 1.f);
    return {projection * view, half, texel, centre};
}

}  // namespace eng::render
