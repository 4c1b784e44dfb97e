// PhysicsWorld against bare Bullet on identical worlds: 500 ray casts, and one step of an arena with
// crates, moving tanks, a hundred flying shells and static walls. The bare world gets the same
// bodies, the same pair rules (everything but static-static) and the same kinematic updates.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/physics_world.h"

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
    std::vector<BodyId> kinematic;
    Ours() {
        for (const BodyDesc& d : arena()) {
            const BodyId id = w.addBody(d);
            if (d.kind == BodyKind::Kinematic) kinematic.push_back(id);
        }
    }
    void move(const std::vector<Pose>& poses) {
        for (std::size_t i = 0; i < kinematic.size(); ++i) w.setPose(kinematic[i], poses[i]);
    }
    void step() { w.step(kDt); }
};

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
        gDbvtMargin = kBroadphaseMargin;  // the same broadphase as ours
        world.setGravity(btVector3(0, -9.81f, 0));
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
            const float mass = d.kind == BodyKind::Dynamic ? d.mass : 0.f;
            btVector3 inertia(0, 0, 0);
            if (mass > 0.f) shapes.back()->calculateLocalInertia(mass, inertia);
            btDefaultMotionState* motion = nullptr;
            if (d.kind == BodyKind::Kinematic) {
                motions.push_back(std::make_unique<btDefaultMotionState>(start));
                motion = motions.back().get();
            }
            btRigidBody::btRigidBodyConstructionInfo info(mass, motion, shapes.back().get(), inertia);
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
                rb->setCollisionFlags((rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
                rb->setActivationState(DISABLE_DEACTIVATION);
                kinematic.push_back(rb);
            } else if (d.kind == BodyKind::Static) {
                group = btBroadphaseProxy::StaticFilter;
                mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
            }
            world.addRigidBody(rb, group, mask);
        }
    }
    ~Bare() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    void move(const std::vector<Pose>& poses) {
        for (std::size_t i = 0; i < kinematic.size(); ++i) {
            const Pose& p = poses[i];
            const btTransform t(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                                btVector3(p.position.x, p.position.y, p.position.z));
            kinematic[i]->getMotionState()->setWorldTransform(t);
            kinematic[i]->setWorldTransform(t);
        }
    }
    void step() { world.stepSimulation(kDt, 0, kDt); }
};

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
    state.counters["manifolds"] = w.dispatcher.getNumManifolds();
}

struct Ray {
    glm::vec3 from, dir;
};

std::vector<Ray> rays() {
    std::vector<Ray> out;
    std::uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.f;
    };
    for (int i = 0; i < 500; ++i) {
        const glm::vec3 from{next() * 50.f - 25.f, 0.2f + next() * 2.f, next() * 50.f - 25.f};
        const float a = next() * 6.2831853f;
        const float down = next() * 0.3f;
        out.push_back({from, glm::vec3(std::cos(a), -down, std::sin(a)) / std::sqrt(1.f + down * down)});
    }
    return out;
}

constexpr float kRayLength = 50.f;

void BM_Rays500Ours(benchmark::State& state) {
    Ours w;
    std::vector<Pose> poses;
    int n = 0;
    warmUp(w, poses, n);
    const auto list = rays();
    int hits = 0;
    for (auto _ : state) {
        for (const Ray& r : list) hits += w.w.raycast(r.from, r.dir, kRayLength, kAllLayers).has_value();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_Rays500Bare(benchmark::State& state) {
    Bare w(true);
    std::vector<Pose> poses;
    int n = 0;
    warmUp(w, poses, n);
    const auto list = rays();
    int hits = 0;
    for (auto _ : state) {
        for (const Ray& r : list) {
            const btVector3 from(r.from.x, r.from.y, r.from.z);
            const glm::vec3 end = r.from + r.dir * kRayLength;
            const btVector3 to(end.x, end.y, end.z);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            w.world.rayTest(from, to, cb);
            hits += cb.hasHit();
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_StepOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepBare)->ArgName("deterministicPairs")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rays500Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rays500Bare)->Unit(benchmark::kMicrosecond);

}  // namespace
