/*
 * Edits the polyline's points by index and converts them for drawing. After a bad index is logged,
 * a write is dropped and a read gives the origin.
 */
#include "engine/graphics/line_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace eng {

void LineRenderer::setPositionCount(int count) {
    // Without the clamp, a negative count would become a huge size in the unsigned cast.
    positions_.resize(static_cast<std::size_t>(std::max(0, count)), vec3(0.f));
}

bool LineRenderer::inRange(int index, const char* what) const {
    if (index >= 0 && index < positionCount()) return true;
    log::warn("LineRenderer on '" + gameObject().name() + "': " + what + " index " + std::to_string(index) +
              " out of range (count " + std::to_string(positionCount()) + ")");
    return false;
}

void LineRenderer::setPosition(int index, vec3 position) {
    if (inRange(index, "setPosition")) positions_[static_cast<std::size_t>(index)] = position;
}

vec3 LineRenderer::getPosition(int index) const {
    return inRange(index, "getPosition") ? positions_[static_cast<std::size_t>(index)] : vec3(0.f);
}

void LineRenderer::worldPositions(std::vector<vec3>& out) const {
    out.assign(positions_.begin(), positions_.end());
    if (useWorldSpace) return;
    const mat4& m = transform().localToWorld();
    // The w of 1 makes the object's translation apply as well as its rotation and scale.
    for (vec3& p : out) p = vec3(m * vec4(p, 1.f));
}

}  // namespace eng
