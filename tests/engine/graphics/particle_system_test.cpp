/*
 * Checks the life of particle effects: how many exist, where they are and when they end. The
 * fixture's add() creates an emitter with known settings, run() advances the world, and now()
 * turns each particle into a position, velocity and age that can be compared. Expected counts come
 * from burst, rate, duration and lifetime, and expected motion from the formula for free fall.
 * Tests change settings after add() and before the first step, so the burst has to wait for that
 * step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/graphics/particle_system.h"
#include "test_util.h"

using eng::GameObject;
using eng::Particle;
using eng::ParticleSystem;
using eng::vec3;
using gfx_test::run;

namespace {

constexpr float kDt = 1.f / 60.f;

struct Effects : ::testing::Test {
    eng::World world;
    // Defaults for the tests: a burst of 5 and then 30 per second, each living 0.5 s. The shape,
    // speed, gravity and seed stay at the component's own defaults unless a test sets them.
    ParticleSystem* add(const char* name, vec3 at = {0, 2, 0}) {
        GameObject* o = world.createObject(name);
        o->transform().setPosition(at);
        auto* ps = o->addComponent<ParticleSystem>();
        ps->emissionRate = 30;
        ps->burstCount = 5;
        ps->startLifetime = 0.5f;
        ps->duration = 1;
        return ps;
    }
};

// Where the particles of an effect are now, and how fast and how old.
struct Now {
    vec3 position, velocity;
    float age;
    // Compares floats exactly, so two lists are equal just when each particle matches in full. The
    // freeze and seed tests depend on this strictness.
    bool operator==(const Now&) const = default;
};
// A particle's state is worked out from its launch data and its age, so reading it does not
// advance the effect.
std::vector<Now> now(const ParticleSystem& ps) {
    std::vector<Now> out;
    for (const Particle& p : ps.particles()) {
        const float age = ps.ageOf(p);
        out.push_back({p.positionAt(age), p.velocityAt(age), age});
    }
    return out;
}

}  // namespace

TEST_F(Effects, SwitchingTheObjectOffAndOnResetsTheEffect) {
    ParticleSystem* ps = add("Smoke");
    run(world, 30, kDt);
    const std::size_t firstRun = ps->particleCount();
    // More than the burst of 5, so the steady emission has taken part as well.
    ASSERT_GT(firstRun, 5u);
    EXPECT_NEAR(ps->time(), 0.5f, 1e-4f);

    ps->gameObject().setActive(false);
    // No step lies between switching off and this check: the particles go at once.
    EXPECT_EQ(ps->particleCount(), 0u);
    EXPECT_FALSE(ps->isPlaying());
    run(world, 10, kDt);

    ps->gameObject().setActive(true);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->time(), 0.f);
    run(world, 30, kDt);
    // The same count as the first run shows that the burst is repeated and that the ten frames
    // spent switched off are not made up for.
    EXPECT_EQ(ps->particleCount(), firstRun);
    for (const Now& p : now(*ps)) EXPECT_LE(p.age, 0.5f + 1e-4f);
}

TEST_F(Effects, TimeScaleZeroFreezesEveryParticle) {
    ParticleSystem* ps = add("Sparks");
    ps->gravity = 1;
    run(world, 20, kDt);
    const auto before = now(*ps);
    const float time = ps->time();
    world.time().setTimeScale(0);
    run(world, 20, kDt);
    EXPECT_EQ(now(*ps), before);
    EXPECT_EQ(ps->time(), time);
    world.time().setTimeScale(1);
    run(world, 1, kDt);
    // Guards against a comparison that could not fail: once time runs again, a single frame must
    // change the state.
    EXPECT_NE(now(*ps), before);
}

TEST_F(Effects, TheSameSeedGivesTheSameParticlesAndAnotherSeedOthers) {
    ParticleSystem* a = add("A");
    ParticleSystem* b = add("B");
    ParticleSystem* c = add("C");
    for (ParticleSystem* ps : {a, b, c}) {
        ps->shape = eng::EmitShape::Sphere;
        ps->gravity = 0.5f;
    }
    // The seeds are set before the first step, so no particle has been drawn with another seed.
    // All three emitters share one position and the same settings, leaving the seed as the sole
    // difference.
    a->randomSeed = b->randomSeed = 7;
    c->randomSeed = 8;
    run(world, 40, kDt);
    ASSERT_GT(a->particleCount(), 0u);
    EXPECT_EQ(now(*a), now(*b));
    EXPECT_NE(now(*a), now(*c));
    // Launched at startSpeed, then pulled down by half of g.
    for (const Now& p : now(*a))
        EXPECT_NEAR(glm::length(p.velocity - vec3(0, -9.81f * 0.5f * p.age, 0)), 5.f, 1e-3f);
}

TEST_F(Effects, ASphereLaunchesUniformlyThroughItsVolumeStraightOutFromItsCentre) {
    ParticleSystem* ps = add("Ball");
    ps->shape = eng::EmitShape::Sphere;
    ps->shapeRadius = 2;
    ps->gravity = 0;
    // The cap has to admit the whole burst, or the sample would be cut short. With the rate at 0,
    // all 4000 come from one frame.
    ps->maxParticles = 4000;
    ps->emissionRate = 0;
    ps->burstCount = 4000;
    run(world, 1, kDt);
    ASSERT_EQ(ps->particleCount(), 4000u);
    const vec3 centre(0, 2, 0);
    double radius = 0, inner = 0;
    vec3 mean(0.f);
    for (const Particle& p : ps->particles()) {
        const vec3 out = p.origin - centre;
        const float r = glm::length(out);
        ASSERT_LE(r, ps->shapeRadius * (1 + 1e-6f));
        // Too close to the centre the outward direction is lost in rounding, and at r = 0 the
        // division would fail.
        if (r > 1e-3f) {
            EXPECT_NEAR(glm::dot(out / r, glm::normalize(p.velocity)), 1.f, 1e-4f);
        }
        radius += static_cast<double>(r / ps->shapeRadius);
        inner += r < ps->shapeRadius / 2;
        mean += out / ps->shapeRadius;
    }
    // Uniform in volume: the mean distance is 3/4 of the radius and an eighth lie within half of it.
    EXPECT_NEAR(radius / 4000, 0.75, 0.02);
    // Picking the radius evenly would crowd the centre: both the mean distance and the inner share
    // would come out at 0.5.
    EXPECT_NEAR(inner / 4000, 0.125, 0.02);
    // Directions spread evenly cancel out, so a mean far from zero would reveal a lopsided launch.
    EXPECT_LT(glm::length(mean / 4000.f), 0.05f);
}

TEST_F(Effects, EmissionFollowsTheBurstTheRateTheDurationAndTheLifetime) {
    ParticleSystem* ps = add("Dust");
    ps->looping = false;
    ps->duration = 2;
    ps->emissionRate = 20;
    ps->startLifetime = 10;
    run(world, 60, kDt);
    EXPECT_NEAR(static_cast<double>(ps->particleCount()), 5 + 20, 1);
    run(world, 120, kDt);  // emission ended at 2 s
    // Three seconds have passed, but just the first two emitted: 5 + 2 * 20.
    EXPECT_NEAR(static_cast<double>(ps->particleCount()), 5 + 40, 1);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());  // while particles are in flight
    run(world, 60 * 10, kDt);      // the last ones, emitted near 2 s, are gone after 12 s
    EXPECT_EQ(ps->particleCount(), 0u);
    EXPECT_FALSE(ps->isPlaying());

    ps->maxParticles = 12;
    ps->play();
    run(world, 60, kDt);
    // One second would yield 5 + 20 = 25 particles; the cap holds the count at 12.
    EXPECT_EQ(ps->particleCount(), 12u);
}

TEST_F(Effects, ParticlesFlyInWorldSpaceUnderGravity) {
    ParticleSystem* ps = add("Drop", {0, 2, 0});
    ps->emissionRate = 0;
    ps->burstCount = 1;
    // No speed and no radius: the drop starts at rest exactly at the emitter, so gravity alone
    // moves it.
    ps->startSpeed = 0;
    ps->shapeRadius = 0;
    ps->gravity = 1;
    ps->startLifetime = 5;
    run(world, 1, kDt);
    ASSERT_EQ(ps->particleCount(), 1u);
    ps->transform().setPosition({10, 0, 0});  // the emitter moves away; the drop stays and falls
    run(world, 30, kDt);
    const Now p = now(*ps)[0];
    // The drop has age 0 after the frame that launches it, so 30 more frames make 0.5 s, not 31
    // frames' worth. It has fallen 0.5 * 9.81 * 0.25, about 1.226, to y = 0.774.
    EXPECT_NEAR(p.age, 0.5f, 1e-5f);
    EXPECT_NEAR(p.position.x, 0.f, 1e-5f);
    EXPECT_NEAR(p.position.y, 2.f - 0.5f * 9.81f * 0.25f, 1e-4f);
    EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-4f);
    ps->gravity = 0;  // a change of settings leaves the particles in flight on their course
    run(world, 30, kDt);
    // At age 1 s the fall is 4.905. Had the new gravity of 0 applied to this drop, it would not be
    // on this curve.
    EXPECT_NEAR(now(*ps)[0].position.y, 2.f - 0.5f * 9.81f * 1.f, 1e-4f);
}

TEST_F(Effects, StopKeepsTheParticlesInFlightUnlessAskedToClear) {
    ParticleSystem* ps = add("Exhaust");
    run(world, 10, kDt);
    const std::size_t alive = ps->particleCount();
    ps->stop();
    // After an explicit stop the effect counts as not playing even with particles in flight,
    // unlike one that merely reached the end of its duration.
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), alive);
    // 40 frames are about 0.67 s, longer than the lifetime of 0.5 s.
    run(world, 40, kDt);  // no new ones; the old ones run out
    EXPECT_EQ(ps->particleCount(), 0u);
    ps->play();
    run(world, 10, kDt);
    EXPECT_EQ(ps->particleCount(), alive);
    ps->stop(true);
    EXPECT_EQ(ps->particleCount(), 0u);
}

TEST_F(Effects, EveryParticleLivesItsOwnLifetimeHoweverLongTheEffectRuns) {
    ParticleSystem* ps = add("Mixed");
    ps->burstCount = 0;
    ps->startLifetime = 2;
    run(world, 30, kDt);  // about 15 that live 2 s
    // Later particles now die before earlier ones, so removal cannot rely on the oldest going
    // first.
    ps->startLifetime = 0.2f;
    run(world, 30, kDt);  // and 15 more that live 0.2 s, of which the last 6 are still here
    EXPECT_NEAR(static_cast<double>(ps->particleCount()), 15 + 6, 1);
    // 160 frames in all, about 2.67 s. The last of the long-lived ones was emitted by 0.5 s and is
    // gone by 2.5 s.
    run(world, 100, kDt);  // the long-lived ones are gone too
    EXPECT_NEAR(static_cast<double>(ps->particleCount()), 6, 1);

    // A looping effect over twenty minutes of play keeps its count, ages and reach.
    ps->startLifetime = 1;
    ps->duration = 5;
    // Steps of 0.1 s are longer than the gap between two emissions, so each has to launch about
    // three particles.
    run(world, 12000, 0.1f);
    EXPECT_NEAR(static_cast<double>(ps->particleCount()), 30, 2);
    for (const Now& p : now(*ps)) {
        EXPECT_GE(p.age, 0.f);
        EXPECT_LT(p.age, 1.f);
        // A particle starts within shapeRadius of the emitter and flies at startSpeed, which
        // bounds its distance at any age.
        EXPECT_LE(glm::distance(p.position, vec3(0, 2, 0)), ps->startSpeed * p.age + ps->shapeRadius + 1e-3f);
    }
}
