/*
 * Finds, for each live agent, its nearest few neighbours in the XZ plane, sorted by squared
 * distance. Small crowds are compared pair by pair; larger ones are first sorted into a uniform
 * grid, so that an agent is tested only against nearby cells. Both routes handle a pair once and
 * offer it in both directions through the same test. The grid and the packed items are copies of
 * the positions at the time of the call, rebuilt each time in vectors that keep their capacity.
 */
#include "engine/nav/neighbour_grid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace eng::nav::detail {

namespace {

constexpr std::size_t kFewAgents = 48;  // up to this many, neighbours are found pair by pair

// Keeps `other` among a's nearest neighbours if it is one of the closest few.
void offerNeighbour(Agent& a, int other, float d2) {
    // Insertion into a list sorted nearest first. With distances 1, 4, 9 and an offer of 5, the 9
    // moves up a slot and 5 takes its place. Once the list is full, the search starts at the last
    // slot, so the farthest entry is overwritten. On a tie the earlier offer stays ahead.
    int n = a.nneighbours;
    if (n == kMaxNeighbours && d2 >= a.neighbourDist2[kMaxNeighbours - 1]) return;
    int i = std::min(n, kMaxNeighbours - 1);
    for (; i > 0 && a.neighbourDist2[static_cast<std::size_t>(i - 1)] > d2; --i) {
        a.neighbourDist2[static_cast<std::size_t>(i)] = a.neighbourDist2[static_cast<std::size_t>(i - 1)];
        a.neighbours[static_cast<std::size_t>(i)] = a.neighbours[static_cast<std::size_t>(i - 1)];
    }
    a.neighbourDist2[static_cast<std::size_t>(i)] = d2;
    a.neighbours[static_cast<std::size_t>(i)] = other;
    a.nneighbours = std::min(n + 1, kMaxNeighbours);
}

}  // namespace

int NeighbourGrid::column(float x) const {
    return static_cast<int>(std::floor((x - minX_) * inv_));
}
int NeighbourGrid::row(float z) const {
    return static_cast<int>(std::floor((z - minZ_) * inv_));
}
int NeighbourGrid::index(int cx, int cz) const {
    return std::clamp(cz, 0, dimZ_ - 1) * dimX_ + std::clamp(cx, 0, dimX_ - 1);
}

// A counting sort of the live agents by cell. `live` must hold at least one id, or the bounds stay
// inverted; the caller comes here only with more than kFewAgents.
void NeighbourGrid::build(const std::vector<Agent>& agents, const std::vector<int>& live, float cell) {
    float minX = std::numeric_limits<float>::max(), minZ = minX, maxX = -minX, maxZ = -minX;
    for (int id : live) {
        const glm::vec3 p = agents[static_cast<std::size_t>(id)].pos;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    // Agents scattered far apart would want a huge grid: coarser cells keep it to a few per agent.
    const float cap = 4.f * static_cast<float>(live.size()) + 1024.f;
    // For 100 agents the cap is 1424 cells: a 1000 x 1000 spread with cell 2 doubles up to 32,
    // about 1040 cells. Cells never shrink, so they stay at least as wide as the requested size.
    for (int i = 0; i < 64 && ((maxX - minX) / cell + 1.f) * ((maxZ - minZ) / cell + 1.f) > cap; ++i)
        cell *= 2.f;
    inv_ = 1.f / cell;
    minX_ = minX;
    minZ_ = minZ;
    // The extra column holds the agent at the maximum: an extent of 8 with cell 4 puts it in
    // column 2, so three are needed.
    dimX_ = static_cast<int>((maxX - minX) * inv_) + 1;
    dimZ_ = static_cast<int>((maxZ - minZ) * inv_) + 1;
    start_.assign(static_cast<std::size_t>(dimX_ * dimZ_) + 1, 0);
    cellOfItem_.resize(live.size());
    for (std::size_t i = 0; i < live.size(); ++i) {
        const glm::vec3 p = agents[static_cast<std::size_t>(live[i])].pos;
        cellOfItem_[i] = index(column(p.x), row(p.z));
        ++start_[static_cast<std::size_t>(cellOfItem_[i]) + 1];
    }
    // Counts were stored one slot late, so the running sum turns them into start offsets: cells
    // with 2, 0 and 1 agents give 0, 2, 2, 3. Cell c then owns items start_[c] up to start_[c +
    // 1].
    for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    // A separate write cursor per cell, because query still needs start_ unchanged.
    fill_.assign(start_.begin(), start_.end() - 1);
    items_.resize(live.size());
    for (std::size_t i = 0; i < live.size(); ++i) {
        const Agent& a = agents[static_cast<std::size_t>(live[i])];
        items_[static_cast<std::size_t>(fill_[static_cast<std::size_t>(cellOfItem_[i])]++)] = {
            a.pos.x, a.pos.z, a.pos.y, a.params.height * 0.5f, live[i]};
    }
}

template <class F>
void NeighbourGrid::query(float x, float z, float range, F&& f) const {
    const int x0 = std::max(column(x - range), 0), x1 = std::min(column(x + range), dimX_ - 1);
    const int z0 = std::max(row(z - range), 0), z1 = std::min(row(z + range), dimZ_ - 1);
    for (int r = z0; r <= z1; ++r) {
        // Cells of one row lie next to each other in items_, so a single run covers x0 to x1.
        // Candidates are not filtered by distance here; the callback has to do that.
        const int end = start_[static_cast<std::size_t>(index(x1, r)) + 1];
        for (int i = start_[static_cast<std::size_t>(index(x0, r))]; i < end; ++i)
            f(items_[static_cast<std::size_t>(i)]);
    }
}

// `range` must reach the largest agent radius times kNeighbourRadii, since pairs beyond it are
// dropped before the per-agent radius test. Ids in `live` must be unique, or a pair is offered
// twice.
void NeighbourGrid::findNeighbours(std::vector<Agent>& agents, const std::vector<int>& live, float range) {
    auto agent = [&agents](int id) -> Agent& { return agents[static_cast<std::size_t>(id)]; };
    for (int id : live) agent(id).nneighbours = 0;
    const float range2 = range * range;
    auto flatDistance2 = [](float x, float z, const Item& o) {
        const float dx = x - o.x, dz = z - o.z;
        return dx * dx + dz * dz;
    };
    // d2: from a to o in XZ, within range.
    auto pair = [&](int id, Agent& a, const Item& o, float d2) {
        // Agents on different floors are not neighbours: with heights 2 and 1, a vertical gap of
        // 1.5 or more rules the pair out.
        if (std::abs(a.pos.y - o.y) >= a.params.height * 0.5f + o.halfHeight) return;
        const float ra = a.params.radius * kNeighbourRadii;
        // Each side applies its own radius, so a large agent may list a small one that does not
        // list it back.
        if (d2 <= ra * ra) offerNeighbour(a, o.id, d2);
        Agent& b = agent(o.id);
        const float rb = b.params.radius * kNeighbourRadii;
        if (d2 <= rb * rb) offerNeighbour(b, id, d2);
    };
    if (live.size() <= kFewAgents) {
        // So few that trying every pair costs less than filling a grid.
        few_.resize(live.size());
        for (std::size_t i = 0; i < live.size(); ++i) {
            const Agent& a = agent(live[i]);
            few_[i] = {a.pos.x, a.pos.z, a.pos.y, a.params.height * 0.5f, live[i]};
        }
        // Most pairs are out of range: that test alone runs over the packed items.
        for (std::size_t i = 0; i < few_.size(); ++i) {
            const float x = few_[i].x, z = few_[i].z;
            for (std::size_t j = i + 1; j < few_.size(); ++j) {
                const float d2 = flatDistance2(x, z, few_[j]);
                if (d2 <= range2) pair(live[i], agent(live[i]), few_[j], d2);
            }
        }
        return;
    }
    // With cells at least `range` wide, a query spans about three cells per axis.
    build(agents, live, range);
    for (int id : live) {
        Agent& a = agent(id);
        query(a.pos.x, a.pos.z, range, [&](const Item& o) {
            // Skips the agent itself and leaves each pair to its lower id, since pair() already
            // serves both sides.
            if (o.id <= id) return;
            const float d2 = flatDistance2(a.pos.x, a.pos.z, o);
            if (d2 <= range2) pair(id, a, o, d2);
        });
    }
}

}  // namespace eng::nav::detail
