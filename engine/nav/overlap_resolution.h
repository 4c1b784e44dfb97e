// Private to engine/nav: agents that would overlap after this step's motion are pushed apart by
// displacement, a few rounds of partial pushes between neighbours that come within reach.
#pragma once

#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/nav/agent_state.h"

namespace eng::nav::detail {

class OverlapResolution {
public:
    // Moves the live agents' `next` points apart where they overlap (every pair once).
    void resolve(std::vector<Agent>& agents, const std::vector<int>& live);

private:
    std::vector<std::pair<int, int>> contacts_;
    std::vector<glm::vec3> push_;
    std::vector<int> pushCount_;
};

}  // namespace eng::nav::detail
