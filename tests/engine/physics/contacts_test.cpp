#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_bodies.h"

namespace eng::phys {
namespace {

using namespace test;

// Accepts the two ids in either order, because a caller knows which bodies should meet but not
// which of them the event stores as a.
bool names(const ContactEvent& e, BodyId x, BodyId y) {
    return (e.a == x && e.b == y) || (e.a == y && e.b == x);
}

// Copies the begin events out after each step, since beganThisStep() speaks for the latest step
// alone. The size of the result is therefore the number of begins over the whole run, which is how
// callers detect a contact that is reported twice or not at all.
std::vector<ContactEvent> stepAndCollect(PhysicsWorld& w, int steps) {
    std::vector<ContactEvent> all;
    for (int i = 0; i < steps; ++i) {
        w.step(kDt);
        all.insert(all.end(), w.beganThisStep().begin(), w.beganThisStep().end());
    }
    return all;
}

TEST(PhysicsContacts, FallingBodyComingToRestBeginsExactlyOnce) {
    const auto mesh = groundMesh(10.f, 8, 0.f);
    BodyDesc stretched = meshBody(groundMesh(10.f, 8, 0.5f));
    stretched.scale = {1, 2, 1};  // the surface ends up at y = 1
    BodyDesc meshCrate = meshBody(cubeMesh(), BodyKind::Dynamic);
    meshCrate.pose.position = {0, 2, 0};
    BodyDesc upright = capsule({0, 3, 0}, 0.3f, 2.f, BodyKind::Dynamic);
    upright.freezeRotation = true;
    struct Case {
        const char* name;
        BodyDesc ground;
        BodyDesc faller;
        float surfaceY;  // top of the ground
        float restY;     // centre of the faller at rest
    };
    const BodyDesc slab = box({0, -0.5f, 0}, {10, 0.5f, 10});
    const Case cases[] = {
        {"sphere on box", slab, sphere({0, 2, 0}, 0.5f, BodyKind::Dynamic), 0.f, 0.5f},
        {"box on box", slab, box({0.3f, 2, 0}, {0.5f, 0.5f, 0.5f}, BodyKind::Dynamic), 0.f, 0.5f},
        {"capsule on box", slab, upright, 0.f, 1.f},
        {"dynamic mesh on box", slab, meshCrate, 0.f, 0.5f},
        {"box on mesh", meshBody(mesh), box({0.4f, 2, 0.7f}, {0.5f, 0.25f, 0.5f}, BodyKind::Dynamic), 0.f,
         0.25f},
        {"sphere on mesh", meshBody(mesh), sphere({1.1f, 2, -0.3f}, 0.4f, BodyKind::Dynamic), 0.f, 0.4f},
        {"sphere on scaled mesh", stretched, sphere({0.2f, 3, 0}, 0.4f, BodyKind::Dynamic), 1.f, 1.4f},
    };
    for (const Case& c : cases) {
        PhysicsWorld w;
        const BodyId ground = w.addBody(withUser(c.ground, 7));
        const BodyId faller = w.addBody(withUser(c.faller, 9));
        ASSERT_NE(ground, 0u) << c.name;
        const auto events = stepAndCollect(w, 200);  // 4 s: falls, bounces a little, sleeps
        ASSERT_EQ(events.size(), 1u) << c.name;
        const ContactEvent& e = events[0];
        EXPECT_TRUE(names(e, ground, faller)) << c.name;
        EXPECT_LT(e.a, e.b) << c.name;
        EXPECT_EQ(e.a == ground ? e.userA : e.userB, 7u) << c.name;
        EXPECT_EQ(e.a == faller ? e.userA : e.userB, 9u) << c.name;
        EXPECT_FALSE(e.trigger) << c.name;
        EXPECT_NEAR(e.point.y, c.surfaceY, 0.1f) << c.name;  // an impact sinks in up to v * dt
        EXPECT_NEAR(w.pose(faller).position.y, c.restY, 0.05f) << c.name;
    }
}

// A kinematic body is walked by setPose through a target, waits inside, leaves and comes back.
TEST(PhysicsContacts, KinematicPassBeginsOnEachEntryOnly) {
    struct Case {
        const char* name;
        BodyDesc mover;
        BodyDesc target;
        bool trigger;
    };
    const BodyDesc kinBox = box({-5, 0, 0}, glm::vec3(0.25f), BodyKind::Kinematic);
    const BodyDesc shell = sphere({-5, 0, 0}, 0.25f, BodyKind::Kinematic);
    const Case cases[] = {
        {"kinematic box through static trigger", kinBox, trigger(box({}, glm::vec3(1.f))), true},
        {"kinematic trigger through static box", trigger(kinBox), box({}, glm::vec3(1.f)), true},
        {"kinematic trigger through kinematic box", trigger(shell),
         box({}, glm::vec3(1.f), BodyKind::Kinematic), true},
        {"static trigger reached by kinematic shell", shell, trigger(sphere({}, 1.f)), true},
        {"kinematic shell into static wall", shell, box({}, glm::vec3(1.f)), false},
        {"kinematic shell into kinematic tank", shell, box({}, glm::vec3(1.f), BodyKind::Kinematic), false},
    };
    for (const Case& c : cases) {
        PhysicsWorld w;
        const BodyId target = w.addBody(c.target);
        const BodyId mover = w.addBody(c.mover);
        struct Begin {
            ContactEvent event;
            float x;
        };
        std::vector<Begin> begins;
        auto moveTo = [&](float x) {
            w.setPose(mover, {{x, 0, 0}});
            w.step(kDt);
            for (const ContactEvent& e : w.beganThisStep()) begins.push_back({e, x});
        };
        for (int i = 1; i <= 50; ++i) moveTo(-5.f + 0.1f * static_cast<float>(i));  // to the centre
        for (int i = 0; i < 50; ++i) moveTo(0.f);                                   // stays inside
        for (int i = 1; i <= 50; ++i) moveTo(0.1f * static_cast<float>(i));         // out to +5
        for (int i = 1; i <= 50; ++i) moveTo(5.f - 0.1f * static_cast<float>(i));   // back in
        ASSERT_EQ(begins.size(), 2u) << c.name;
        // Both shapes reach 1.25 from the target's centre; allow a step for the contact tolerance.
        EXPECT_NEAR(begins[0].x, -1.25f, 0.11f) << c.name;
        EXPECT_NEAR(begins[1].x, 1.25f, 0.11f) << c.name;
        for (const Begin& b : begins) {
            EXPECT_TRUE(names(b.event, mover, target)) << c.name;
            EXPECT_EQ(b.event.trigger, c.trigger) << c.name;
        }
    }
}

// Checks that a kinematic body moved by setPose has a velocity derived from its change of pose,
// and that this still works after 300 idle steps, or 6 s. The ball resting in its way has to react
// too.
TEST(PhysicsContacts, KinematicMovedByPoseGetsVelocityEvenAfterLongRest) {
    PhysicsWorld w;
    w.addBody(box({0, -0.5f, 0}, {20, 0.5f, 20}));
    const BodyId pusher = w.addBody(box({-2, 0.5f, 0}, glm::vec3(0.5f), BodyKind::Kinematic));
    const BodyId ball = w.addBody(sphere({0, 0.5f, 0}, 0.5f, BodyKind::Dynamic));
    stepAndCollect(w, 300);  // long enough for Bullet to put anything sleepy to sleep
    float x = -2.f;
    for (int i = 0; i < 20; ++i) {
        // 0.1 per 0.02 s step is 5 units per second, the velocity expected below. Twenty steps
        // bring the pusher from -2 to 0.
        x += 0.1f;
        w.setPose(pusher, {{x, 0.5f, 0}});
        w.step(kDt);
    }
    EXPECT_NEAR(w.linearVelocity(pusher).x, 5.f, 0.01f);
    EXPECT_NEAR(w.pose(pusher).position.x, x, 1e-5f);
    // The pusher's front face ends at 0 + 0.5, so a ball centre at or below 0.5 would mean the box
    // had driven into the ball instead of moving it.
    EXPECT_GT(w.pose(ball).position.x, 0.5f);  // pushed out of the way
}

// Drops a ball on a ground slab under different layer rules. An event shows that the pair was
// allowed to touch, and the ball's final height shows whether the ground held it; a trigger
// separates the two by reporting the contact without stopping the ball.
TEST(PhysicsLayers, MatrixDecidesWhetherAPairTouches) {
    struct Case {
        const char* name;
        int ballLayer, groundLayer;
        int offA, offB;  // pair switched off before the bodies are added; -1 for none
        bool groundIsTrigger;
        bool touches;
    };
    const Case cases[] = {
        {"default matrix", 3, 5, -1, -1, false, true},
        {"pair off", 3, 5, 3, 5, false, false},
        {"pair off, named the other way", 3, 5, 5, 3, false, false},
        {"another pair off", 3, 5, 3, 4, false, true},
        {"same layer off", 2, 2, 2, 2, false, false},
        {"trigger on a pair that is off", 3, 5, 3, 5, true, false},
        {"trigger on a pair that is on", 3, 5, 3, 4, true, true},
    };
    for (const Case& c : cases) {
        PhysicsWorld w;
        // The rows name the pair in both orders and also use a layer paired with itself, so the
        // matrix has to be symmetric and include its diagonal.
        if (c.offA >= 0) w.setLayersCollide(c.offA, c.offB, false);
        BodyDesc ground = box({0, -0.5f, 0}, {10, 0.5f, 10}, BodyKind::Static, c.groundLayer);
        ground.isTrigger = c.groundIsTrigger;
        w.addBody(ground);
        const BodyId ball = w.addBody(sphere({0, 2, 0}, 0.5f, BodyKind::Dynamic, c.ballLayer));
        const auto events = stepAndCollect(w, 100);
        EXPECT_EQ(events.size(), c.touches ? 1u : 0u) << c.name;
        // In 2 s of free fall the ball drops about 19.6 units, so -1 leaves a wide margin between
        // falling through and resting at 0.5.
        const bool fellThrough = w.pose(ball).position.y < -1.f;
        EXPECT_EQ(fellThrough, !c.touches || c.groundIsTrigger) << c.name;
    }
}

// The pair already exists when the rule changes; it must not survive in the broadphase.
TEST(PhysicsLayers, ChangeWhileTouchingLetsTheBodyFallThrough) {
    // Two ways to forbid a pair that is already touching: switch off the layers' entry in the
    // matrix, or move the body to a layer whose entry is off.
    enum class Change { Matrix, BodyLayer };
    for (Change change : {Change::Matrix, Change::BodyLayer}) {
        PhysicsWorld w;
        // Set up front for the BodyLayer case, where the ball later moves to layer 2. It has no
        // effect on the landing, since the ball starts on layer 0.
        w.setLayersCollide(2, 1, false);
        w.addBody(box({0, -0.5f, 0}, {10, 0.5f, 10}, BodyKind::Static, 1));
        const BodyId ball = w.addBody(sphere({0, 2, 0}, 0.5f, BodyKind::Dynamic, 0));
        // Three seconds are enough to land and settle, so the change below hits an established
        // contact and a ball at rest.
        ASSERT_EQ(stepAndCollect(w, 150).size(), 1u);
        ASSERT_NEAR(w.pose(ball).position.y, 0.5f, 0.05f);
        if (change == Change::Matrix) w.setLayersCollide(0, 1, false);
        else w.setLayer(ball, 2);
        // No begin may be reported while the ball sinks through the slab, and after 1.2 s it must
        // be well below it, which also requires a settled ball to start moving again.
        EXPECT_TRUE(stepAndCollect(w, 60).empty());
        EXPECT_LT(w.pose(ball).position.y, -1.f) << (change == Change::Matrix ? "matrix" : "layer");
    }
}

// Removes two bodies while their own begin event is being read, then keeps stepping with a
// kinematic shell flying through the place they left. It covers the lifetime of the event data,
// stale pairs and calls through dead ids.
TEST(PhysicsRemoval, RemovingBothBodiesOfAnEventThenSteppingIsSafe) {
    PhysicsWorld w;
    const BodyId ground = w.addBody(box({0, -0.5f, 0}, {10, 0.5f, 10}));
    const BodyId crate = w.addBody(box({0, 0.5f, 0}, glm::vec3(0.5f), BodyKind::Dynamic));
    // The ball's underside starts 1.5 above the crate, so they meet after about 0.55 s, or some 28
    // steps, well within the limit of 100.
    const BodyId ball = w.addBody(withUser(sphere({0, 3, 0}, 0.5f, BodyKind::Dynamic), 42));
    const BodyId shell = w.addBody(sphere({-3, 0.5f, 0}, 0.2f, BodyKind::Kinematic));
    bool removed = false;
    for (int i = 0; i < 100 && !removed; ++i) {
        w.setPose(shell, {{-3.f + 0.05f * static_cast<float>(i), 0.5f, 0}});
        w.step(kDt);
        // Game code reacts while walking the events: the span must stay readable.
        for (const ContactEvent& e : w.beganThisStep()) {
            // The crate's own contact with the ground also begins in this world, so events for
            // other pairs are skipped.
            if (!names(e, crate, ball)) continue;
            w.removeBody(e.a);
            w.removeBody(e.b);
            // Read after both removals on purpose: the event must still hold its ids and the user
            // value 42 although the bodies are gone.
            EXPECT_TRUE(e.a == ball ? e.userA == 42u : e.userB == 42u);
            removed = true;
        }
    }
    ASSERT_TRUE(removed);
    EXPECT_FALSE(w.valid(crate));
    EXPECT_FALSE(w.valid(ball));
    // Only the ground and the shell are left.
    EXPECT_EQ(w.bodyCount(), 2u);

    // The shell keeps flying through where the crate was; nothing may name the dead bodies.
    for (int i = 0; i < 100; ++i) {
        // The shell restarts at x = -1 and travels to 3.95 at the crate's old height, so it
        // crosses the crate's old span from -0.5 to 0.5.
        w.setPose(shell, {{-1.f + 0.05f * static_cast<float>(i), 0.5f, 0}});
        w.step(kDt);
        for (const ContactEvent& e : w.beganThisStep()) {
            EXPECT_NE(e.a, crate);
            EXPECT_NE(e.b, crate);
            EXPECT_NE(e.a, ball);
            EXPECT_NE(e.b, ball);
        }
    }
    // Dead ids stay dead: calls through them do nothing.
    w.setPose(crate, {{0, 9, 0}});
    w.addForce(ball, {0, 100, 0});
    // A dead id reads as a zero position, not as the 9 that setPose was just given.
    EXPECT_EQ(w.pose(crate).position, glm::vec3(0.f));
    EXPECT_FALSE(w.valid(crate));
    EXPECT_TRUE(w.valid(ground));
}

// A slot freed by a touching body is reused at once by a body in the same place: it is a new
// contact and must begin, not inherit the old pair.
TEST(PhysicsRemoval, ReplacementInTheSamePlaceBeginsAgain) {
    PhysicsWorld w;
    const BodyId ground = w.addBody(box({0, -0.5f, 0}, {10, 0.5f, 10}));
    const BodyId first = w.addBody(sphere({0, 1, 0}, 0.5f, BodyKind::Dynamic));
    ASSERT_EQ(stepAndCollect(w, 100).size(), 1u);
    // Read before the removal, since afterwards the id is dead and its pose would read as zero.
    const Pose resting = w.pose(first);
    w.removeBody(first);
    const BodyId second = w.addBody(sphere(resting.position, 0.5f, BodyKind::Dynamic));
    // The new body must get a different id even if it takes over the freed slot, otherwise the old
    // id would become valid again and point at the wrong body.
    EXPECT_NE(second, first);
    EXPECT_FALSE(w.valid(first));
    const auto events = stepAndCollect(w, 10);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(names(events[0], ground, second));
}

// Disabling has to take a body out of contacts and queries while its id stays valid, and enabling
// it must begin the contact anew, although neither body has moved.
TEST(PhysicsRemoval, DisabledBodyLeavesAndReentersTheWorld) {
    PhysicsWorld w;
    const BodyId zone = w.addBody(trigger(box({}, glm::vec3(2.f))));
    const BodyId tank = w.addBody(box({}, glm::vec3(0.5f), BodyKind::Kinematic));
    ASSERT_EQ(stepAndCollect(w, 5).size(), 1u);
    w.setEnabled(tank, false);
    EXPECT_TRUE(stepAndCollect(w, 5).empty());
    EXPECT_TRUE(w.valid(tank));
    // Triggers are left out of this query because the zone covers the origin as well and would
    // otherwise answer in place of the tank.
    EXPECT_FALSE(w.checkSphere({}, 0.1f, kAllLayers, false));
    w.setEnabled(tank, true);
    const auto again = stepAndCollect(w, 5);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(names(again[0], zone, tank));
    EXPECT_TRUE(w.checkSphere({}, 0.1f, kAllLayers, false));
}

// Applies the same push of 10 along X in each mode to a body of mass 2 and compares the velocity
// after one step and after two. Force gives 10 / 2 * 0.02 = 0.1, acceleration 0.2, impulse 5 and
// velocity change 10.
TEST(PhysicsForces, EachModeChangesVelocityByItsOwnRule) {
    struct Case {
        const char* name;
        ForceMode mode;
        bool gravity;
        float damping;
        float expectX;  // mass 2, one step of 0.02 s, starting at rest unless damped
        float expectY;
    };
    // Drag multiplies the velocity by 1 - dt * damping, including what was added in the same step:
    // damping 5 gives 10 * 0.9 = 9. Limiting the damping to 1 would give 9.8 instead.
    const Case cases[] = {
        {"force", ForceMode::Force, false, 0.f, 10.f / 2.f * kDt, 0.f},
        {"acceleration", ForceMode::Acceleration, false, 0.f, 10.f * kDt, 0.f},
        {"impulse", ForceMode::Impulse, false, 0.f, 10.f / 2.f, 0.f},
        {"velocity change", ForceMode::VelocityChange, false, 0.f, 10.f, 0.f},
        {"with gravity", ForceMode::VelocityChange, true, 0.f, 10.f, -9.81f * kDt},
        {"drag above one", ForceMode::VelocityChange, false, 5.f, 10.f * (1.f - kDt * 5.f), 0.f},
    };
    for (const Case& c : cases) {
        PhysicsWorld w;
        BodyDesc d = sphere({}, 0.5f, BodyKind::Dynamic);
        d.mass = 2.f;
        d.useGravity = c.gravity;
        d.linearDamping = c.damping;
        const BodyId id = w.addBody(d);
        w.addForce(id, {10.f, 0, 0}, c.mode);
        w.step(kDt);
        const glm::vec3 v = w.linearVelocity(id);
        EXPECT_NEAR(v.x, c.expectX, 1e-4f) << c.name;
        EXPECT_NEAR(v.y, c.expectY, 1e-4f) << c.name;
        w.step(kDt);  // a force lasts one step only
        // Without a new push the velocity stays as it was apart from drag, so the damped case goes
        // from 9 to 8.1. Only X is compared, because gravity keeps adding to Y.
        EXPECT_NEAR(w.linearVelocity(id).x, c.expectX * (1.f - kDt * c.damping), 1e-4f) << c.name;
    }
}

// Scale has to reach both the collider's size and its offset from the body's origin, whether it is
// given in the description or set after the body was added.
TEST(PhysicsScale, ScaledColliderRestsHigher) {
    PhysicsWorld w;
    w.addBody(box({0, -0.5f, 0}, {10, 0.5f, 10}));
    const BodyId crate = w.addBody(box({0, 3, 0}, glm::vec3(0.5f), BodyKind::Dynamic));
    BodyDesc offset = sphere({4, 3, 0}, 0.5f, BodyKind::Dynamic);
    offset.shape.center = {0, 0.5f, 0};
    offset.scale = glm::vec3(2.f);
    // The collider's centre is above the body's origin, so rolling would change the height of the
    // origin and spoil the check.
    offset.freezeRotation = true;
    const BodyId ball = w.addBody(offset);
    w.setScale(crate, {1, 3, 1});
    stepAndCollect(w, 150);
    // A half height of 0.5 scaled by 3 rests at 1.5.
    EXPECT_NEAR(w.pose(crate).position.y, 1.5f, 0.05f);
    EXPECT_NEAR(w.pose(ball).position.y, 0.f, 0.05f);  // radius 1, centre 1 above the origin
}

// Each bad description must be refused with id 0, leave the world empty and log exactly one error.
// A layer out of range is treated more mildly, as the last part shows.
TEST(PhysicsBodies, BrokenInputIsRefusedWithAnError) {
    // Builds a mesh body from raw arrays without checking them, so that broken data reaches
    // addBody as it is.
    auto mesh = [](std::vector<glm::vec3> v, std::vector<std::uint32_t> i) {
        auto m = std::make_shared<TriangleMesh>();
        m->vertices = std::move(v);
        m->indices = std::move(i);
        return meshBody(m);
    };
    // Three vertices, so 2 is the highest valid index and the row that uses 3 is one past the end.
    const std::vector<glm::vec3> tri{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    BodyDesc farAway = box({}, glm::vec3(1.f));
    farAway.pose.position.x = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        BodyDesc desc;
    };
    const Case cases[] = {
        {"no mesh", meshBody(nullptr)},
        {"empty mesh", mesh({}, {})},
        {"index count not a multiple of 3", mesh(tri, {0, 1, 2, 0})},
        {"index past the last vertex", mesh(tri, {0, 1, 3})},
        {"position not finite", farAway},
    };
    for (const Case& c : cases) {
        log::Capture logs;
        PhysicsWorld w;
        EXPECT_EQ(w.addBody(c.desc), 0u) << c.name;
        EXPECT_EQ(w.bodyCount(), 0u) << c.name;
        ASSERT_EQ(logs.lines().size(), 1u) << c.name;
        EXPECT_EQ(logs.lines()[0].level, log::Level::Error) << c.name;
    }

    // Layer 40 does not fit a 32-bit layer mask. The body is still added, but on layer 0 and with
    // one line in the log.
    log::Capture logs;
    PhysicsWorld w;
    const BodyId id = w.addBody(box({}, glm::vec3(1.f), BodyKind::Static, 40));
    ASSERT_NE(id, 0u);
    EXPECT_EQ(w.layer(id), 0);
    EXPECT_EQ(logs.lines().size(), 1u);
}

}  // namespace
}  // namespace eng::phys
