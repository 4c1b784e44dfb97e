/*
 * Works in two stages on the `next` points of the live agents. It first gathers pairs from the
 * neighbour lists, which must already be filled, then runs a fixed number of rounds over those
 * pairs. Each round sums the pushes on an agent and applies their average, so `next` is the only
 * agent field written.
 */
#include "engine/nav/overlap_resolution.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include <glm/geometric.hpp>

namespace eng::nav::detail {

namespace {

constexpr int kCollisionIterations = 4;
constexpr float kCollisionResolve = 0.7f;  // share of an overlap undone in one iteration

}  // namespace

void OverlapResolution::resolve(std::vector<Agent>& agents, const std::vector<int>& live) {
    auto agent = [&agents](int id) -> Agent& { return agents[static_cast<std::size_t>(id)]; };
    contacts_.clear();
    for (int id : live) {
        const Agent& a = agent(id);
        for (int j = 0; j < a.nneighbours; ++j) {
            const int other = a.neighbours[static_cast<std::size_t>(j)];
            const Agent& o = agent(other);
            // Each pair once: the lower id takes it, unless it does not see the other.
            if (other < id && std::find(o.neighbours.begin(), o.neighbours.begin() + o.nneighbours, id) !=
                                  o.neighbours.begin() + o.nneighbours)
                continue;
            // The quarter of slack takes in pairs that do not overlap yet, since pushes in one
            // round can drive them together in the next. With radii of 0.5, pairs closer than 1.25
            // are gathered, though only those within 1.0 are pushed.
            const float reach = (a.params.radius + o.params.radius) * 1.25f;
            if (flatDistance(a.next, o.next) < reach) contacts_.emplace_back(id, other);
        }
    }
    if (contacts_.empty()) return;
    // Indexed by agent id and never shrunk. Old values do no harm, because each round first clears
    // the entries its pairs use.
    if (push_.size() < agents.size()) {
        push_.resize(agents.size());
        pushCount_.resize(agents.size());
    }
    for (int iter = 0; iter < kCollisionIterations; ++iter) {
        for (auto [i, j] : contacts_) {
            push_[static_cast<std::size_t>(i)] = push_[static_cast<std::size_t>(j)] = glm::vec3(0.f);
            pushCount_[static_cast<std::size_t>(i)] = pushCount_[static_cast<std::size_t>(j)] = 0;
        }
        // `next` stays untouched until all pushes are summed, so every pair in a round measures
        // the same positions.
        for (auto [i, j] : contacts_) {
            const Agent& a = agent(i);
            const Agent& b = agent(j);
            glm::vec3 diff = a.next - b.next;
            diff.y = 0.f;
            const float r = a.params.radius + b.params.radius;
            const float d2 = glm::dot(diff, diff);
            if (d2 > r * r) continue;
            const float d = std::sqrt(d2);
            if (d < 1e-4f) {
                // On top of each other: part sideways to the desired motion, opposite ways.
                const glm::vec3 side = glm::length(a.dvel) > 1e-4f ? glm::vec3(a.dvel.z, 0.f, -a.dvel.x)
                                                                   : glm::vec3(1.f, 0.f, 0.f);
                push_[static_cast<std::size_t>(i)] += side * 0.01f;
                push_[static_cast<std::size_t>(j)] -= side * 0.01f;
            } else {
                // With radii of 0.5 and d = 0.8, pen is 0.2 * 0.5 * 0.7 / 0.8 = 0.0875. Each agent
                // moves 0.07 and the distance becomes 0.94.
                const float pen = (r - d) * 0.5f * kCollisionResolve / d;
                push_[static_cast<std::size_t>(i)] += diff * pen;
                push_[static_cast<std::size_t>(j)] -= diff * pen;
            }
            ++pushCount_[static_cast<std::size_t>(i)];
            ++pushCount_[static_cast<std::size_t>(j)];
        }
        for (auto [i, j] : contacts_)
            for (int k : {i, j}) {
                const int c = pushCount_[static_cast<std::size_t>(k)];
                if (c == 0) continue;
                agent(k).next += push_[static_cast<std::size_t>(k)] / static_cast<float>(c);
                pushCount_[static_cast<std::size_t>(k)] = 0;  // applied once, however many pairs
            }
    }
}

}  // namespace eng::nav::detail
