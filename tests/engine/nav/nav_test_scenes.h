// Small arenas shared by the navigation tests, and helpers to judge paths against them.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/nav/nav_mesh.h"

namespace eng::nav::test {

inline constexpr AreaId kLava = 2;
const glm::quat kNoRotation(1.f, 0.f, 0.f, 0.f);

// An axis-aligned rectangle on the floor, in XZ.
struct RectXZ {
    float minX, maxX, minZ, maxZ;
    bool contains(glm::vec3 p, float grow = 0.f) const {
        return p.x > minX - grow && p.x < maxX + grow && p.z > minZ - grow && p.z < maxZ + grow;
    }
};

// A ground slab whose top is at y = 0.
inline void addFloor(InputGeometry& g, float minX, float maxX, float minZ, float maxZ) {
    g.addBox({(minX + maxX) / 2, -0.5f, (minZ + maxZ) / 2}, {(maxX - minX) / 2, 0.5f, (maxZ - minZ) / 2},
             kNoRotation, true);
}

// An obstacle standing on the floor.
inline void addWall(InputGeometry& g, const RectXZ& r, float height = 3.f) {
    g.addBox({(r.minX + r.maxX) / 2, height / 2, (r.minZ + r.maxZ) / 2},
             {(r.maxX - r.minX) / 2, height / 2, (r.maxZ - r.minZ) / 2}, kNoRotation, false);
}

// 40 x 40 floor with a wall across the middle (x in [-15, 15], z in [-0.5, 0.5]): going from
// z < 0 to z > 0 means walking round one of its ends.
const RectXZ kMiddleWall{-15.f, 15.f, -0.5f, 0.5f};
inline InputGeometry floorWithWall() {
    InputGeometry g;
    addFloor(g, -20, 20, -20, 20);
    addWall(g, kMiddleWall);
    return g;
}

// Where the walkable area stops short of a floor edge at x = edge (with nothing beyond): the
// agent radius rounded up to whole cells.
inline float shrunkEdge(const NavMesh& mesh, float edge) {
    const BuildSettings& s = mesh.settings();
    return edge - std::ceil(s.agentRadius / s.cellSize) * s.cellSize;
}

inline float pathLength(const std::vector<glm::vec3>& corners) {
    float d = 0.f;
    for (std::size_t i = 1; i < corners.size(); ++i) d += glm::distance(corners[i - 1], corners[i]);
    return d;
}

// True when some point of the polyline (sampled every 5 cm) lies inside the rectangle.
inline bool pathEnters(const std::vector<glm::vec3>& corners, const RectXZ& r, float grow = 0.f) {
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const float len = glm::distance(corners[i - 1], corners[i]);
        const int steps = std::max(1, static_cast<int>(len / 0.05f));
        for (int s = 0; s <= steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            if (r.contains(glm::mix(corners[i - 1], corners[i], t), grow)) return true;
        }
    }
    return false;
}

}  // namespace eng::nav::test
