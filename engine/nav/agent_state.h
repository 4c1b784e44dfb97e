// Private to engine/nav: what the agent system keeps of each agent, shared by its parts (path
// following, the neighbour grid, avoidance and overlap resolution), and the small helpers they share.
// Agents move in XZ; Y follows the mesh.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <DetourNavMesh.h>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/nav/nav_agents.h"

namespace eng::nav::detail {

inline constexpr float kDefaultArrivalRadius = 0.1f;
inline constexpr int kMaxPathPolys = 256;
inline constexpr int kMaxCorners = 4;
inline constexpr int kMaxNeighbours = 6;
inline constexpr float kNeighbourRadii = 8.f;  // neighbours are looked for within this many radii

enum class Target : std::uint8_t { None, Valid, Failed };

struct Agent {
    bool active = false;
    AgentParams params;
    float heading = 0.f;
    glm::vec3 headingVel{0.f};  // the velocity headingGoal was worked out for
    float headingGoal = 0.f;

    glm::vec3 pos{0.f};
    glm::vec3 vel{0.f};
    glm::vec3 dvel{0.f};  // the velocity it wants (its neighbours read it when they avoid it)
    glm::vec3 next{0.f};  // where this frame's motion takes it, before the mesh has its say
    float desiredSpeed = 0.f;
    float toGoal = 0.f;  // how far it still has to go this frame, as far as its corners tell

    // Corridor: path[0] is the polygon under pos, path[npath - 1] holds `end`.
    std::vector<dtPolyRef> path;
    int npath = 0;
    glm::vec3 end{0.f};

    // The next corners of the straight path, as seen from `cornersFrom` on `cornersPoly`.
    std::array<glm::vec3, kMaxCorners> corners{};
    int ncorners = 0;
    bool cornerEnd = false;   // the last corner is the end of the path
    float cornerChain = 0.f;  // from the first corner to the last
    bool cornersDirty = true;
    float cornersAge = 0.f;
    glm::vec3 cornersFrom{0.f};
    dtPolyRef cornersPoly = 0;

    Target target = Target::None;
    dtPolyRef targetRef = 0;
    glm::vec3 targetPos{0.f};
    float replanTime = 0.f;

    bool hasDestination = false;
    bool arrived = false;
    bool partial = false;
    dtPolyRef destinationRef = 0;
    glm::vec3 requested{0.f};    // the point last asked for, before snapping to the mesh
    glm::vec3 destination{0.f};  // that point on the mesh
    glm::vec3 pathEnd{0.f};
    // Progress watch: distance to the end when the current window began, and its age.
    float windowStartDistance = -1.f;
    float windowTime = 0.f;

    std::array<int, kMaxNeighbours> neighbours{};
    std::array<float, kMaxNeighbours> neighbourDist2{};
    int nneighbours = 0;
};

inline glm::vec3 vec(const float* p) {
    return {p[0], p[1], p[2]};
}

inline float wrapDegrees(float d) {
    if (d > 180.f && d <= 540.f) return d - 360.f;
    if (d <= -180.f && d > -540.f) return d + 360.f;
    if (d > -180.f && d <= 180.f) return d;
    d = std::fmod(d, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}

inline float arrivalRadius(const AgentParams& p) {
    return p.stoppingDistance > 0.f ? p.stoppingDistance : kDefaultArrivalRadius;
}

inline glm::vec2 flat(glm::vec3 v) {
    return {v.x, v.z};
}
inline float flatDistance(glm::vec3 a, glm::vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace eng::nav::detail
