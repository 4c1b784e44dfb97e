#include "engine/nav/nav_agents.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>

#include "engine/core/log.h"
#include "engine/nav/agent_state.h"
#include "engine/nav/avoidance.h"
#include "engine/nav/neighbour_grid.h"
#include "engine/nav/overlap_resolution.h"
#include "engine/nav/path_following.h"

// Steering of our own over Detour's queries, in four parts: path following (the corridor and its
// corners, engine/nav/path_following.h), the neighbours of each agent (engine/nav/neighbour_grid.h),
// avoidance among them (engine/nav/avoidance.h) and overlap resolution
// (engine/nav/overlap_resolution.h). One update runs them in turn over every agent (update()).

namespace eng::nav {

using detail::Agent;
using detail::Target;

namespace {

constexpr float kMinHeadingSpeed = 0.01f;  // slower than this, the direction of motion is noise
constexpr float kSameDestination = 1e-3f;

// Fake dynamics: the velocity moves toward the chosen one by at most acceleration * dt.
void integrate(Agent& a, float dt) {
    glm::vec3 dv = a.next - a.vel;  // next holds the chosen velocity until here
    const float ds = glm::length(dv);
    const float maxDelta = a.params.acceleration * dt;
    if (ds > maxDelta) dv *= maxDelta / ds;
    a.vel += dv;
    if (glm::length(a.vel) > 1e-4f) {
        a.next = a.pos + a.vel * dt;
    } else {
        a.vel = glm::vec3(0.f);
        a.next = a.pos;
    }
}

// The heading turns toward the direction of motion at no more than angularSpeed.
void turnHeading(Agent& a, float dt) {
    if (a.vel.x * a.vel.x + a.vel.z * a.vel.z > kMinHeadingSpeed * kMinHeadingSpeed) {
        if (a.vel != a.headingVel) {
            a.headingVel = a.vel;
            a.headingGoal = glm::degrees(std::atan2(a.vel.x, a.vel.z));
        }
        if (a.heading != a.headingGoal) {
            const float step = a.params.angularSpeed * dt;
            a.heading = detail::wrapDegrees(
                a.heading + std::clamp(detail::wrapDegrees(a.headingGoal - a.heading), -step, step));
        }
    }
}

}  // namespace

struct AgentSystem::Impl {
    detail::PathFollowing paths;
    detail::NeighbourGrid neighbours;
    detail::OverlapResolution overlaps;
    std::vector<Agent> agents;
    std::vector<int> live;  // ids of the active agents, ascending

    explicit Impl(const NavMesh& mesh) : paths(mesh) {}
    Agent& agent(int id) { return agents[static_cast<std::size_t>(id)]; }
    const Agent& agent(int id) const { return agents[static_cast<std::size_t>(id)]; }
};

AgentSystem::AgentSystem(const NavMesh& mesh, int maxAgents) : impl_(std::make_unique<Impl>(mesh)) {
    assert(maxAgents > 0);
    impl_->agents.resize(static_cast<std::size_t>(std::max(maxAgents, 1)));
}

AgentSystem::~AgentSystem() = default;

bool AgentSystem::valid(int id) const {
    return id >= 0 && id < static_cast<int>(impl_->agents.size()) &&
           impl_->agents[static_cast<std::size_t>(id)].active;
}

#define NAV_CHECK_ID(id, ...)                               \
    do {                                                    \
        assert(valid(id) && "unknown or removed agent id"); \
        if (!valid(id)) return __VA_ARGS__;                 \
    } while (false)

int AgentSystem::add(glm::vec3 position, const AgentParams& params) {
    Impl& s = *impl_;
    glm::vec3 onMesh(0.f);
    const dtPolyRef ref = s.paths.snap(position, onMesh);
    if (ref == 0) return -1;
    auto slot = std::find_if(s.agents.begin(), s.agents.end(), [](const Agent& a) { return !a.active; });
    if (slot == s.agents.end()) {
        // Full: twice the room, every agent keeping its id and all it was doing.
        const std::size_t n = s.agents.size();
        s.agents.resize(n * 2);
        slot = s.agents.begin() + static_cast<std::ptrdiff_t>(n);
    }
    const int id = static_cast<int>(slot - s.agents.begin());
    Agent& a = *slot;
    std::vector<dtPolyRef> path = std::move(a.path);
    a = Agent{};
    a.path = std::move(path);
    a.path.resize(detail::kMaxPathPolys);
    a.active = true;
    a.params = params;
    s.paths.resetCorridor(a, ref, onMesh);
    s.live.insert(std::lower_bound(s.live.begin(), s.live.end(), id), id);
    return id;
}

void AgentSystem::remove(int id) {
    NAV_CHECK_ID(id);
    Impl& s = *impl_;
    s.agent(id).active = false;
    s.live.erase(std::lower_bound(s.live.begin(), s.live.end(), id));
}

bool AgentSystem::setDestination(int id, glm::vec3 target) {
    NAV_CHECK_ID(id, false);
    Impl& s = *impl_;
    Agent& a = s.agent(id);
    // Scripts refresh their destination every physics step: the same point again changes nothing
    // (an agent that arrived stays arrived), and a point that moved a little (a chased target)
    // slides the end of the current path instead of planning it again. A plan that failed is
    // tried again.
    const bool keep = a.hasDestination && a.target != Target::Failed;
    if (keep && target == a.requested) return true;
    glm::vec3 onMesh(0.f);
    const dtPolyRef ref = s.paths.snap(target, onMesh);
    if (ref == 0) return false;
    a.requested = target;
    if (keep && ref == a.destinationRef && glm::distance(onMesh, a.destination) <= kSameDestination)
        return true;
    if (s.paths.slideTarget(a, ref, onMesh)) {
        a.destinationRef = ref;
        a.destination = onMesh;
        a.pathEnd = onMesh;
        return true;
    }
    s.paths.plan(a, ref, onMesh);
    a.hasDestination = true;
    a.arrived = false;
    a.destinationRef = ref;
    a.destination = onMesh;
    a.pathEnd = onMesh;
    s.paths.resetProgress(a);
    return true;
}

void AgentSystem::stop(int id) {
    NAV_CHECK_ID(id);
    Impl& s = *impl_;
    Agent& a = s.agent(id);
    s.paths.clearTarget(a);
    a.hasDestination = false;
    a.arrived = false;
    a.partial = false;
    s.paths.resetProgress(a);
}

void AgentSystem::warp(int id, glm::vec3 position) {
    NAV_CHECK_ID(id);
    Impl& s = *impl_;
    glm::vec3 onMesh(0.f);
    const dtPolyRef ref = s.paths.snap(position, onMesh);
    if (ref == 0) {
        log::warn("nav: warp ignored, no mesh near the position");
        return;
    }
    Agent& a = s.agent(id);
    s.paths.resetCorridor(a, ref, onMesh);
    a.vel = a.dvel = a.next = glm::vec3(0.f);
    a.desiredSpeed = 0.f;
    a.nneighbours = 0;
    s.paths.resetProgress(a);
    if (a.hasDestination) {
        s.paths.plan(a, a.destinationRef, a.destination);
        a.arrived = false;
    } else {
        s.paths.clearTarget(a);
        a.partial = false;
    }
}

void AgentSystem::setParams(int id, const AgentParams& params) {
    NAV_CHECK_ID(id);
    impl_->agent(id).params = params;
}

const AgentParams& AgentSystem::params(int id) const {
    static const AgentParams kNone{};
    NAV_CHECK_ID(id, kNone);
    return impl_->agent(id).params;
}

void AgentSystem::update(float dt) {
    // A paused game must not move, not even agents pushed apart by displacement.
    if (!(dt > 0.f)) return;
    Impl& s = *impl_;
    if (s.live.empty()) return;

    s.paths.upkeep(s.agents, s.live, dt);
    float cell = 0.f;
    for (int id : s.live) cell = std::max(cell, s.agent(id).params.radius * detail::kNeighbourRadii);
    s.neighbours.findNeighbours(s.agents, s.live, std::max(cell, 0.1f));
    s.paths.desire(s.agents, s.live, dt);
    // Every agent chooses from what the others did last frame, then all move.
    detail::chooseVelocities(s.agents, s.live);
    for (int id : s.live) integrate(s.agent(id), dt);
    s.overlaps.resolve(s.agents, s.live);
    s.paths.move(s.agents, s.live);
    s.paths.settle(s.agents, s.live, dt);
    for (int id : s.live) turnHeading(s.agent(id), dt);
}

glm::vec3 AgentSystem::position(int id) const {
    NAV_CHECK_ID(id, glm::vec3(0.f));
    return impl_->agent(id).pos;
}

glm::vec3 AgentSystem::velocity(int id) const {
    NAV_CHECK_ID(id, glm::vec3(0.f));
    return impl_->agent(id).vel;
}

float AgentSystem::heading(int id) const {
    NAV_CHECK_ID(id, 0.f);
    return impl_->agent(id).heading;
}

void AgentSystem::setHeading(int id, float degrees) {
    NAV_CHECK_ID(id);
    impl_->agent(id).heading = detail::wrapDegrees(degrees);
}

float AgentSystem::remainingDistance(int id) const {
    NAV_CHECK_ID(id, 0.f);
    const Impl& s = *impl_;
    const Agent& a = s.agent(id);
    if (!a.hasDestination) return 0.f;
    if (a.arrived) return glm::distance(a.pos, a.pathEnd);
    if (a.target != Target::Valid) return glm::distance(a.pos, a.destination);

    return s.paths.remainingDistance(a);
}

bool AgentSystem::hasPath(int id) const {
    NAV_CHECK_ID(id, false);
    const Agent& a = impl_->agent(id);
    return a.hasDestination && (a.arrived || a.target == Target::Valid);
}

bool AgentSystem::pathPartial(int id) const {
    NAV_CHECK_ID(id, false);
    return impl_->agent(id).partial;
}

bool AgentSystem::arrived(int id) const {
    NAV_CHECK_ID(id, false);
    return impl_->agent(id).arrived;
}

void AgentSystem::setAreaCost(AreaId area, float cost) {
    assert(area <= kMaxArea && cost > 0.f);
    if (area > kMaxArea || !(cost > 0.f)) return;
    impl_->paths.setAreaCost(area, cost);
}

int AgentSystem::activeCount() const {
    return static_cast<int>(impl_->live.size());
}

}  // namespace eng::nav
