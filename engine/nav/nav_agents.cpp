#include "engine/nav/nav_agents.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/log.h"
#include "engine/nav/nav_mesh_impl.h"

namespace eng::nav {

namespace {

constexpr float kDefaultArrivalRadius = 0.1f;
constexpr float kMinHeadingSpeed = 0.01f;  // slower than this, the direction of motion is noise
constexpr float kSeparationWeight = 2.f;
constexpr float kProgressWindow = 1.f;  // seconds
constexpr int kMaxPathPolys = 256;      // what a crowd agent's corridor holds
constexpr float kSameDestination = 1e-3f;

struct AgentState {
    bool active = false;
    AgentParams params;
    float heading = 0.f;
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
};

dtCrowdAgentParams toDetour(const AgentParams& p) {
    dtCrowdAgentParams d{};
    d.radius = p.radius;
    d.height = p.height;
    d.maxAcceleration = p.acceleration;
    d.maxSpeed = p.speed;
    d.collisionQueryRange = p.radius * 8.f;
    d.pathOptimizationRange = p.radius * 30.f;
    d.separationWeight = kSeparationWeight;
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    d.obstacleAvoidanceType = 0;
    d.queryFilterType = 0;
    d.userData = nullptr;
    return d;
}

glm::vec3 vec(const float* p) {
    return {p[0], p[1], p[2]};
}

float wrapDegrees(float d) {
    d = std::fmod(d, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}

float arrivalRadius(const AgentParams& p) {
    return p.stoppingDistance > 0.f ? p.stoppingDistance : kDefaultArrivalRadius;
}

// Length of the agent's steering corners when they reach the end of the path, else -1.
float distanceToEndThroughCorners(const dtCrowdAgent& ag) {
    if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return -1.f;
    float d = 0.f;
    glm::vec3 from = vec(ag.npos);
    for (int i = 0; i < ag.ncorners; ++i) {
        const glm::vec3 c = vec(&ag.cornerVerts[i * 3]);
        d += glm::distance(from, c);
        from = c;
    }
    return d;
}

}  // namespace

struct AgentSystem::Impl {
    const NavMesh& mesh;
    dtCrowd* crowd = nullptr;
    std::vector<AgentState> agents;
    std::vector<dtPolyRef> path = std::vector<dtPolyRef>(kMaxPathPolys);
    mutable std::vector<float> straight;  // scratch for remainingDistance
    bool uniformCosts = true;

    explicit Impl(const NavMesh& m) : mesh(m) {}
    ~Impl() { dtFreeCrowd(crowd); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    AgentState& state(int id) { return agents[static_cast<std::size_t>(id)]; }

    dtPolyRef snap(glm::vec3 p, glm::vec3& out) const {
        dtPolyRef ref = 0;
        const glm::vec3 ext = mesh.queryExtents();
        crowd->getNavMeshQuery()->findNearestPoly(&p.x, &ext.x, crowd->getFilter(0), &ref, &out.x);
        return ref;
    }

    dtCrowd* makeCrowd(int maxAgents, const dtQueryFilter* filter) const {
        dtCrowd* c = dtAllocCrowd();
        const float maxRadius = std::max(1.f, mesh.settings().agentRadius * 2.f);
        // dtCrowd wants a mutable mesh for its own queries; it never changes it.
        dtNavMesh* nav = const_cast<dtNavMesh*>(mesh.impl().mesh);
        if (!c || !c->init(maxAgents, maxRadius, nav)) {
            log::error("nav: crowd init failed");
            dtFreeCrowd(c);
            return nullptr;
        }
        dtObstacleAvoidanceParams oa = *c->getObstacleAvoidanceParams(0);
        oa.velBias = 0.5f;
        oa.adaptiveDivs = 7;
        oa.adaptiveRings = 2;
        oa.adaptiveDepth = 2;
        c->setObstacleAvoidanceParams(0, &oa);
        *c->getEditableFilter(0) = *filter;
        return c;
    }

    // A full crowd is replaced by one twice its size holding every agent under the same id, where
    // it stands, going where it went; only what the crowd recomputes anyway (walls near by,
    // neighbours, corners) starts afresh. False when the bigger crowd cannot be made.
    bool grow() {
        const int n = crowd->getAgentCount();
        dtCrowd* bigger = makeCrowd(n * 2, crowd->getFilter(0));
        if (!bigger) return false;
        for (int id = 0; id < n; ++id) {
            const dtCrowdAgent* from = crowd->getAgent(id);
            const int added = bigger->addAgent(from->npos, &from->params);
            assert(added == id);
            (void)added;
        }
        for (int id = 0; id < n; ++id) {
            const dtCrowdAgent* from = crowd->getAgent(id);
            if (!from->active) {
                bigger->removeAgent(id);
                continue;
            }
            dtCrowdAgent* to = bigger->getEditableAgent(id);
            to->state = from->state;
            to->partial = from->partial;
            to->corridor.reset(from->corridor.getFirstPoly(), from->npos);
            to->corridor.setCorridor(from->corridor.getTarget(), from->corridor.getPath(),
                                     from->corridor.getPathCount());
            to->topologyOptTime = from->topologyOptTime;
            to->desiredSpeed = from->desiredSpeed;
            dtVcopy(to->npos, from->npos);
            dtVcopy(to->vel, from->vel);
            dtVcopy(to->dvel, from->dvel);
            dtVcopy(to->nvel, from->nvel);
            switch (from->targetState) {
                case DT_CROWDAGENT_TARGET_VALID:
                case DT_CROWDAGENT_TARGET_FAILED:
                    to->targetState = from->targetState;
                    to->targetRef = from->targetRef;
                    dtVcopy(to->targetPos, from->targetPos);
                    to->targetReplan = from->targetReplan;
                    to->targetReplanTime = from->targetReplanTime;
                    break;
                case DT_CROWDAGENT_TARGET_VELOCITY:
                    bigger->requestMoveVelocity(id, from->targetPos);
                    break;
                case DT_CROWDAGENT_TARGET_NONE:
                    break;
                default:  // a request still queued or searched in the old crowd's path queue
                    bigger->requestMoveTarget(id, from->targetRef, from->targetPos);
                    break;
            }
        }
        dtFreeCrowd(crowd);
        crowd = bigger;
        agents.resize(static_cast<std::size_t>(n) * 2);
        return true;
    }

    void refreshUniformCosts() {
        const dtQueryFilter* f = crowd->getFilter(0);
        uniformCosts = true;
        for (int a = 0; a < DT_MAX_AREAS; ++a) uniformCosts = uniformCosts && f->getAreaCost(a) == 1.f;
    }

    // Plans the whole path now and hands it over the way dtCrowd applies a finished request, so
    // hasPath and pathPartial are known at once. dtCrowd's own request starts with a 20-iteration
    // partial search whose result becomes the head of the path; that head knows nothing of what
    // lies beyond and, in a 230-polygon arena, led an agent across lava that the full search avoids.
    void plan(int id, dtPolyRef ref, glm::vec3 target) {
        dtCrowdAgent* ag = crowd->getEditableAgent(id);
        const dtPolyRef start = ag->corridor.getFirstPoly();
        int n = 0;
        if (ag->state == DT_CROWDAGENT_STATE_WALKING && start != 0) {
            const dtStatus st = mesh.impl().query->findPath(
                start, ref, ag->npos, &target.x, crowd->getFilter(0), path.data(), &n, kMaxPathPolys);
            if (dtStatusFailed(st)) n = 0;
        }
        if (n == 0) {
            crowd->requestMoveTarget(id, ref, &target.x);
            return;
        }
        const dtPolyRef last = path[static_cast<std::size_t>(n - 1)];
        glm::vec3 end = target;
        if (last != ref) mesh.impl().query->closestPointOnPoly(last, &target.x, &end.x, nullptr);
        // The local walls round the agent stay as they are: they depend on where it stands.
        ag->corridor.setCorridor(&end.x, path.data(), n);
        ag->partial = last != ref;
        ag->targetRef = ref;
        dtVcopy(ag->targetPos, &target.x);
        ag->targetPathqRef = DT_PATHQ_INVALID;
        ag->targetReplan = false;
        ag->targetReplanTime = 0.f;
        ag->topologyOptTime = 0.f;
        ag->targetState = DT_CROWDAGENT_TARGET_VALID;
        ag->ncorners = 0;
    }

    // Moves the end of a walking agent's whole path to `target` when the surface leads there
    // straight from the old end, keeping the path's polygons; false when a plan is needed.
    bool slideTarget(int id, dtPolyRef ref, glm::vec3 target) {
        const AgentState& a = state(id);
        dtCrowdAgent* ag = crowd->getEditableAgent(id);
        if (!a.hasDestination || a.arrived || a.partial || ag->state != DT_CROWDAGENT_STATE_WALKING ||
            ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->corridor.getPathCount() == 0 ||
            glm::distance(target, a.destination) > ag->params.radius)
            return false;
        if (!ag->corridor.moveTargetPosition(&target.x, mesh.impl().query, crowd->getFilter(0))) return false;
        const glm::vec3 end = vec(ag->corridor.getTarget());
        if (ag->corridor.getLastPoly() != ref || std::hypot(end.x - target.x, end.z - target.z) > 1e-3f) {
            // The surface walk stopped short (a wall between the old end and the new): plan instead.
            return false;
        }
        dtVcopy(ag->targetPos, &target.x);
        ag->targetRef = ref;
        return true;
    }

    void clearTarget(int id) { crowd->resetMoveTarget(id); }

    void arrive(int id, const dtCrowdAgent& ag) {
        AgentState& a = state(id);
        a.arrived = true;
        a.pathEnd = ag.ncorners > 0 ? vec(&ag.cornerVerts[(ag.ncorners - 1) * 3]) : vec(ag.npos);
        clearTarget(id);
    }

    // An agent that has stopped closing in and finds one that has already arrived standing
    // between it and the same goal can get no closer: it has arrived as well, so a pack sent to
    // one point settles round it instead of pushing for ever.
    bool blockedByArrived(int id, const dtCrowdAgent& ag) {
        const glm::vec3 pos = vec(ag.npos), goal = vec(ag.corridor.getTarget());
        glm::vec3 dir = goal - pos;
        dir.y = 0.f;
        const float len = glm::length(dir);
        if (len < 1e-4f) return false;
        dir /= len;
        for (int j = 0; j < ag.nneis; ++j) {
            const int other = ag.neis[j].idx;
            if (other == id || !state(other).arrived) continue;
            const dtCrowdAgent* oa = crowd->getEditableAgent(other);
            glm::vec3 rel = vec(oa->npos) - pos;
            rel.y = 0.f;
            const float along = glm::dot(rel, dir);
            const float across = glm::length(rel - along * dir);
            // "Between" includes standing on the goal itself.
            if (along > 0.f && along < len + oa->params.radius &&
                across < ag.params.radius + oa->params.radius + 0.1f)
                return true;
        }
        return false;
    }

    void resetProgress(AgentState& a) {
        a.windowStartDistance = -1.f;
        a.windowTime = 0.f;
    }
};

AgentSystem::AgentSystem(const NavMesh& mesh, int maxAgents) : impl_(std::make_unique<Impl>(mesh)) {
    assert(maxAgents > 0);
    impl_->crowd = impl_->makeCrowd(std::max(maxAgents, 1), &mesh.impl().filter);
    if (!impl_->crowd) return;
    impl_->refreshUniformCosts();
    impl_->agents.resize(static_cast<std::size_t>(impl_->crowd->getAgentCount()));
}

AgentSystem::~AgentSystem() = default;

bool AgentSystem::valid(int id) const {
    return impl_->crowd && id >= 0 && id < static_cast<int>(impl_->agents.size()) &&
           impl_->agents[static_cast<std::size_t>(id)].active;
}

#define NAV_CHECK_ID(id, ...)                               \
    do {                                                    \
        assert(valid(id) && "unknown or removed agent id"); \
        if (!valid(id)) return __VA_ARGS__;                 \
    } while (false)

int AgentSystem::add(glm::vec3 position, const AgentParams& params) {
    if (!impl_->crowd) return -1;
    glm::vec3 onMesh(0.f);
    if (impl_->snap(position, onMesh) == 0) return -1;
    const dtCrowdAgentParams dp = toDetour(params);
    int id = impl_->crowd->addAgent(&onMesh.x, &dp);
    if (id < 0 && activeCount() == impl_->crowd->getAgentCount() && impl_->grow())
        id = impl_->crowd->addAgent(&onMesh.x, &dp);
    if (id < 0) return -1;
    AgentState& a = impl_->state(id);
    a = AgentState{};
    a.active = true;
    a.params = params;
    return id;
}

void AgentSystem::remove(int id) {
    NAV_CHECK_ID(id);
    impl_->crowd->removeAgent(id);
    impl_->state(id) = AgentState{};
}

bool AgentSystem::setDestination(int id, glm::vec3 target) {
    NAV_CHECK_ID(id, false);
    AgentState& a = impl_->state(id);
    // Scripts refresh their destination every physics step: the same point again changes nothing
    // (an agent that arrived stays arrived), and a point that moved a little (a chased target)
    // slides the end of the current path instead of planning it again. A plan that failed is
    // tried again.
    const bool keep = a.hasDestination &&
                      impl_->crowd->getEditableAgent(id)->targetState != DT_CROWDAGENT_TARGET_FAILED;
    if (keep && target == a.requested) return true;
    glm::vec3 onMesh(0.f);
    const dtPolyRef ref = impl_->snap(target, onMesh);
    if (ref == 0) return false;
    a.requested = target;
    if (keep && ref == a.destinationRef && glm::distance(onMesh, a.destination) <= kSameDestination) return true;
    if (impl_->slideTarget(id, ref, onMesh)) {
        a.destinationRef = ref;
        a.destination = onMesh;
        a.pathEnd = onMesh;
        return true;
    }
    impl_->plan(id, ref, onMesh);
    a.hasDestination = true;
    a.arrived = false;
    a.partial = impl_->crowd->getEditableAgent(id)->partial;
    a.destinationRef = ref;
    a.destination = onMesh;
    a.pathEnd = onMesh;
    impl_->resetProgress(a);
    return true;
}

void AgentSystem::stop(int id) {
    NAV_CHECK_ID(id);
    impl_->clearTarget(id);
    AgentState& a = impl_->state(id);
    a.hasDestination = false;
    a.arrived = false;
    a.partial = false;
    impl_->resetProgress(a);
}

void AgentSystem::warp(int id, glm::vec3 position) {
    NAV_CHECK_ID(id);
    glm::vec3 onMesh(0.f);
    const dtPolyRef ref = impl_->snap(position, onMesh);
    if (ref == 0) {
        log::warn("nav: warp ignored, no mesh near the position");
        return;
    }
    // What dtCrowd::addAgent does to a fresh slot, without giving up the id.
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(id);
    ag->corridor.reset(ref, &onMesh.x);
    ag->boundary.reset();
    ag->partial = false;
    ag->topologyOptTime = 0.f;
    ag->targetReplanTime = 0.f;
    ag->nneis = 0;
    ag->ncorners = 0;
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->vel, 0, 0, 0);
    dtVcopy(ag->npos, &onMesh.x);
    ag->desiredSpeed = 0.f;
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    AgentState& a = impl_->state(id);
    impl_->resetProgress(a);
    if (a.hasDestination) {
        impl_->plan(id, a.destinationRef, a.destination);
        a.arrived = false;
        a.partial = ag->partial;
    } else {
        impl_->clearTarget(id);
    }
}

void AgentSystem::setParams(int id, const AgentParams& params) {
    NAV_CHECK_ID(id);
    impl_->state(id).params = params;
    const dtCrowdAgentParams dp = toDetour(params);
    impl_->crowd->updateAgentParameters(id, &dp);
}

const AgentParams& AgentSystem::params(int id) const {
    static const AgentParams kNone{};
    NAV_CHECK_ID(id, kNone);
    return impl_->agents[static_cast<std::size_t>(id)].params;
}

void AgentSystem::update(float dt) {
    // Detour separates overlapping agents by displacement, not by velocity, so even a zero step
    // would move them: a paused game must not.
    if (!(dt > 0.f) || !impl_->crowd) return;
    dtCrowd& crowd = *impl_->crowd;
    const int n = static_cast<int>(impl_->agents.size());

    for (int id = 0; id < n; ++id) {
        const AgentState& a = impl_->state(id);
        if (!a.active) continue;
        dtCrowdAgent* ag = crowd.getEditableAgent(id);
        float speed = a.params.speed;
        float separation = kSeparationWeight;
        if (a.hasDestination && !a.arrived) {
            const float d = distanceToEndThroughCorners(*ag);
            if (d >= 0.f) {
                // Braking: cap the speed so that, decelerating at `acceleration`, the agent comes
                // to rest on the arrival radius instead of sliding through the destination.
                const float room = std::max(d - arrivalRadius(a.params), 0.f);
                const float brake = std::sqrt(2.f * a.params.acceleration * room);
                speed = std::min(std::max(brake, a.params.acceleration * dt), a.params.speed);
                // Keeping apart matters on the way, not at the goal, where it would hold agents
                // short of their destinations for good.
                separation *= std::clamp(room / (4.f * a.params.radius), 0.f, 1.f);
            }
        }
        ag->params.maxSpeed = speed;
        ag->params.separationWeight = separation;
        // The visibility shortcut is a straight ray that knows nothing of area costs.
        ag->params.updateFlags = toDetour(a.params).updateFlags;
        if (!impl_->uniformCosts)
            ag->params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OPTIMIZE_VIS);
    }

    crowd.update(dt, nullptr);

    for (int id = 0; id < n; ++id) {
        AgentState& a = impl_->state(id);
        if (!a.active) continue;
        dtCrowdAgent* ag = crowd.getEditableAgent(id);
        if (a.hasDestination && !a.arrived && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            a.partial = ag->corridor.getLastPoly() != a.destinationRef;
            const float toEnd = distanceToEndThroughCorners(*ag);
            if (toEnd >= 0.f && toEnd <= arrivalRadius(a.params)) {
                impl_->arrive(id, *ag);
            } else {
                const float d =
                    toEnd >= 0.f ? toEnd : glm::distance(vec(ag->npos), vec(ag->corridor.getTarget()));
                if (a.windowStartDistance < 0.f) a.windowStartDistance = d;
                a.windowTime += dt;
                if (a.windowTime >= kProgressWindow) {
                    const bool stalled = a.windowStartDistance - d < 0.1f * a.params.speed * a.windowTime;
                    a.windowStartDistance = d;
                    a.windowTime = 0.f;
                    if (stalled && impl_->blockedByArrived(id, *ag)) impl_->arrive(id, *ag);
                }
            }
        }
        const glm::vec3 v = vec(ag->vel);
        if (std::hypot(v.x, v.z) > kMinHeadingSpeed) {
            const float want = glm::degrees(std::atan2(v.x, v.z));
            const float step = a.params.angularSpeed * dt;
            a.heading = wrapDegrees(a.heading + std::clamp(wrapDegrees(want - a.heading), -step, step));
        }
    }
}

glm::vec3 AgentSystem::position(int id) const {
    NAV_CHECK_ID(id, glm::vec3(0.f));
    return vec(impl_->crowd->getEditableAgent(id)->npos);
}

glm::vec3 AgentSystem::velocity(int id) const {
    NAV_CHECK_ID(id, glm::vec3(0.f));
    return vec(impl_->crowd->getEditableAgent(id)->vel);
}

float AgentSystem::heading(int id) const {
    NAV_CHECK_ID(id, 0.f);
    return impl_->agents[static_cast<std::size_t>(id)].heading;
}

void AgentSystem::setHeading(int id, float degrees) {
    NAV_CHECK_ID(id);
    impl_->agents[static_cast<std::size_t>(id)].heading = wrapDegrees(degrees);
}

float AgentSystem::remainingDistance(int id) const {
    NAV_CHECK_ID(id, 0.f);
    const AgentState& a = impl_->agents[static_cast<std::size_t>(id)];
    if (!a.hasDestination) return 0.f;
    const dtCrowdAgent* ag = impl_->crowd->getEditableAgent(id);
    const glm::vec3 pos = vec(ag->npos);
    if (a.arrived) return glm::distance(pos, a.pathEnd);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return glm::distance(pos, a.destination);

    const int maxCorners = ag->corridor.getPathCount() + 1;
    impl_->straight.resize(static_cast<std::size_t>(maxCorners) * 3);
    int count = 0;
    const dtStatus st = impl_->crowd->getNavMeshQuery()->findStraightPath(
        ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(), ag->corridor.getPathCount(),
        impl_->straight.data(), nullptr, nullptr, &count, maxCorners, 0);
    if (dtStatusFailed(st) || count == 0) return glm::distance(pos, vec(ag->corridor.getTarget()));
    float d = 0.f;
    glm::vec3 from = pos;
    for (int i = 0; i < count; ++i) {
        const glm::vec3 c = vec(&impl_->straight[static_cast<std::size_t>(i) * 3]);
        d += glm::distance(from, c);
        from = c;
    }
    return d;
}

bool AgentSystem::hasPath(int id) const {
    NAV_CHECK_ID(id, false);
    const AgentState& a = impl_->agents[static_cast<std::size_t>(id)];
    return a.hasDestination &&
           (a.arrived || impl_->crowd->getEditableAgent(id)->targetState == DT_CROWDAGENT_TARGET_VALID);
}

bool AgentSystem::pathPartial(int id) const {
    NAV_CHECK_ID(id, false);
    return impl_->agents[static_cast<std::size_t>(id)].partial;
}

bool AgentSystem::arrived(int id) const {
    NAV_CHECK_ID(id, false);
    return impl_->agents[static_cast<std::size_t>(id)].arrived;
}

void AgentSystem::setAreaCost(AreaId area, float cost) {
    assert(area <= kMaxArea && cost > 0.f);
    if (!impl_->crowd || area > kMaxArea || !(cost > 0.f)) return;
    impl_->crowd->getEditableFilter(0)->setAreaCost(area, cost);
    impl_->refreshUniformCosts();
}

int AgentSystem::activeCount() const {
    return static_cast<int>(std::count_if(impl_->agents.begin(), impl_->agents.end(),
                                          [](const AgentState& a) { return a.active; }));
}

}  // namespace eng::nav
