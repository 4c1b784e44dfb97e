#include "engine/nav/path_following.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include <DetourCommon.h>
#include <DetourPathCorridor.h>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/nav/nav_mesh_impl.h"

namespace eng::nav::detail {

namespace {

constexpr float kSeparationWeight = 2.f;
constexpr float kProgressWindow = 1.f;  // seconds
constexpr float kCornerTouch = 0.01f;   // a corner this close is under the agent: it is behind it
constexpr float kCornerRefresh = 0.5f;  // seconds a set of corners is trusted without a reason
constexpr float kReplanDelay = 1.f;     // a path ending short of its target is planned again...
constexpr int kReplanLookahead = 10;    // ...this often, once this few polygons are left
constexpr int kMaxVisited = 16;         // polygons one surface walk may cross
constexpr int kMaxShortcut = 32;        // polygons a visibility shortcut may cross

inline float cross2(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Length of the agent's corners from where it stands when they reach the end of the path, else -1.
inline float distanceToEndThroughCorners(const Agent& a) {
    if (a.target != Target::Valid) return -1.f;
    if (a.ncorners == 0) return flatDistance(a.pos, a.end);
    if (!a.cornerEnd) return -1.f;
    return glm::distance(a.pos, a.corners[0]) + a.cornerChain;
}

// The length from the first corner through the others.
inline float chainLength(const Agent& a) {
    float d = 0.f;
    for (int i = 1; i < a.ncorners; ++i)
        d +=
            glm::distance(a.corners[static_cast<std::size_t>(i - 1)], a.corners[static_cast<std::size_t>(i)]);
    return d;
}

// Heading for the first corner, bent away from the second so that the turn there starts early.
inline glm::vec2 steerDirection(const Agent& a) {
    if (a.ncorners == 0) return glm::vec2(0.f);
    const glm::vec2 p = flat(a.pos);
    const glm::vec2 d0 = flat(a.corners[0]) - p;
    glm::vec2 d1 = flat(a.corners[static_cast<std::size_t>(std::min(1, a.ncorners - 1))]) - p;
    const float len0 = glm::length(d0), len1 = glm::length(d1);
    if (len1 > 0.001f) d1 /= len1;
    const glm::vec2 dir = d0 - d1 * (len0 * 0.5f);
    const float len = glm::length(dir);
    return len > 1e-6f ? dir / len : glm::vec2(0.f);
}

// Whether the agent has gone by its first corner: it has crossed the line from that corner to the
// next one (or, where the path runs straight on, the corner's own line across the path).
inline bool passedFirstCorner(const Agent& a) {
    if (a.ncorners == 0) return false;
    const glm::vec2 c0 = flat(a.corners[0]), p = flat(a.pos);
    if (glm::length(p - c0) < kCornerTouch) return true;
    if (a.ncorners < 2) return false;  // the end: arriving is another rule
    const glm::vec2 in = c0 - flat(a.cornersFrom), out = flat(a.corners[1]) - c0;
    const float turn = cross2(in, out);
    if (std::abs(turn) > 1e-3f * glm::length(in) * glm::length(out)) return turn * cross2(out, p - c0) < 0.f;
    return glm::dot(p - c0, in) >= 0.f;
}

}  // namespace

PathFollowing::PathFollowing(const NavMesh& m)
    : mesh_(m), nav_(m.impl().mesh), query_(m.impl().query), filter_(m.impl().filter) {
    firstOutline_.assign(static_cast<std::size_t>(nav_->getMaxTiles()), 0);
    for (int t = 0; t < nav_->getMaxTiles(); ++t) {
        firstOutline_[static_cast<std::size_t>(t)] = outlines_.size();
        const dtMeshTile* tile = nav_->getTile(t);
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            Outline& o = outlines_.emplace_back();
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            o.count = poly.vertCount;
            float lo = std::numeric_limits<float>::max(), hi = -lo;
            for (int v = 0; v < poly.vertCount; ++v) {
                const float* p = &tile->verts[poly.verts[v] * 3];
                o.x[static_cast<std::size_t>(v)] = p[0];
                o.z[static_cast<std::size_t>(v)] = p[2];
                lo = std::min(lo, p[1]);
                hi = std::max(hi, p[1]);
            }
            if (tile->detailMeshes) {
                const dtPolyDetail& d = tile->detailMeshes[i];
                for (unsigned v = 0; v < d.vertCount; ++v) {
                    const float y = tile->detailVerts[(d.vertBase + v) * 3 + 1];
                    lo = std::min(lo, y);
                    hi = std::max(hi, y);
                }
            }
            if (hi - lo <= 1e-4f) o.level = lo;
        }
    }
    refreshUniformCosts();
}

dtPolyRef PathFollowing::snap(glm::vec3 p, glm::vec3& out) const {
    dtPolyRef ref = 0;
    const glm::vec3 ext = mesh_.queryExtents();
    query_->findNearestPoly(&p.x, &ext.x, &filter_, &ref, &out.x);
    return ref;
}

void PathFollowing::refreshUniformCosts() {
    uniformCosts_ = true;
    for (int a = 0; a < DT_MAX_AREAS; ++a) uniformCosts_ = uniformCosts_ && filter_.getAreaCost(a) == 1.f;
}

void PathFollowing::resetCorridor(Agent& a, dtPolyRef ref, glm::vec3 at) {
    a.path[0] = ref;
    a.npath = 1;
    a.pos = at;
    a.end = at;
    a.ncorners = 0;
    a.cornersDirty = true;
}

void PathFollowing::truncateCorridor(Agent& a) {
    a.npath = 1;
    a.end = a.pos;
    a.ncorners = 0;
    a.cornersDirty = true;
}

inline const PathFollowing::Outline& PathFollowing::outline(dtPolyRef ref) const {
    return outlines_[firstOutline_[nav_->decodePolyIdTile(ref)] + nav_->decodePolyIdPoly(ref)];
}

inline float PathFollowing::heightOn(dtPolyRef ref, glm::vec3 p, float fallback) const {
    const float level = outline(ref).level;
    if (!std::isnan(level)) return level;
    float h = fallback;
    query_->getPolyHeight(ref, &p.x, &h);
    return h;
}

// Whether p lies over the polygon (in XZ).
inline bool PathFollowing::over(dtPolyRef ref, glm::vec3 p) const {
    const Outline& o = outline(ref);
    bool inside = false;
    for (int i = 0, j = o.count - 1; i < o.count; j = i++) {
        const float xi = o.x[static_cast<std::size_t>(i)], zi = o.z[static_cast<std::size_t>(i)];
        const float xj = o.x[static_cast<std::size_t>(j)], zj = o.z[static_cast<std::size_t>(j)];
        if ((zi > p.z) != (zj > p.z) && p.x < (xj - xi) * (p.z - zi) / (zj - zi) + xi) inside = !inside;
    }
    return inside;
}

// Moves the agent toward `to` over the mesh: straight there while it stays over its polygon,
// else a walk over the surface that stops at walls and slides along them.
inline void PathFollowing::moveAlong(Agent& a, glm::vec3 to) {
    const dtPolyRef first = a.path[0];
    if (over(first, to)) {
        a.pos = {to.x, heightOn(first, to, a.pos.y), to.z};
        return;
    }
    float result[3];
    dtPolyRef visited[kMaxVisited];
    int nvisited = 0;
    const dtStatus st =
        query_->moveAlongSurface(first, &a.pos.x, &to.x, &filter_, result, visited, &nvisited, kMaxVisited);
    if (dtStatusFailed(st) || nvisited == 0) return;
    a.npath = dtMergeCorridorStartMoved(a.path.data(), a.npath, kMaxPathPolys, visited, nvisited);
    const glm::vec3 r = vec(result);
    a.pos = {r.x, heightOn(a.path[0], r, a.pos.y), r.z};
}

// Moves the end of the corridor to `to` over the surface, keeping the polygons between.
inline bool PathFollowing::moveEnd(Agent& a, glm::vec3 to) {
    float result[3];
    dtPolyRef visited[kMaxVisited];
    int nvisited = 0;
    const dtStatus st = query_->moveAlongSurface(a.path[static_cast<std::size_t>(a.npath - 1)], &a.end.x,
                                                 &to.x, &filter_, result, visited, &nvisited, kMaxVisited);
    if (dtStatusFailed(st)) return false;
    const int before = a.npath;
    const dtPolyRef lastBefore = a.path[static_cast<std::size_t>(a.npath - 1)];
    a.npath = dtMergeCorridorEndMoved(a.path.data(), a.npath, kMaxPathPolys, visited, nvisited);
    a.end = vec(result);
    if (a.npath != before || a.path[static_cast<std::size_t>(a.npath - 1)] != lastBefore) {
        a.cornersDirty = true;
    } else if (a.ncorners > 0 && a.cornerEnd) {
        // Same polygons: the corners before the end stand, only the end itself moves.
        a.corners[static_cast<std::size_t>(a.ncorners - 1)] = a.end;
        a.cornerChain = chainLength(a);
    }
    return true;
}

// Where the agent sees its second corner straight ahead, the corridor takes the polygons under
// that sight line instead and the path straightens out. Not while areas have prices: a straight
// ray knows nothing of them.
inline void PathFollowing::shortcut(Agent& a) {
    if (!uniformCosts_ || a.ncorners == 0 || a.npath < 2) return;
    const glm::vec3 goal = a.corners[static_cast<std::size_t>(std::min(1, a.ncorners - 1))];
    if (flatDistance(a.pos, goal) < kCornerTouch) return;
    dtPolyRef res[kMaxShortcut];
    int nres = 0;
    float t = 0.f, normal[3];
    query_->raycast(a.path[0], &a.pos.x, &goal.x, &filter_, &t, normal, res, &nres, kMaxShortcut);
    if (nres > 1 && t > 0.99f)
        a.npath = dtMergeCorridorStartShortcut(a.path.data(), a.npath, kMaxPathPolys, res, nres);
}

inline void PathFollowing::findCorners(Agent& a) {
    float verts[(kMaxCorners + 1) * 3];
    unsigned char flags[kMaxCorners + 1];
    int count = 0;
    const dtStatus st = query_->findStraightPath(&a.pos.x, &a.end.x, a.path.data(), a.npath, verts, flags,
                                                 nullptr, &count, kMaxCorners + 1, 0);
    if (dtStatusFailed(st)) count = 0;
    // The first point is where the agent stands; any point as close is behind it too.
    int first = 0;
    while (first < count && flatDistance(vec(&verts[first * 3]), a.pos) <= kCornerTouch) ++first;
    a.ncorners = std::min(count - first, kMaxCorners);
    for (int i = 0; i < a.ncorners; ++i)
        a.corners[static_cast<std::size_t>(i)] = vec(&verts[(first + i) * 3]);
    a.cornerEnd = a.ncorners > 0 && (flags[first + a.ncorners - 1] & DT_STRAIGHTPATH_END);
    a.cornerChain = chainLength(a);
    a.cornersFrom = a.pos;
    a.cornersPoly = a.path[0];
    a.cornersAge = 0.f;
    a.cornersDirty = false;
}

// Plans the whole path now: hasPath and pathPartial are known at once, and the path is the
// cheapest one all the way (a path grown from a short first search can cross lava that the full
// search goes round).
void PathFollowing::plan(Agent& a, dtPolyRef ref, glm::vec3 target) {
    int n = 0;
    const dtStatus st =
        query_->findPath(a.path[0], ref, &a.pos.x, &target.x, &filter_, scratch_.data(), &n, kMaxPathPolys);
    if (dtStatusFailed(st)) n = 0;
    a.targetRef = ref;
    a.targetPos = target;
    a.replanTime = 0.f;
    if (n == 0) {
        a.target = Target::Failed;
        truncateCorridor(a);
        return;
    }
    const dtPolyRef last = scratch_[static_cast<std::size_t>(n - 1)];
    glm::vec3 end = target;
    if (last != ref) query_->closestPointOnPoly(last, &target.x, &end.x, nullptr);
    std::copy(scratch_.begin(), scratch_.begin() + n, a.path.begin());
    a.npath = n;
    a.end = end;
    a.partial = last != ref;
    a.target = Target::Valid;
    a.ncorners = 0;
    a.cornersDirty = true;
}

// Moves the end of a walking agent's whole path to `target` when the surface leads there
// straight from the old end, keeping the path's polygons; false when a plan is needed.
bool PathFollowing::slideTarget(Agent& a, dtPolyRef ref, glm::vec3 target) {
    if (!a.hasDestination || a.arrived || a.partial || a.target != Target::Valid || a.npath == 0 ||
        glm::distance(target, a.destination) > a.params.radius)
        return false;
    if (!moveEnd(a, target)) return false;
    if (a.path[static_cast<std::size_t>(a.npath - 1)] != ref || flatDistance(a.end, target) > 1e-3f) {
        // The surface walk stopped short (a wall between the old end and the new): plan instead.
        return false;
    }
    a.targetPos = target;
    a.targetRef = ref;
    return true;
}

void PathFollowing::clearTarget(Agent& a) {
    a.target = Target::None;
    a.targetRef = 0;
    a.dvel = glm::vec3(0.f);
    truncateCorridor(a);
}

inline void PathFollowing::arrive(Agent& a) {
    a.arrived = true;
    a.pathEnd = a.ncorners > 0 ? a.corners[static_cast<std::size_t>(a.ncorners - 1)] : a.pos;
    clearTarget(a);
}

// An agent that has stopped closing in and finds one that has already arrived standing
// between it and the same goal can get no closer: it has arrived as well, so a pack sent to
// one point settles round it instead of pushing for ever.
inline bool PathFollowing::blockedByArrived(int id, const Agent& a, const std::vector<Agent>& agents) const {
    const glm::vec3 goal = a.end;
    glm::vec3 dir = goal - a.pos;
    dir.y = 0.f;
    const float len = glm::length(dir);
    if (len < 1e-4f) return false;
    dir /= len;
    for (int j = 0; j < a.nneighbours; ++j) {
        const int other = a.neighbours[static_cast<std::size_t>(j)];
        const Agent& o = agents[static_cast<std::size_t>(other)];
        if (other == id || !o.arrived) continue;
        glm::vec3 rel = o.pos - a.pos;
        rel.y = 0.f;
        const float along = glm::dot(rel, dir);
        const float across = glm::length(rel - along * dir);
        // "Between" includes standing on the goal itself.
        if (along > 0.f && along < len + o.params.radius && across < a.params.radius + o.params.radius + 0.1f)
            return true;
    }
    return false;
}

void PathFollowing::resetProgress(Agent& a) {
    a.windowStartDistance = -1.f;
    a.windowTime = 0.f;
}

// Plans again where the path ends short of its target, and looks the corners up again when
// there is a reason to.
inline void PathFollowing::upkeep(Agent& a, float dt) {
    if (a.target != Target::Valid) return;
    a.replanTime += dt;
    if (a.replanTime > kReplanDelay && a.npath < kReplanLookahead &&
        a.path[static_cast<std::size_t>(a.npath - 1)] != a.targetRef)
        plan(a, a.targetRef, a.targetPos);
    a.cornersAge += dt;
    const bool passed = passedFirstCorner(a);
    if (passed || a.cornersAge >= kCornerRefresh) {
        shortcut(a);
        findCorners(a);
    } else if (a.cornersDirty || a.path[0] != a.cornersPoly) {
        findCorners(a);
    }
}

// The velocity the agent wants: toward its corners, braking to rest on the arrival radius, and
// away from neighbours that crowd it.
inline void PathFollowing::desire(Agent& a, const std::vector<Agent>& agents, float dt) {
    if (a.target != Target::Valid) {
        a.dvel = glm::vec3(0.f);
        a.toGoal = 0.f;
        return;
    }
    float speed = a.params.speed;
    float separation = kSeparationWeight;
    const float d = distanceToEndThroughCorners(a);
    a.toGoal = d >= 0.f ? d : std::numeric_limits<float>::max();
    if (d >= 0.f) {
        // Braking: cap the speed so that, decelerating at `acceleration`, the agent comes to rest
        // on the arrival radius instead of sliding through the destination.
        const float room = std::max(d - arrivalRadius(a.params), 0.f);
        const float brake = std::sqrt(2.f * a.params.acceleration * room);
        speed = std::min(std::max(brake, a.params.acceleration * dt), a.params.speed);
        // Keeping apart matters on the way, not at the goal, where it would hold agents short of
        // their destinations for good.
        separation *= std::clamp(room / (4.f * a.params.radius), 0.f, 1.f);
    }
    // Slowing down over the last two radii as well keeps the final approach gentle.
    const float slow = 2.f * a.params.radius;
    const float scale =
        a.ncorners > 0 && a.cornerEnd
            ? std::min(flatDistance(a.pos, a.corners[static_cast<std::size_t>(a.ncorners - 1)]), slow) / slow
            : 1.f;
    glm::vec2 v = steerDirection(a) * (speed * scale);
    a.desiredSpeed = speed;

    const float range = a.params.radius * kNeighbourRadii;
    glm::vec2 away(0.f);
    float w = 0.f;
    for (int j = 0; j < a.nneighbours; ++j) {
        const Agent& o = agents[static_cast<std::size_t>(a.neighbours[static_cast<std::size_t>(j)])];
        const glm::vec2 diff = flat(a.pos) - flat(o.pos);
        const float dist2 = glm::dot(diff, diff);
        if (dist2 < 1e-5f || dist2 > range * range) continue;
        const float dist = std::sqrt(dist2);
        away += diff * (separation * (1.f - dist2 / (range * range)) / dist);
        w += 1.f;
    }
    if (w > 0.f) {
        v += away / w;
        const float s2 = glm::dot(v, v);
        if (s2 > speed * speed) v *= speed * speed / s2;
    }
    a.dvel = {v.x, 0.f, v.y};
}

// Arrival and the progress watch.
inline void PathFollowing::settle(int id, Agent& a, const std::vector<Agent>& agents, float dt) {
    if (a.hasDestination && !a.arrived && a.target == Target::Valid) {
        a.partial = a.path[static_cast<std::size_t>(a.npath - 1)] != a.destinationRef;
        const float toEnd = distanceToEndThroughCorners(a);
        if (toEnd >= 0.f && toEnd <= arrivalRadius(a.params)) {
            arrive(a);
        } else {
            const float d = toEnd >= 0.f ? toEnd : glm::distance(a.pos, a.end);
            if (a.windowStartDistance < 0.f) a.windowStartDistance = d;
            a.windowTime += dt;
            if (a.windowTime >= kProgressWindow) {
                const bool stalled = a.windowStartDistance - d < 0.1f * a.params.speed * a.windowTime;
                a.windowStartDistance = d;
                a.windowTime = 0.f;
                if (stalled && blockedByArrived(id, a, agents)) arrive(a);
            }
        }
    }
}

void PathFollowing::upkeep(std::vector<Agent>& agents, const std::vector<int>& live, float dt) {
    for (int id : live) upkeep(agents[static_cast<std::size_t>(id)], dt);
}

void PathFollowing::desire(std::vector<Agent>& agents, const std::vector<int>& live, float dt) {
    for (int id : live) desire(agents[static_cast<std::size_t>(id)], agents, dt);
}

void PathFollowing::move(std::vector<Agent>& agents, const std::vector<int>& live) {
    for (int id : live) {
        Agent& a = agents[static_cast<std::size_t>(id)];
        if (a.next != a.pos) moveAlong(a, a.next);
        if (a.target != Target::Valid && a.npath > 1) truncateCorridor(a);
    }
}

void PathFollowing::settle(std::vector<Agent>& agents, const std::vector<int>& live, float dt) {
    for (int id : live) settle(id, agents[static_cast<std::size_t>(id)], agents, dt);
}

float PathFollowing::remainingDistance(const Agent& a) const {
    const int maxCorners = a.npath + 1;
    straight_.resize(static_cast<std::size_t>(maxCorners) * 3);
    int count = 0;
    const dtStatus st = query_->findStraightPath(&a.pos.x, &a.end.x, a.path.data(), a.npath, straight_.data(),
                                                 nullptr, nullptr, &count, maxCorners, 0);
    if (dtStatusFailed(st) || count == 0) return glm::distance(a.pos, a.end);
    float d = 0.f;
    glm::vec3 from = a.pos;
    for (int i = 0; i < count; ++i) {
        const glm::vec3 c = vec(&straight_[static_cast<std::size_t>(i) * 3]);
        d += glm::distance(from, c);
        from = c;
    }
    return d;
}

void PathFollowing::setAreaCost(AreaId area, float cost) {
    filter_.setAreaCost(area, cost);
    refreshUniformCosts();
}

}  // namespace eng::nav::detail
