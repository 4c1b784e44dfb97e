#include "engine/nav/avoidance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace eng::nav::detail {

namespace {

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

// Between two neighbours the one nearer its goal (the lower id between equals) keeps its course
// and the other goes round it. Where several make for one point they go in one by one instead
// of circling it together, each waiting for the others to dodge. Agents at rest are as good as
// there, so those walking go round them.
bool hasRightOfWay(int i, const Agent& a, int j, const Agent& b) {
    if (std::abs(a.toGoal - b.toGoal) <= 1e-3f) return i < j;
    return a.toGoal < b.toGoal;
}

// The velocity the agent takes: the desired one unless it runs into a neighbour with right of
// way within the horizon, else the best scoring of a few dozen tried round it.
glm::vec2 chooseVelocity(int self, const Agent& a, const std::vector<Agent>& agents) {
    const glm::vec2 desired = flat(a.dvel);
    const float vmax = a.desiredSpeed;
    const float speed = glm::length(desired);
    // Standing still (or wanting to) dodges nothing: the others go round.
    if (a.target != Target::Valid || vmax < 1e-4f || speed < 1e-4f) return desired;
    std::array<Circle, kMaxNeighbours> circles;
    int n = 0;
    for (int j = 0; j < a.nneighbours; ++j) {
        const int other = a.neighbours[static_cast<std::size_t>(j)];
        const Agent& o = agents[static_cast<std::size_t>(other)];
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
            for (std::size_t k = 0; k < kRingPoints; ++k) tryVelocity(centre + ringDir[k] * (reach * ring));
        centre = chosen;
        carried = best;
        reach *= 0.5f;
    }
    return centre;
}

}  // namespace

void chooseVelocities(std::vector<Agent>& agents, const std::vector<int>& live) {
    for (int id : live) {
        Agent& a = agents[static_cast<std::size_t>(id)];
        const glm::vec2 v = chooseVelocity(id, a, agents);
        a.next = {v.x, 0.f, v.y};
    }
}

}  // namespace eng::nav::detail
