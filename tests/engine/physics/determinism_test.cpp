#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_bodies.h"

namespace eng::phys {
namespace {

using namespace test;

// A pile of boxes, a kinematic pusher, bodies removed and added part way, forces applied.
// Every call is a function of the step number only, so two runs must agree to the bit.
class Scenario {
public:
    // The seed is a local constant, so each scenario builds the same pile in the same order.
    Scenario() {
        w_.addBody(box({0, -0.5f, 0}, {20, 0.5f, 20}));
        std::uint32_t seed = 12345;
        // The unsigned multiplication wraps by definition. The top 24 bits divided by 2^24 fit a
        // float exactly, which gives values from -0.5 up to but not including 0.5.
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / 16777216.f - 0.5f;
        };
        // Thirty boxes in ten height levels 1.1 apart, three to a level, with random offsets and
        // tilts so that they collide as they fall.
        for (int i = 0; i < 30; ++i) {
            BodyDesc d = box({next() * 3.f, 0.6f + 1.1f * static_cast<float>(i % 10), next() * 3.f},
                             glm::vec3(0.5f), BodyKind::Dynamic);
            d.pose.rotation = glm::quat(1.f, next() * 0.2f, next() * 0.2f, next() * 0.2f);
            d.user = static_cast<std::uint64_t>(i);
            boxes_.push_back(w_.addBody(d));
        }
        pusher_ = w_.addBody(box({-10, 0.5f, 0}, glm::vec3(0.5f, 0.5f, 3.f), BodyKind::Kinematic));
    }

    void step(int n) {
        w_.setPose(pusher_, {{-10.f + 0.03f * static_cast<float>(n), 0.5f, 0}});
        if (n == 200)
            for (int i = 0; i < 5; ++i) w_.removeBody(boxes_[static_cast<std::size_t>(i * 6)]);
        if (n == 250)
            for (int i = 0; i < 5; ++i)
                boxes_.push_back(w_.addBody(sphere({static_cast<float>(i), 6, 0}, 0.4f, BodyKind::Dynamic)));
        if (n == 300) w_.addForce(boxes_.back(), {0, 400, 50}, ForceMode::Impulse);
        w_.step(kDt);
        for (const ContactEvent& e : w_.beganThisStep())
            events_.push_back(e.a ^ (e.b << 1) ^ static_cast<std::uint32_t>(n));
    }

    std::vector<float> poses() const {
        std::vector<float> out;
        for (BodyId id : boxes_) {
            if (!w_.valid(id)) continue;
            const Pose p = w_.pose(id);
            out.insert(out.end(), {p.position.x, p.position.y, p.position.z, p.rotation.w, p.rotation.x,
                                   p.rotation.y, p.rotation.z});
        }
        return out;
    }
    const std::vector<std::uint32_t>& events() const { return events_; }

private:
    PhysicsWorld w_;
    std::vector<BodyId> boxes_;
    BodyId pusher_ = 0;
    std::vector<std::uint32_t> events_;
};

// Compares bytes instead of values, so the smallest rounding difference counts, and 0 and -0 count
// as different. The size check comes first because memcmp reads a.size() floats from both.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(PhysicsDeterminism, SameCallsOnFreshWorldsGiveIdenticalPoses) {
    // Two worlds stepped in turn (shared state between worlds would show), then a third alone.
    auto a = std::make_unique<Scenario>();
    auto b = std::make_unique<Scenario>();
    const std::vector<float> start = a->poses();
    for (int n = 0; n < 600; ++n) {
        a->step(n);
        b->step(n);
    }
    Scenario c;
    for (int n = 0; n < 600; ++n) c.step(n);

    // 30 boxes minus 5 removed plus 5 spheres added leaves 30 bodies of 7 floats.
    ASSERT_EQ(a->poses().size(), 30u * 7u);
    EXPECT_FALSE(sameBits(start, a->poses()));  // the pile did move
    // Guards against comparing event lists that are empty or nearly so, which would agree without
    // proving much.
    EXPECT_GT(a->events().size(), 30u);
    EXPECT_TRUE(sameBits(a->poses(), b->poses()));
    EXPECT_TRUE(sameBits(a->poses(), c.poses()));
    EXPECT_EQ(a->events(), b->events());
    EXPECT_EQ(a->events(), c.events());
}

}  // namespace
}  // namespace eng::phys
