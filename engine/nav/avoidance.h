// Private to engine/nav: how an agent avoids its neighbours. Of two agents in each other's way the
// one nearer its goal keeps its course (agents at rest are as good as there) and the other takes the
// whole evasion on itself, scoring a few dozen velocities round the one it wants by how soon they
// would meet. Walls are no part of it: the corridor slides an agent along them.
#pragma once

#include <vector>

#include "engine/nav/agent_state.h"

namespace eng::nav::detail {

// The velocity every live agent takes this step, into its `next`, chosen from what the others did
// and wanted last step: the one it wants (dvel) unless it would run into a neighbour with right of
// way within the horizon.
void chooseVelocities(std::vector<Agent>& agents, const std::vector<int>& live);

}  // namespace eng::nav::detail
