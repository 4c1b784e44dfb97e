// Private to engine/nav: how an agent follows its path. Each agent keeps a corridor (the polygons
// from the one it stands on to the one holding the end of its path) and a few corners of the
// straight path through it, looked up again only when there is a reason (a new path, a corner
// passed, a new polygon under the agent, or half a second gone), not every step. Moving over the
// mesh slides an agent along walls; the whole path is planned at once, so hasPath and pathPartial
// are known as soon as a destination is set.
#pragma once

#include <array>
#include <limits>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <glm/vec3.hpp>

#include "engine/nav/agent_state.h"
#include "engine/nav/nav_mesh.h"

namespace eng::nav::detail {

class PathFollowing {
public:
    explicit PathFollowing(const NavMesh& mesh);

    // The polygon nearest p within the mesh's query box (0 when none) and the point on it.
    dtPolyRef snap(glm::vec3 p, glm::vec3& out) const;

    // Puts the agent on polygon `ref` at `at` with nowhere to go.
    void resetCorridor(Agent& a, dtPolyRef ref, glm::vec3 at);
    void truncateCorridor(Agent& a);
    // Plans the whole path to `target` on polygon `ref` now.
    void plan(Agent& a, dtPolyRef ref, glm::vec3 target);
    // Moves the end of a walking agent's path to `target` when the surface leads there straight from
    // the old end, keeping the path's polygons; false when a plan is needed.
    bool slideTarget(Agent& a, dtPolyRef ref, glm::vec3 target);
    void clearTarget(Agent& a);
    void resetProgress(Agent& a);

    // The path's part of one update, each over every live agent (ids ascending), in this order:
    // plan again where the path ends short and look the corners up again where there is a reason;
    // the velocity each wants (toward its corners, braking for the end, away from neighbours
    // crowding it); after avoidance, the move over the mesh to `next`; then arrival and the
    // progress watch.
    void upkeep(std::vector<Agent>& agents, const std::vector<int>& live, float dt);
    void desire(std::vector<Agent>& agents, const std::vector<int>& live, float dt);
    void move(std::vector<Agent>& agents, const std::vector<int>& live);
    void settle(std::vector<Agent>& agents, const std::vector<int>& live, float dt);

    // Distance along the corridor still to go, through every corner.
    float remainingDistance(const Agent& a) const;

    void setAreaCost(AreaId area, float cost);

private:
    // Every polygon's outline in XZ and, for a level one (most of an arena), its height (NaN where
    // it slopes): whether an agent stays over its polygon is the question of nearly every move.
    struct Outline {
        int count = 0;
        std::array<float, DT_VERTS_PER_POLYGON> x{}, z{};
        float level = std::numeric_limits<float>::quiet_NaN();
    };

    void upkeep(Agent& a, float dt);
    void desire(Agent& a, const std::vector<Agent>& agents, float dt);
    void moveAlong(Agent& a, glm::vec3 to);
    void settle(int id, Agent& a, const std::vector<Agent>& agents, float dt);
    void refreshUniformCosts();
    const Outline& outline(dtPolyRef ref) const;
    float heightOn(dtPolyRef ref, glm::vec3 p, float fallback) const;
    bool over(dtPolyRef ref, glm::vec3 p) const;
    bool moveEnd(Agent& a, glm::vec3 to);
    void shortcut(Agent& a);
    void findCorners(Agent& a);
    void arrive(Agent& a);
    bool blockedByArrived(int id, const Agent& a, const std::vector<Agent>& agents) const;

    const NavMesh& mesh_;
    const dtNavMesh* nav_;
    dtNavMeshQuery* query_;
    dtQueryFilter filter_;
    bool uniformCosts_ = true;
    std::vector<Outline> outlines_;
    std::vector<std::size_t> firstOutline_;  // per tile
    std::vector<dtPolyRef> scratch_ = std::vector<dtPolyRef>(kMaxPathPolys);
    mutable std::vector<float> straight_;  // scratch for remainingDistance
};

}  // namespace eng::nav::detail
