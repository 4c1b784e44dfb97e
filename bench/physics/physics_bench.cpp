// PhysicsWorld against bare Bullet on identical worlds: one step of an arena with crates, moving
// tanks, a hundred flying shells and static walls (the bare world gets the same bodies, the same
// pair rules, everything but static-static, and the same kinematic updates), and 500 ray casts over
// that arena, against the same work on bare Bullet with the same hits and against Bullet's own ray
// test (see RayWorlds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/physics_world.h"
#include "engine/physics/ray_queries.h"

extern btScalar gDbvtMargin;  // Bullet's broadphase margin, which our worlds set

namespace {

using namespace eng::phys;

constexpr float kDt = 0.02f;
constexpr int kTanks = 10;
constexpr int kCrates = 20;
constexpr int kShells = 100;

BodyDesc boxDesc(glm::vec3 at, glm::vec3 half, BodyKind kind) {
    BodyDesc d;
    d.kind = kind;
    d.shape.type = ShapeType::Box;
    d.shape.halfExtents = half;
    d.pose.position = at;
    return d;
}

// Static arena, then the crates, then the tanks, then the shells: both worlds add them in this order.
std::vector<BodyDesc> arena() {
    std::vector<BodyDesc> out;
    out.push_back(boxDesc({0, -0.5f, 0}, {30, 0.5f, 30}, BodyKind::Static));
    out.push_back(boxDesc({30, 1, 0}, {0.5f, 1, 30}, BodyKind::Static));
    out.push_back(boxDesc({-30, 1, 0}, {0.5f, 1, 30}, BodyKind::Static));
    out.push_back(boxDesc({0, 1, 30}, {30, 1, 0.5f}, BodyKind::Static));
    out.push_back(boxDesc({0, 1, -30}, {30, 1, 0.5f}, BodyKind::Static));
    for (int i = 0; i < 8; ++i) {
        const float a = 0.785f * static_cast<float>(i);
        out.push_back(
            boxDesc({20.f * std::cos(a), 1, 20.f * std::sin(a)}, {1.5f, 1, 1.5f}, BodyKind::Static));
    }
    for (int i = 0; i < kCrates; ++i)
        out.push_back(
            boxDesc({-9.f + static_cast<float>(i % 10) * 2.f, 0.5f + static_cast<float>(i / 10) * 1.01f, 5},
                    glm::vec3(0.5f), BodyKind::Dynamic));
    for (int i = 0; i < kTanks; ++i)
        out.push_back(boxDesc({0, 0.6f, 0}, {1, 0.6f, 1.5f}, BodyKind::Kinematic));
    for (int i = 0; i < kShells; ++i) {
        BodyDesc d;
        d.kind = BodyKind::Kinematic;
        d.shape.type = ShapeType::Sphere;
        d.shape.radius = 0.1f;
        out.push_back(d);
    }
    return out;
}

// Tanks circle; shells fly straight lines that fold back inside the arena, crossing everything.
void kinematicPoses(int step, std::vector<Pose>& out) {
    out.clear();
    for (int i = 0; i < kTanks; ++i) {
        const float a = 0.01f * static_cast<float>(step) + 0.628f * static_cast<float>(i);
        out.push_back({{12.f * std::cos(a), 0.6f, 12.f * std::sin(a)}});
    }
    for (int i = 0; i < kShells; ++i) {
        const float t = 0.2f * static_cast<float>(step) + 3.7f * static_cast<float>(i);
        auto fold = [](float v) { return std::fabs(std::fmod(v + 112.f, 112.f) - 56.f) - 28.f; };
        out.push_back({{fold(t * (0.6f + 0.004f * static_cast<float>(i))), 0.8f,
                        fold(t * 0.8f + 9.f * static_cast<float>(i))}});
    }
}

struct Ours {
    PhysicsWorld w;
    std::vector<BodyId> all;  // in arena() order
    std::vector<BodyId> kinematic;
    Ours() {
        for (const BodyDesc& d : arena()) {
            const BodyId id = w.addBody(d);
            all.push_back(id);
            if (d.kind == BodyKind::Kinematic) kinematic.push_back(id);
        }
    }
    void move(const std::vector<Pose>& poses) {
        for (std::size_t i = 0; i < kinematic.size(); ++i) w.setPose(kinematic[i], poses[i]);
    }
    void step() { w.step(kDt); }
};

// Bullet keeps raw pointers to what it is given, so this struct owns the shapes, motion states and
// bodies. Members are destroyed in reverse order: bodies go before the motion states and shapes
// they use, and the world goes before its solver, broadphase and dispatcher.
struct Bare {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> kinematic;

    explicit Bare(bool deterministicPairs) {
        // This is a global of Bullet, so the value stays in force for worlds made later. It is set
        // before any body enters the broadphase.
        gDbvtMargin = kBroadphaseMargin;  // the same broadphase as ours
        world.setGravity(btVector3(0, -9.81f, 0));
        // When on, Bullet sorts the overlapping pairs before handling them, which costs time in
        // each step; BM_StepBare measures both settings.
        world.getDispatchInfo().m_deterministicOverlappingPairs = deterministicPairs;
        for (const BodyDesc& d : arena()) {
            if (d.shape.type == ShapeType::Box) {
                const glm::vec3 h = d.shape.halfExtents;
                shapes.push_back(std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z)));
            } else {
                shapes.push_back(std::make_unique<btSphereShape>(d.shape.radius));
            }
            const btTransform start(btQuaternion::getIdentity(),
                                    btVector3(d.pose.position.x, d.pose.position.y, d.pose.position.z));
            // Zero mass is how Bullet marks a body that forces cannot move, so static and
            // kinematic bodies need no inertia.
            const float mass = d.kind == BodyKind::Dynamic ? d.mass : 0.f;
            btVector3 inertia(0, 0, 0);
            if (mass > 0.f) shapes.back()->calculateLocalInertia(mass, inertia);
            btDefaultMotionState* motion = nullptr;
            // Bullet reads a kinematic body's pose from its motion state at each step; the other
            // bodies do without one.
            if (d.kind == BodyKind::Kinematic) {
                motions.push_back(std::make_unique<btDefaultMotionState>(start));
                motion = motions.back().get();
            }
            btRigidBody::btRigidBodyConstructionInfo info(mass, motion, shapes.back().get(), inertia);
            // Used for bodies without a motion state; otherwise they would start at the origin.
            info.m_startWorldTransform = start;
            info.m_friction = d.friction;
            info.m_angularDamping = 0.05f;
            info.m_linearSleepingThreshold = 0.1f;
            info.m_angularSleepingThreshold = 0.1f;
            bodies.push_back(std::make_unique<btRigidBody>(info));
            btRigidBody* rb = bodies.back().get();
            int group = btBroadphaseProxy::DefaultFilter;
            int mask = btBroadphaseProxy::AllFilter;
            if (d.kind == BodyKind::Kinematic) {
                // Having zero mass, the body was flagged static when constructed; that flag is
                // swapped for the kinematic one.
                rb->setCollisionFlags((rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
                // A sleeping kinematic body would no longer have its motion state read, so it must
                // not fall asleep.
                rb->setActivationState(DISABLE_DEACTIVATION);
                kinematic.push_back(rb);
            } else if (d.kind == BodyKind::Static) {
                // Static bodies skip one another but meet everything else. The group and mask are
                // passed explicitly because Bullet's default would file kinematic bodies as static
                // too, and tanks and shells would then never pair with walls.
                group = btBroadphaseProxy::StaticFilter;
                mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
            }
            world.addRigidBody(rb, group, mask);
        }
    }
    // The bodies are destroyed before the world, whose own destructor would still visit those left
    // in it.
    ~Bare() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    void move(const std::vector<Pose>& poses) {
        for (std::size_t i = 0; i < kinematic.size(); ++i) {
            const Pose& p = poses[i];
            const btTransform t(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                                btVector3(p.position.x, p.position.y, p.position.z));
            // The motion state feeds the next step; the body's own transform is set too so that it
            // is current right away.
            kinematic[i]->getMotionState()->setWorldTransform(t);
            kinematic[i]->setWorldTransform(t);
        }
    }
    // With zero substeps Bullet advances by exactly the time given, once per call, and does no
    // accumulating or interpolating.
    void step() { world.stepSimulation(kDt, 0, kDt); }
};

// Runs steps 0 to 99, two simulated seconds, and leaves n at 100 so that a timed loop carries on
// from there without a jump in the poses.
template <class World>
void warmUp(World& w, std::vector<Pose>& poses, int& n) {
    for (; n < 100; ++n) {
        kinematicPoses(n, poses);
        w.move(poses);
        w.step();
    }
}

void BM_StepOurs(benchmark::State& state) {
    Ours w;
    std::vector<Pose> poses;
    int n = 0;
    warmUp(w, poses, n);
    std::size_t events = 0;
    for (auto _ : state) {
        // Computing the poses is timed here and in BM_StepBare alike, so it adds the same work to
        // both.
        kinematicPoses(n++, poses);
        w.move(poses);
        w.step();
        events += w.w.beganThisStep().size();
    }
    state.counters["events/step"] = static_cast<double>(events) / static_cast<double>(state.iterations());
}

void BM_StepBare(benchmark::State& state) {
    Bare w(state.range(0) != 0);
    std::vector<Pose> poses;
    int n = 0;
    warmUp(w, poses, n);
    for (auto _ : state) {
        kinematicPoses(n++, poses);
        w.move(poses);
        w.step();
        benchmark::DoNotOptimize(w.dispatcher.getNumManifolds());
    }
    // The count after the last step, not an average over the run.
    state.counters["manifolds"] = w.dispatcher.getNumManifolds();
}

struct Ray {
    glm::vec3 from, dir;
};

std::vector<Ray> rays() {
    std::vector<Ray> out;
    std::uint32_t seed = 7;
    auto next = [&seed] {
        // Unsigned arithmetic wraps, and the top 24 bits divided by 2^24 give a float from 0 up to
        // but not including 1. The fixed seed yields the same rays for both worlds.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.f;
    };
    for (int i = 0; i < 500; ++i) {
        // Braces evaluate the three draws from left to right, which parentheses would not
        // guarantee.
        const glm::vec3 from{next() * 50.f - 25.f, 0.2f + next() * 2.f, next() * 50.f - 25.f};
        const float a = next() * 6.2831853f;
        const float down = next() * 0.3f;
        // The vector's length is sqrt(1 + down * down), about 1.044 at a slope of 0.3. Dividing by
        // it gives a unit direction, so kRayLength is a true distance.
        out.push_back({from, glm::vec3(std::cos(a), -down, std::sin(a)) / std::sqrt(1.f + down * down)});
    }
    return out;
}

constexpr float kRayLength = 50.f;

// The arena of the step benchmark after its warm-up, as our world holds it, and the same bodies
// (Bullet's own shapes, built as our world builds them) at the same poses in a bare Bullet
// collision world. The same work is Bullet's broadphase walk along each ray with the exact box and
// ball tests our ray casts use: both must hit the same body at the same distance on every ray,
// which the set-up checks. Bullet's own ray test, its convex cast on each body met, is a different
// piece of work that answers some rays differently (on box edges, and for rays starting within
// a few millimetres of a box): it is measured too, and its differences counted.
struct RayWorlds {
    Ours ours;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    mutable btDbvtBroadphase broadphase;  // its ray walk keeps a stack of its own
    btCollisionWorld bare{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<Ray> list = rays();
    std::string mismatch;   // empty when the same work gives the same answer on every ray
    int convexDiffers = 0;  // rays Bullet's own ray test answers differently

    struct Hit {
        int body = -1;  // position in arena(); -1 for none
        float distance = 0.f;
    };

    RayWorlds() {
        std::vector<Pose> poses;
        int n = 0;
        warmUp(ours, poses, n);
        gDbvtMargin = kBroadphaseMargin;
        const std::vector<BodyDesc> descs = arena();
        for (std::size_t i = 0; i < descs.size(); ++i) {
            const BodyDesc& d = descs[i];
            if (d.shape.type == ShapeType::Box) {
                const glm::vec3 h = d.shape.halfExtents;
                shapes.push_back(std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z)));
            } else {
                shapes.push_back(std::make_unique<btSphereShape>(d.shape.radius));
            }
            const Pose p = ours.w.pose(ours.all[i]);
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            o->setWorldTransform(
                btTransform(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                            btVector3(p.position.x, p.position.y, p.position.z)));
            o->setUserIndex(static_cast<int>(i));
            bare.addCollisionObject(o.get());
            objects.push_back(std::move(o));
        }
        bare.updateAabbs();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Hit a = oursCast(list[i]), b = bareExact(list[i]), c = bareConvex(list[i]);
            if (mismatch.empty() && (a.body != b.body || std::abs(a.distance - b.distance) > 1e-4f))
                mismatch = "ray " + std::to_string(i) + ": ours hits body " + std::to_string(a.body) +
                           ", the bare world's exact tests " + std::to_string(b.body);
            convexDiffers += a.body != c.body;
        }
    }
    ~RayWorlds() {
        for (auto& o : objects) bare.removeCollisionObject(o.get());
    }

    Hit oursCast(const Ray& r) const {
        const auto hit = ours.w.raycast(r.from, r.dir, kRayLength, kAllLayers);
        if (!hit) return {};
        const auto at = std::find(ours.all.begin(), ours.all.end(), hit->body);
        return {static_cast<int>(at - ours.all.begin()), hit->distance};
    }

    // Bullet's broadphase walk, the exact tests on each body it meets, the closest hit kept.
    Hit bareExact(const Ray& r) const {
        const glm::vec3 end = r.from + r.dir * kRayLength;
        const btVector3 from(r.from.x, r.from.y, r.from.z), to(end.x, end.y, end.z);
        btScalar closest = 1.f;
        const btCollisionObject* hit = nullptr;
        rays::BroadphaseRay walk(from, to, [&](const btBroadphaseProxy& proxy) {
            const auto& co = *static_cast<const btCollisionObject*>(proxy.m_clientObject);
            btScalar fraction;
            btVector3 normal;
            if (rays::rayEnters(rays::primitiveOf(co), from, to, fraction, normal) && fraction < closest) {
                closest = fraction;
                hit = &co;
            }
            return true;
        });
        broadphase.rayTest(from, to, walk);
        if (!hit) return {};
        return {hit->getUserIndex(), closest * kRayLength};
    }

    // Bullet's own ray test.
    Hit bareConvex(const Ray& r) const {
        const btVector3 from(r.from.x, r.from.y, r.from.z);
        const glm::vec3 end = r.from + r.dir * kRayLength;
        const btVector3 to(end.x, end.y, end.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        bare.rayTest(from, to, cb);
        if (!cb.hasHit()) return {};
        return {cb.m_collisionObject->getUserIndex(), cb.m_closestHitFraction * kRayLength};
    }
};

template <class Cast>
void timeRays(benchmark::State& state, Cast cast) {
    RayWorlds w;
    if (!w.mismatch.empty()) return state.SkipWithError(w.mismatch.c_str());
    int hits = 0;
    for (auto _ : state) {
        for (const Ray& r : w.list) hits += cast(w, r).body >= 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.counters["convexDiffers"] = w.convexDiffers;
}

// Our ray casts; the same work on a bare Bullet world (its broadphase, the same exact tests), the
// baseline; and Bullet's own ray test over the same bodies, which answers some rays differently.
void BM_Rays500Ours(benchmark::State& state) {
    timeRays(state, [](const RayWorlds& w, const Ray& r) { return w.oursCast(r); });
}
void BM_Rays500Bare(benchmark::State& state) {
    timeRays(state, [](const RayWorlds& w, const Ray& r) { return w.bareExact(r); });
}
void BM_Rays500BulletRayTest(benchmark::State& state) {
    timeRays(state, [](const RayWorlds& w, const Ray& r) { return w.bareConvex(r); });
}

BENCHMARK(BM_StepOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepBare)->ArgName("deterministicPairs")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rays500Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rays500Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rays500BulletRayTest)->Unit(benchmark::kMicrosecond);

}  // namespace
