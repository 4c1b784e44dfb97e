#include "engine/nav/nav_agents.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>

#include "engine/core/log.h"
#include "engine/nav/nav_mesh_impl.h"

// Steering of our own over Detour's queries. Each agent keeps a corridor (the polygons from the one
// it stands on to the one holding the end of its path) and a few corners of the straight path
// through it. The corners are looked up again only when there is a reason (a new path, a corner
// passed, a new polygon under the agent, or half a second gone), not every frame; neighbours come
// from a uniform grid; avoidance scores a handful of velocities against neighbour circles only and
// leaves walls to the corridor, which slides an agent along them.

namespace eng::nav {

namespace {

constexpr float kDefaultArrivalRadius = 0.1f;
constexpr float kMinHeadingSpeed = 0.01f;  // slower than this, the direction of motion is noise
constexpr float kSeparationWeight = 2.f;
constexpr float kProgressWindow = 1.f;  // seconds
constexpr int kMaxPathPolys = 256;
constexpr float kSameDestination = 1e-3f;

constexpr int kMaxNeighbours = 6;
constexpr std::size_t kFewAgents = 48;  // up to this many, neighbours are found pair by pair
constexpr float kNeighbourRadii = 8.f;  // neighbours are looked for within this many radii
constexpr int kMaxCorners = 4;
constexpr float kCornerTouch = 0.01f;   // a corner this close is under the agent: it is behind it
constexpr float kCornerRefresh = 0.5f;  // seconds a set of corners is trusted without a reason
constexpr float kReplanDelay = 1.f;     // a path ending short of its target is planned again...
constexpr int kReplanLookahead = 10;    // ...this often, once this few polygons are left
constexpr int kMaxVisited = 16;         // polygons one surface walk may cross
constexpr int kMaxShortcut = 32;        // polygons a visibility shortcut may cross
constexpr int kCollisionIterations = 4;
constexpr float kCollisionResolve = 0.7f;  // share of an overlap undone in one iteration

// Avoidance: how far ahead collisions count and the price of each way a velocity may be worse.
constexpr float kHorizon = 2.5f;  // seconds
constexpr float kWeightDesired = 2.f;
constexpr float kWeightCurrent = 0.75f;
constexpr float kWeightSide = 0.75f;
constexpr float kWeightImpact = 2.5f;
// A velocity that leaves no more than this of the best price so far for impact (and the rest)
// cannot win: even meeting no one within the horizon costs more.
constexpr float kNoRoom = 2.25f;
static_assert((kWeightImpact / kNoRoom - 0.1f) * kHorizon >= kHorizon);

enum class Target : std::uint8_t { None, Valid, Failed };

struct Agent {
    bool active = false;
    AgentParams params;
    float heading = 0.f;
    glm::vec3 headingVel{0.f};  // the velocity headingGoal was worked out for
    float headingGoal = 0.f;

    glm::vec3 pos{0.f};
    glm::vec3 vel{0.f};
    glm::vec3 dvel{0.f};  // the velocity it wants (its neighbours read it when they avoid it)
    glm::vec3 next{0.f};  // where this frame's motion takes it, before the mesh has its say
    float desiredSpeed = 0.f;
    float toGoal = 0.f;  // how far it still has to go this frame, as far as its corners tell

    // Corridor: path[0] is the polygon under pos, path[npath - 1] holds `end`.
    std::vector<dtPolyRef> path;
    int npath = 0;
    glm::vec3 end{0.f};

    // The next corners of the straight path, as seen from `cornersFrom` on `cornersPoly`.
    std::array<glm::vec3, kMaxCorners> corners{};
    int ncorners = 0;
    bool cornerEnd = false;   // the last corner is the end of the path
    float cornerChain = 0.f;  // from the first corner to the last
    bool cornersDirty = true;
    float cornersAge = 0.f;
    glm::vec3 cornersFrom{0.f};
    dtPolyRef cornersPoly = 0;

    Target target = Target::None;
    dtPolyRef targetRef = 0;
    glm::vec3 targetPos{0.f};
    float replanTime = 0.f;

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

    std::array<int, kMaxNeighbours> neighbours{};
    std::array<float, kMaxNeighbours> neighbourDist2{};
    int nneighbours = 0;
};

glm::vec3 vec(const float* p) {
    return {p[0], p[1], p[2]};
}

float wrapDegrees(float d) {
    if (d > 180.f && d <= 540.f) return d - 360.f;
    if (d <= -180.f && d > -540.f) return d + 360.f;
    if (d > -180.f && d <= 180.f) return d;
    d = std::fmod(d, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}

float arrivalRadius(const AgentParams& p) {
    return p.stoppingDistance > 0.f ? p.stoppingDistance : kDefaultArrivalRadius;
}

float cross2(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}
glm::vec2 flat(glm::vec3 v) {
    return {v.x, v.z};
}
float flatDistance(glm::vec3 a, glm::vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Length of the agent's corners from where it stands when they reach the end of the path, else -1.
float distanceToEndThroughCorners(const Agent& a) {
    if (a.target != Target::Valid) return -1.f;
    if (a.ncorners == 0) return flatDistance(a.pos, a.end);
    if (!a.cornerEnd) return -1.f;
    return glm::distance(a.pos, a.corners[0]) + a.cornerChain;
}

// The length from the first corner through the others.
float chainLength(const Agent& a) {
    float d = 0.f;
    for (int i = 1; i < a.ncorners; ++i)
        d +=
            glm::distance(a.corners[static_cast<std::size_t>(i - 1)], a.corners[static_cast<std::size_t>(i)]);
    return d;
}

// Heading for the first corner, bent away from the second so that the turn there starts early.
glm::vec2 steerDirection(const Agent& a) {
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
bool passedFirstCorner(const Agent& a) {
    if (a.ncorners == 0) return false;
    const glm::vec2 c0 = flat(a.corners[0]), p = flat(a.pos);
    if (glm::length(p - c0) < kCornerTouch) return true;
    if (a.ncorners < 2) return false;  // the end: arriving is another rule
    const glm::vec2 in = c0 - flat(a.cornersFrom), out = flat(a.corners[1]) - c0;
    const float turn = cross2(in, out);
    if (std::abs(turn) > 1e-3f * glm::length(in) * glm::length(out)) return turn * cross2(out, p - c0) < 0.f;
    return glm::dot(p - c0, in) >= 0.f;
}

// A neighbour seen by an agent choosing its velocity.
struct Circle {
    glm::vec2 rel;      // from the agent to the neighbour
    float radius;       // both radii together
    float clearance;    // dot(rel, rel) - radius * radius, below 0 when they overlap
    glm::vec2 vel;      // the neighbour's
    glm::vec2 desired;  // the neighbour's desired velocity
    glm::vec2 dir;      // rel, normalised
    glm::vec2 side;     // the side the agent prefers to pass it on
};

struct VelocityChoice {
    glm::vec2 vel, desired;
    float invMaxSpeed;
    const Circle* circles;
    int count;

    // How soon moving at v meets neighbour c (kHorizon when never). Overlapping already counts as
    // meeting in half the time it takes to get out: get out, and soon.
    static float meets(const Circle& c, glm::vec2 v) {
        // The times the two circles touch, the first and the last (the roots of |rel - rv t| = radius);
        // the last is worked out only when the first is already past.
        const glm::vec2 rv = v - c.vel;
        const float a = glm::dot(rv, rv);
        if (a < 1e-4f) return kHorizon;
        const float b = glm::dot(rv, c.rel);
        const float d = b * b - a * c.clearance;
        if (d < 0.f) return kHorizon;
        const float rd = std::sqrt(d);
        const float t0 = (b - rd) / a;
        if (t0 >= 0.f) return t0;
        return t0 < 0.f && (b + rd) / a > 0.f ? -t0 * 0.5f : kHorizon;
    }

    // How soon moving at v meets a neighbour (kHorizon when not within it).
    float impact(glm::vec2 v) const {
        float tmin = kHorizon;
        for (int i = 0; i < count; ++i) tmin = std::min(tmin, meets(circles[i], v));
        return tmin;
    }

    // The price of moving at v: straying from the desired and current velocities, passing on the
    // unpreferred side, and above all meeting a neighbour soon. The neighbours here have right of
    // way, so the agent takes the whole evasion on itself. Gives up once it cannot beat `best`.
    float penalty(glm::vec2 v, float best) const {
        const float pd = kWeightDesired * glm::length(v - desired) * invMaxSpeed;
        // The test below, settled before pc is worked out: pc only lowers `left`, which only raises
        // giveUp.
        if (best - pd <= kNoRoom) return best;
        const float pc = kWeightCurrent * glm::length(v - vel) * invMaxSpeed;
        const float left = best - pd - pc;
        const float giveUp = (kWeightImpact / left - 0.1f) * kHorizon;
        if (left <= 0.f || giveUp >= kHorizon) return best;
        float tmin = kHorizon;
        for (int i = 0; i < count; ++i) {
            const float t = meets(circles[i], v);
            if (t < tmin) {
                tmin = t;
                if (tmin < giveUp) return best;
            }
        }
        // Only for a velocity still in the running.
        float side = 0.f;
        for (int i = 0; i < count; ++i) {
            const Circle& c = circles[i];
            const glm::vec2 vab = v - c.vel;
            side += std::clamp(std::min(glm::dot(c.dir, vab) * 0.5f + 0.5f, glm::dot(c.side, vab) * 2.f), 0.f,
                               1.f);
        }
        if (count > 0) side /= static_cast<float>(count);
        return pd + pc + kWeightSide * side + kWeightImpact / (0.1f + tmin / kHorizon);
    }
};

// The velocities tried round a centre: the centre itself, then two rings (full and half radius) of
// seven each, the first of each ring in the desired direction, then alternately either side of it
// (0, +-51, +-103, +-154 degrees).
constexpr int kRingPoints = 7;
constexpr std::array<float, kRingPoints> kRingCos = {1.f,         0.6234898f,  0.6234898f, -0.2225209f,
                                                     -0.2225209f, -0.9009689f, -0.9009689f};
constexpr std::array<float, kRingPoints> kRingSin = {0.f,         0.7818315f, -0.7818315f, 0.9749279f,
                                                     -0.9749279f, 0.4338837f, -0.4338837f};
constexpr int kSampleLevels = 2;  // the second round samples half as wide round the first one's best

// A uniform grid over the XZ box round the agents, refilled every update: agents sorted by cell,
// row by row, so the cells of one row of a query lie side by side.
class Grid {
public:
    struct Item {
        float x, z, y, halfHeight;
        int id;
    };

    void build(const std::vector<Agent>& agents, const std::vector<int>& live, float cell) {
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
        for (int i = 0; i < 64 && ((maxX - minX) / cell + 1.f) * ((maxZ - minZ) / cell + 1.f) > cap; ++i)
            cell *= 2.f;
        inv_ = 1.f / cell;
        minX_ = minX;
        minZ_ = minZ;
        dimX_ = static_cast<int>((maxX - minX) * inv_) + 1;
        dimZ_ = static_cast<int>((maxZ - minZ) * inv_) + 1;
        start_.assign(static_cast<std::size_t>(dimX_ * dimZ_) + 1, 0);
        cellOfItem_.resize(live.size());
        for (std::size_t i = 0; i < live.size(); ++i) {
            const glm::vec3 p = agents[static_cast<std::size_t>(live[i])].pos;
            cellOfItem_[i] = index(column(p.x), row(p.z));
            ++start_[static_cast<std::size_t>(cellOfItem_[i]) + 1];
        }
        for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
        fill_.assign(start_.begin(), start_.end() - 1);
        items_.resize(live.size());
        for (std::size_t i = 0; i < live.size(); ++i) {
            const Agent& a = agents[static_cast<std::size_t>(live[i])];
            items_[static_cast<std::size_t>(fill_[static_cast<std::size_t>(cellOfItem_[i])]++)] = {
                a.pos.x, a.pos.z, a.pos.y, a.params.height * 0.5f, live[i]};
        }
    }

    // Calls f(item) for every agent in the cells the square round (x, z) touches.
    template <class F>
    void query(float x, float z, float range, F&& f) const {
        const int x0 = std::max(column(x - range), 0), x1 = std::min(column(x + range), dimX_ - 1);
        const int z0 = std::max(row(z - range), 0), z1 = std::min(row(z + range), dimZ_ - 1);
        for (int r = z0; r <= z1; ++r) {
            const int end = start_[static_cast<std::size_t>(index(x1, r)) + 1];
            for (int i = start_[static_cast<std::size_t>(index(x0, r))]; i < end; ++i)
                f(items_[static_cast<std::size_t>(i)]);
        }
    }

private:
    int column(float x) const { return static_cast<int>(std::floor((x - minX_) * inv_)); }
    int row(float z) const { return static_cast<int>(std::floor((z - minZ_) * inv_)); }
    int index(int cx, int cz) const {
        return std::clamp(cz, 0, dimZ_ - 1) * dimX_ + std::clamp(cx, 0, dimX_ - 1);
    }

    float inv_ = 1.f, minX_ = 0.f, minZ_ = 0.f;
    int dimX_ = 1, dimZ_ = 1;
    std::vector<int> start_, fill_, cellOfItem_;
    std::vector<Item> items_;
};

}  // namespace

struct AgentSystem::Impl {
    const NavMesh& mesh;
    const dtNavMesh* nav;
    dtNavMeshQuery* query;
    dtQueryFilter filter;
    bool uniformCosts = true;
    std::vector<Agent> agents;
    std::vector<int> live;  // ids of the active agents, ascending
    // Every polygon's outline in XZ and, for a level one (most of an arena), its height (NaN where
    // it slopes): whether an agent stays over its polygon is the question of nearly every move.
    struct Outline {
        int count = 0;
        std::array<float, DT_VERTS_PER_POLYGON> x{}, z{};
        float level = std::numeric_limits<float>::quiet_NaN();
    };
    std::vector<Outline> outlines;
    std::vector<std::size_t> firstOutline;  // per tile
    Grid grid;
    std::vector<Grid::Item> items;
    std::vector<std::pair<int, int>> contacts;
    std::vector<glm::vec3> push;
    std::vector<int> pushCount;
    std::vector<dtPolyRef> scratch = std::vector<dtPolyRef>(kMaxPathPolys);
    mutable std::vector<float> straight;  // scratch for remainingDistance

    explicit Impl(const NavMesh& m)
        : mesh(m), nav(m.impl().mesh), query(m.impl().query), filter(m.impl().filter) {
        firstOutline.assign(static_cast<std::size_t>(nav->getMaxTiles()), 0);
        for (int t = 0; t < nav->getMaxTiles(); ++t) {
            firstOutline[static_cast<std::size_t>(t)] = outlines.size();
            const dtMeshTile* tile = nav->getTile(t);
            if (!tile || !tile->header) continue;
            for (int i = 0; i < tile->header->polyCount; ++i) {
                const dtPoly& poly = tile->polys[i];
                Outline& o = outlines.emplace_back();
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

    Agent& agent(int id) { return agents[static_cast<std::size_t>(id)]; }
    const Agent& agent(int id) const { return agents[static_cast<std::size_t>(id)]; }

    dtPolyRef snap(glm::vec3 p, glm::vec3& out) const {
        dtPolyRef ref = 0;
        const glm::vec3 ext = mesh.queryExtents();
        query->findNearestPoly(&p.x, &ext.x, &filter, &ref, &out.x);
        return ref;
    }

    void refreshUniformCosts() {
        uniformCosts = true;
        for (int a = 0; a < DT_MAX_AREAS; ++a) uniformCosts = uniformCosts && filter.getAreaCost(a) == 1.f;
    }

    // ---- the corridor ----

    void resetCorridor(Agent& a, dtPolyRef ref, glm::vec3 at) {
        a.path[0] = ref;
        a.npath = 1;
        a.pos = at;
        a.end = at;
        a.ncorners = 0;
        a.cornersDirty = true;
    }

    void truncateCorridor(Agent& a) {
        a.npath = 1;
        a.end = a.pos;
        a.ncorners = 0;
        a.cornersDirty = true;
    }

    const Outline& outline(dtPolyRef ref) const {
        return outlines[firstOutline[nav->decodePolyIdTile(ref)] + nav->decodePolyIdPoly(ref)];
    }

    float heightOn(dtPolyRef ref, glm::vec3 p, float fallback) const {
        const float level = outline(ref).level;
        if (!std::isnan(level)) return level;
        float h = fallback;
        query->getPolyHeight(ref, &p.x, &h);
        return h;
    }

    // Whether p lies over the polygon (in XZ).
    bool over(dtPolyRef ref, glm::vec3 p) const {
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
    void moveAlong(Agent& a, glm::vec3 to) {
        const dtPolyRef first = a.path[0];
        if (over(first, to)) {
            a.pos = {to.x, heightOn(first, to, a.pos.y), to.z};
            return;
        }
        float result[3];
        dtPolyRef visited[kMaxVisited];
        int nvisited = 0;
        const dtStatus st =
            query->moveAlongSurface(first, &a.pos.x, &to.x, &filter, result, visited, &nvisited, kMaxVisited);
        if (dtStatusFailed(st) || nvisited == 0) return;
        a.npath = dtMergeCorridorStartMoved(a.path.data(), a.npath, kMaxPathPolys, visited, nvisited);
        const glm::vec3 r = vec(result);
        a.pos = {r.x, heightOn(a.path[0], r, a.pos.y), r.z};
    }

    // Moves the end of the corridor to `to` over the surface, keeping the polygons between.
    bool moveEnd(Agent& a, glm::vec3 to) {
        float result[3];
        dtPolyRef visited[kMaxVisited];
        int nvisited = 0;
        const dtStatus st = query->moveAlongSurface(a.path[static_cast<std::size_t>(a.npath - 1)], &a.end.x,
                                                    &to.x, &filter, result, visited, &nvisited, kMaxVisited);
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
    void shortcut(Agent& a) {
        if (!uniformCosts || a.ncorners == 0 || a.npath < 2) return;
        const glm::vec3 goal = a.corners[static_cast<std::size_t>(std::min(1, a.ncorners - 1))];
        if (flatDistance(a.pos, goal) < kCornerTouch) return;
        dtPolyRef res[kMaxShortcut];
        int nres = 0;
        float t = 0.f, normal[3];
        query->raycast(a.path[0], &a.pos.x, &goal.x, &filter, &t, normal, res, &nres, kMaxShortcut);
        if (nres > 1 && t > 0.99f)
            a.npath = dtMergeCorridorStartShortcut(a.path.data(), a.npath, kMaxPathPolys, res, nres);
    }

    void findCorners(Agent& a) {
        float verts[(kMaxCorners + 1) * 3];
        unsigned char flags[kMaxCorners + 1];
        int count = 0;
        const dtStatus st = query->findStraightPath(&a.pos.x, &a.end.x, a.path.data(), a.npath, verts, flags,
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
    void plan(Agent& a, dtPolyRef ref, glm::vec3 target) {
        int n = 0;
        const dtStatus st =
            query->findPath(a.path[0], ref, &a.pos.x, &target.x, &filter, scratch.data(), &n, kMaxPathPolys);
        if (dtStatusFailed(st)) n = 0;
        a.targetRef = ref;
        a.targetPos = target;
        a.replanTime = 0.f;
        if (n == 0) {
            a.target = Target::Failed;
            truncateCorridor(a);
            return;
        }
        const dtPolyRef last = scratch[static_cast<std::size_t>(n - 1)];
        glm::vec3 end = target;
        if (last != ref) query->closestPointOnPoly(last, &target.x, &end.x, nullptr);
        std::copy(scratch.begin(), scratch.begin() + n, a.path.begin());
        a.npath = n;
        a.end = end;
        a.partial = last != ref;
        a.target = Target::Valid;
        a.ncorners = 0;
        a.cornersDirty = true;
    }

    // Moves the end of a walking agent's whole path to `target` when the surface leads there
    // straight from the old end, keeping the path's polygons; false when a plan is needed.
    bool slideTarget(Agent& a, dtPolyRef ref, glm::vec3 target) {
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

    void clearTarget(Agent& a) {
        a.target = Target::None;
        a.targetRef = 0;
        a.dvel = glm::vec3(0.f);
        truncateCorridor(a);
    }

    void arrive(Agent& a) {
        a.arrived = true;
        a.pathEnd = a.ncorners > 0 ? a.corners[static_cast<std::size_t>(a.ncorners - 1)] : a.pos;
        clearTarget(a);
    }

    // An agent that has stopped closing in and finds one that has already arrived standing
    // between it and the same goal can get no closer: it has arrived as well, so a pack sent to
    // one point settles round it instead of pushing for ever.
    bool blockedByArrived(int id, const Agent& a) const {
        const glm::vec3 goal = a.end;
        glm::vec3 dir = goal - a.pos;
        dir.y = 0.f;
        const float len = glm::length(dir);
        if (len < 1e-4f) return false;
        dir /= len;
        for (int j = 0; j < a.nneighbours; ++j) {
            const int other = a.neighbours[static_cast<std::size_t>(j)];
            const Agent& o = agent(other);
            if (other == id || !o.arrived) continue;
            glm::vec3 rel = o.pos - a.pos;
            rel.y = 0.f;
            const float along = glm::dot(rel, dir);
            const float across = glm::length(rel - along * dir);
            // "Between" includes standing on the goal itself.
            if (along > 0.f && along < len + o.params.radius &&
                across < a.params.radius + o.params.radius + 0.1f)
                return true;
        }
        return false;
    }

    void resetProgress(Agent& a) {
        a.windowStartDistance = -1.f;
        a.windowTime = 0.f;
    }

    // ---- one update, step by step ----

    // Plans again where the path ends short of its target, and looks the corners up again when
    // there is a reason to.
    void upkeep(Agent& a, float dt) {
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

    // Keeps `other` among a's nearest neighbours if it is one of the closest few.
    static void offerNeighbour(Agent& a, int other, float d2) {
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

    // Each agent's nearest few within its range and not far above or below; every pair is looked
    // at once, by the lower id.
    void findNeighbours(float range) {
        for (int id : live) agent(id).nneighbours = 0;
        const float range2 = range * range;
        auto flatDistance2 = [](float x, float z, const Grid::Item& o) {
            const float dx = x - o.x, dz = z - o.z;
            return dx * dx + dz * dz;
        };
        // d2: from a to o in XZ, within range.
        auto pair = [&](int id, Agent& a, const Grid::Item& o, float d2) {
            if (std::abs(a.pos.y - o.y) >= a.params.height * 0.5f + o.halfHeight) return;
            const float ra = a.params.radius * kNeighbourRadii;
            if (d2 <= ra * ra) offerNeighbour(a, o.id, d2);
            Agent& b = agent(o.id);
            const float rb = b.params.radius * kNeighbourRadii;
            if (d2 <= rb * rb) offerNeighbour(b, id, d2);
        };
        if (live.size() <= kFewAgents) {
            // So few that trying every pair costs less than filling a grid.
            items.resize(live.size());
            for (std::size_t i = 0; i < live.size(); ++i) {
                const Agent& a = agent(live[i]);
                items[i] = {a.pos.x, a.pos.z, a.pos.y, a.params.height * 0.5f, live[i]};
            }
            // Most pairs are out of range: that test alone runs over the packed items.
            for (std::size_t i = 0; i < items.size(); ++i) {
                const float x = items[i].x, z = items[i].z;
                for (std::size_t j = i + 1; j < items.size(); ++j) {
                    const float d2 = flatDistance2(x, z, items[j]);
                    if (d2 <= range2) pair(live[i], agent(live[i]), items[j], d2);
                }
            }
            return;
        }
        grid.build(agents, live, range);
        for (int id : live) {
            Agent& a = agent(id);
            grid.query(a.pos.x, a.pos.z, range, [&](const Grid::Item& o) {
                if (o.id <= id) return;
                const float d2 = flatDistance2(a.pos.x, a.pos.z, o);
                if (d2 <= range2) pair(id, a, o, d2);
            });
        }
    }

    // The velocity the agent wants: toward its corners, braking to rest on the arrival radius, and
    // away from neighbours that crowd it.
    void desire(Agent& a, float dt) {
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
                ? std::min(flatDistance(a.pos, a.corners[static_cast<std::size_t>(a.ncorners - 1)]), slow) /
                      slow
                : 1.f;
        glm::vec2 v = steerDirection(a) * (speed * scale);
        a.desiredSpeed = speed;

        const float range = a.params.radius * kNeighbourRadii;
        glm::vec2 away(0.f);
        float w = 0.f;
        for (int j = 0; j < a.nneighbours; ++j) {
            const Agent& o = agent(a.neighbours[static_cast<std::size_t>(j)]);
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

    // Between two neighbours the one nearer its goal (the lower id between equals) keeps its course
    // and the other goes round it. Where several make for one point they go in one by one instead
    // of circling it together, each waiting for the others to dodge. Agents at rest are as good as
    // there, so those walking go round them.
    static bool hasRightOfWay(int i, const Agent& a, int j, const Agent& b) {
        if (std::abs(a.toGoal - b.toGoal) <= 1e-3f) return i < j;
        return a.toGoal < b.toGoal;
    }

    // The velocity the agent takes: the desired one unless it runs into a neighbour with right of
    // way within the horizon, else the best scoring of a few dozen tried round it.
    glm::vec2 choose(int self, const Agent& a) const {
        const glm::vec2 desired = flat(a.dvel);
        const float vmax = a.desiredSpeed;
        const float speed = glm::length(desired);
        // Standing still (or wanting to) dodges nothing: the others go round.
        if (a.target != Target::Valid || vmax < 1e-4f || speed < 1e-4f) return desired;
        std::array<Circle, kMaxNeighbours> circles;
        int n = 0;
        for (int j = 0; j < a.nneighbours; ++j) {
            const int other = a.neighbours[static_cast<std::size_t>(j)];
            const Agent& o = agent(other);
            if (!hasRightOfWay(other, o, self, a)) continue;
            Circle& c = circles[static_cast<std::size_t>(n++)];
            c.rel = flat(o.pos) - flat(a.pos);
            c.radius = a.params.radius + o.params.radius;
            c.clearance = glm::dot(c.rel, c.rel) - c.radius * c.radius;
            c.vel = flat(o.vel);
            c.desired = flat(o.dvel);
        }
        if (n == 0) return desired;
        const VelocityChoice vc{flat(a.vel), desired, 1.f / vmax, circles.data(), n};
        if (vc.impact(desired) >= kHorizon) return desired;
        for (int j = 0; j < n; ++j) {
            Circle& c = circles[static_cast<std::size_t>(j)];
            const float dist = glm::length(c.rel);
            c.dir = dist > 1e-6f ? c.rel / dist : glm::vec2(1.f, 0.f);
            const glm::vec2 dv = c.desired - desired;
            const float area = dv.x * c.dir.y - c.dir.x * dv.y;
            c.side = area < 0.01f ? glm::vec2(-c.dir.y, c.dir.x) : glm::vec2(c.dir.y, -c.dir.x);
        }
        // Samples round half the desired velocity, at most as far again: never faster than vmax
        // and never backwards, so a blocked agent slows down rather than circling at full speed.
        const glm::vec2 f = desired / speed;
        std::array<glm::vec2, kRingPoints> ringDir;
        for (std::size_t k = 0; k < kRingPoints; ++k)
            ringDir[k] = {f.x * kRingCos[k] - f.y * kRingSin[k], f.x * kRingSin[k] + f.y * kRingCos[k]};
        glm::vec2 centre = desired * 0.5f;
        float reach = vmax * 0.5f;
        // The price of the centre when a round took it from the one before (max when it took none).
        // A price that beats a bound is the whole sum, whatever the bound, so it is the same as
        // trying the centre again.
        float carried = std::numeric_limits<float>::max();
        for (int level = 0; level < kSampleLevels; ++level) {
            float best = std::numeric_limits<float>::max();
            glm::vec2 chosen = centre;
            auto tryVelocity = [&](glm::vec2 v) {
                if (glm::dot(v, v) > (vmax + 0.001f) * (vmax + 0.001f)) return;
                const float p = vc.penalty(v, best);
                if (p < best) {
                    best = p;
                    chosen = v;
                }
            };
            if (carried < best) best = carried;
            else tryVelocity(centre);
            for (float ring : {1.f, 0.5f})
                for (std::size_t k = 0; k < kRingPoints; ++k)
                    tryVelocity(centre + ringDir[k] * (reach * ring));
            centre = chosen;
            carried = best;
            reach *= 0.5f;
        }
        return centre;
    }

    // Fake dynamics: the velocity moves toward the chosen one by at most acceleration * dt.
    static void integrate(Agent& a, float dt) {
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

    // Agents that overlap are pushed apart by displacement, a few rounds of partial pushes.
    void resolveCollisions() {
        contacts.clear();
        for (int id : live) {
            const Agent& a = agent(id);
            for (int j = 0; j < a.nneighbours; ++j) {
                const int other = a.neighbours[static_cast<std::size_t>(j)];
                const Agent& o = agent(other);
                // Each pair once: the lower id takes it, unless it does not see the other.
                if (other < id && std::find(o.neighbours.begin(), o.neighbours.begin() + o.nneighbours, id) !=
                                      o.neighbours.begin() + o.nneighbours)
                    continue;
                const float reach = (a.params.radius + o.params.radius) * 1.25f;
                if (flatDistance(a.next, o.next) < reach) contacts.emplace_back(id, other);
            }
        }
        if (contacts.empty()) return;
        if (push.size() < agents.size()) {
            push.resize(agents.size());
            pushCount.resize(agents.size());
        }
        for (int iter = 0; iter < kCollisionIterations; ++iter) {
            for (auto [i, j] : contacts) {
                push[static_cast<std::size_t>(i)] = push[static_cast<std::size_t>(j)] = glm::vec3(0.f);
                pushCount[static_cast<std::size_t>(i)] = pushCount[static_cast<std::size_t>(j)] = 0;
            }
            for (auto [i, j] : contacts) {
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
                    push[static_cast<std::size_t>(i)] += side * 0.01f;
                    push[static_cast<std::size_t>(j)] -= side * 0.01f;
                } else {
                    const float pen = (r - d) * 0.5f * kCollisionResolve / d;
                    push[static_cast<std::size_t>(i)] += diff * pen;
                    push[static_cast<std::size_t>(j)] -= diff * pen;
                }
                ++pushCount[static_cast<std::size_t>(i)];
                ++pushCount[static_cast<std::size_t>(j)];
            }
            for (auto [i, j] : contacts)
                for (int k : {i, j}) {
                    const int c = pushCount[static_cast<std::size_t>(k)];
                    if (c == 0) continue;
                    agent(k).next += push[static_cast<std::size_t>(k)] / static_cast<float>(c);
                    pushCount[static_cast<std::size_t>(k)] = 0;  // applied once, however many pairs
                }
        }
    }

    // Arrival, the progress watch, and the heading.
    void settle(int id, Agent& a, float dt) {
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
                    if (stalled && blockedByArrived(id, a)) arrive(a);
                }
            }
        }
        if (a.vel.x * a.vel.x + a.vel.z * a.vel.z > kMinHeadingSpeed * kMinHeadingSpeed) {
            if (a.vel != a.headingVel) {
                a.headingVel = a.vel;
                a.headingGoal = glm::degrees(std::atan2(a.vel.x, a.vel.z));
            }
            if (a.heading != a.headingGoal) {
                const float step = a.params.angularSpeed * dt;
                a.heading =
                    wrapDegrees(a.heading + std::clamp(wrapDegrees(a.headingGoal - a.heading), -step, step));
            }
        }
    }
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
    const dtPolyRef ref = s.snap(position, onMesh);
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
    a.path.resize(kMaxPathPolys);
    a.active = true;
    a.params = params;
    s.resetCorridor(a, ref, onMesh);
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
    const dtPolyRef ref = s.snap(target, onMesh);
    if (ref == 0) return false;
    a.requested = target;
    if (keep && ref == a.destinationRef && glm::distance(onMesh, a.destination) <= kSameDestination)
        return true;
    if (s.slideTarget(a, ref, onMesh)) {
        a.destinationRef = ref;
        a.destination = onMesh;
        a.pathEnd = onMesh;
        return true;
    }
    s.plan(a, ref, onMesh);
    a.hasDestination = true;
    a.arrived = false;
    a.destinationRef = ref;
    a.destination = onMesh;
    a.pathEnd = onMesh;
    s.resetProgress(a);
    return true;
}

void AgentSystem::stop(int id) {
    NAV_CHECK_ID(id);
    Impl& s = *impl_;
    Agent& a = s.agent(id);
    s.clearTarget(a);
    a.hasDestination = false;
    a.arrived = false;
    a.partial = false;
    s.resetProgress(a);
}

void AgentSystem::warp(int id, glm::vec3 position) {
    NAV_CHECK_ID(id);
    Impl& s = *impl_;
    glm::vec3 onMesh(0.f);
    const dtPolyRef ref = s.snap(position, onMesh);
    if (ref == 0) {
        log::warn("nav: warp ignored, no mesh near the position");
        return;
    }
    Agent& a = s.agent(id);
    s.resetCorridor(a, ref, onMesh);
    a.vel = a.dvel = a.next = glm::vec3(0.f);
    a.desiredSpeed = 0.f;
    a.nneighbours = 0;
    s.resetProgress(a);
    if (a.hasDestination) {
        s.plan(a, a.destinationRef, a.destination);
        a.arrived = false;
    } else {
        s.clearTarget(a);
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

    float cell = 0.f;
    for (int id : s.live) {
        Agent& a = s.agent(id);
        s.upkeep(a, dt);
        cell = std::max(cell, a.params.radius * kNeighbourRadii);
    }
    s.findNeighbours(std::max(cell, 0.1f));
    for (int id : s.live) s.desire(s.agent(id), dt);
    // Every agent chooses from what the others did last frame, then all move.
    for (int id : s.live) {
        Agent& a = s.agent(id);
        const glm::vec2 v = s.choose(id, a);
        a.next = {v.x, 0.f, v.y};
    }
    for (int id : s.live) Impl::integrate(s.agent(id), dt);
    s.resolveCollisions();
    for (int id : s.live) {
        Agent& a = s.agent(id);
        if (a.next != a.pos) s.moveAlong(a, a.next);
        if (a.target != Target::Valid && a.npath > 1) s.truncateCorridor(a);
    }
    for (int id : s.live) s.settle(id, s.agent(id), dt);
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
    impl_->agent(id).heading = wrapDegrees(degrees);
}

float AgentSystem::remainingDistance(int id) const {
    NAV_CHECK_ID(id, 0.f);
    const Impl& s = *impl_;
    const Agent& a = s.agent(id);
    if (!a.hasDestination) return 0.f;
    if (a.arrived) return glm::distance(a.pos, a.pathEnd);
    if (a.target != Target::Valid) return glm::distance(a.pos, a.destination);

    const int maxCorners = a.npath + 1;
    s.straight.resize(static_cast<std::size_t>(maxCorners) * 3);
    int count = 0;
    const dtStatus st = s.query->findStraightPath(&a.pos.x, &a.end.x, a.path.data(), a.npath,
                                                  s.straight.data(), nullptr, nullptr, &count, maxCorners, 0);
    if (dtStatusFailed(st) || count == 0) return glm::distance(a.pos, a.end);
    float d = 0.f;
    glm::vec3 from = a.pos;
    for (int i = 0; i < count; ++i) {
        const glm::vec3 c = vec(&s.straight[static_cast<std::size_t>(i) * 3]);
        d += glm::distance(from, c);
        from = c;
    }
    return d;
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
    impl_->filter.setAreaCost(area, cost);
    impl_->refreshUniformCosts();
}

int AgentSystem::activeCount() const {
    return static_cast<int>(impl_->live.size());
}

}  // namespace eng::nav
