// Private to engine/nav: each agent's nearest few neighbours, found pair by pair among few agents
// and from a uniform grid among many. Contract: every pair within range is looked at once, and an
// agent keeps the kMaxNeighbours nearest that are within its own range and not far above or below.
#pragma once

#include <vector>

#include "engine/nav/agent_state.h"

namespace eng::nav::detail {

class NeighbourGrid {
public:
    // Fills in the neighbours of every live agent (ids ascending), looking `range` far at most.
    void findNeighbours(std::vector<Agent>& agents, const std::vector<int>& live, float range);

private:
    struct Item {
        float x, z, y, halfHeight;
        int id;
    };

    // Sorts the live agents into cells of about `cell`, row by row, so that the cells of one row of a
    // query lie side by side.
    void build(const std::vector<Agent>& agents, const std::vector<int>& live, float cell);
    // Calls f(item) for every agent in the cells the square round (x, z) touches.
    template <class F>
    void query(float x, float z, float range, F&& f) const;

    int column(float x) const;
    int row(float z) const;
    int index(int cx, int cz) const;

    float inv_ = 1.f, minX_ = 0.f, minZ_ = 0.f;
    int dimX_ = 1, dimZ_ = 1;
    std::vector<int> start_, fill_, cellOfItem_;
    std::vector<Item> items_;
    std::vector<Item> few_;  // the agents, packed, when they are few enough to try every pair
};

}  // namespace eng::nav::detail
