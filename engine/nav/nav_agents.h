// Agents that walk a NavMesh (which must outlive them) toward destinations, around walls and each
// other. Contract: nothing moves outside update(dt) with dt > 0; an agent that reaches its
// destination (within stoppingDistance, or 0.1 when that is 0) stops there and reports arrived().
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/nav/nav_mesh.h"

namespace eng::nav {

struct AgentParams {
    float radius = 0.6f;
    float height = 2.f;
    float speed = 3.5f;          // units per second
    float angularSpeed = 120.f;  // degrees per second the heading may turn
    float acceleration = 8.f;    // units per second squared, for speeding up and braking alike
    float stoppingDistance = 0.f;
};

class AgentSystem {
public:
    // Room for maxAgents at first; a full system doubles its room when one more is added.
    explicit AgentSystem(const NavMesh& mesh, int maxAgents = 128);
    ~AgentSystem();
    AgentSystem(const AgentSystem&) = delete;
    AgentSystem& operator=(const AgentSystem&) = delete;

    // The id, or -1 when there is no mesh near the position.
    int add(glm::vec3 position, const AgentParams& params);
    void remove(int id);
    bool valid(int id) const;

    // False (and the agent keeps what it was doing) when no mesh lies near target. An unreachable
    // target sends the agent to the reachable point closest to it.
    bool setDestination(int id, glm::vec3 target);
    void stop(int id);  // forget the destination; the agent brakes to a halt
    // Puts the agent at the mesh point nearest to position, at rest; its destination, if any, stays.
    void warp(int id, glm::vec3 position);
    void setParams(int id, const AgentParams& params);
    const AgentParams& params(int id) const;

    // Moves every agent one step. Of two agents in each other's way the one nearer its goal keeps
    // its course and the other goes round it; agents at rest are gone round; overlaps are pushed apart.
    void update(float dt);

    glm::vec3 position(int id) const;
    glm::vec3 velocity(int id) const;
    // Degrees about +Y in (-180, 180]: 0 faces +Z, 90 faces +X (atan2(x, z)). Turns toward the
    // direction of motion at no more than angularSpeed.
    float heading(int id) const;
    void setHeading(int id, float degrees);

    // Distance along the path still to go; the straight-line distance while the path is being
    // planned; 0 with no destination.
    float remainingDistance(int id) const;
    bool hasPath(int id) const;
    bool pathPartial(int id) const;  // the destination is unreachable; the path ends short of it
    // Reached the end of its path (within stoppingDistance, or 0.1 when that is 0) and stopped
    // steering; also an agent held off by others that reached the same goal first.
    bool arrived(int id) const;

    // Agents' own price list for areas; starts as a copy of the mesh's.
    void setAreaCost(AreaId area, float cost);

    int activeCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng::nav
