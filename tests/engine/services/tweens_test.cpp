/*
 * Checks tweens by stepping a world and comparing positions, callback counts and ids, then checks
 * the easing curves on their own through eng::evaluate. The fixture adds the tween service to its
 * world, and moveTo hands back an id for isActive and kill. Completion callbacks capture test
 * variables by reference, so they must not run once those are out of scope. The curve tests need
 * no world; they rely on Ease values running from 0 without gaps, in step with the list from
 * enumNames.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/services/tweens.h"

using eng::Ease;
using eng::vec3;

namespace {

struct TweensTest : ::testing::Test {
    eng::World world;
    eng::Tweens* tweens = world.addSystem(std::make_unique<eng::Tweens>());
    eng::GameObject* tank = world.createObject("tank");

    void steps(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) world.step(dt);
    }
};

TEST_F(TweensTest, ReachesItsTargetExactlyAtTheEndInRealTimeWhateverTheTimeScale) {
    for (float scale : {1.f, 0.f}) {
        SCOPED_TRACE(scale);
        world.time().setTimeScale(scale);
        world.step(0.5f);  // paused a while before the tween starts: game and real time part ways
        const vec3 from{1.f, 2.f, 3.f}, to{11.f, 2.f, -7.f};
        tank->transform().setPosition(from);
        int completed = 0;
        eng::TweenId id = tweens->moveTo(*tank, to, 1.f, Ease::OutQuad, [&] { ++completed; });

        steps(5);  // half way in time, three quarters of the way along OutQuad
        const vec3 half = tank->transform().position();
        // OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, which puts x at 1 + 7.5 = 8.5 and z at 3 - 7.5 =
        // -4.5.
        EXPECT_NEAR(half.x, 1.f + 10.f * 0.75f, 1e-4f);
        EXPECT_NEAR(half.z, 3.f - 10.f * 0.75f, 1e-4f);
        steps(4);
        EXPECT_NE(tank->transform().position(), to);
        EXPECT_TRUE(tweens->isActive(id));
        EXPECT_EQ(completed, 0);

        steps(1);
        EXPECT_EQ(tank->transform().position(), to);  // exactly, not nearly
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(tweens->isActive(id));
        EXPECT_EQ(tweens->activeCount(), 0u);
        steps(3);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweensTest, DiesWithItsObjectOrWhenKilledWithoutCompleting) {
    eng::GameObject* other = world.createObject("other");
    eng::GameObject* third = world.createObject("third");
    int completed = 0;
    auto done = [&] { ++completed; };
    eng::TweenId onTank = tweens->moveTo(*tank, {10, 0, 0}, 1.f, Ease::Linear, done);
    eng::TweenId onOther = tweens->moveTo(*other, {0, 10, 0}, 1.f, Ease::Linear, done);
    eng::TweenId onThird = tweens->moveTo(*third, {0, 0, 10}, 1.f, Ease::Linear, done);
    steps(2);

    world.destroy(tank);
    EXPECT_FALSE(tweens->isActive(onTank));  // marked for destruction is enough
    tweens->kill(onThird);
    const vec3 thirdAt = third->transform().position();
    // Brings the total to 1.2 s, past the 1 s length of all three tweens; only the one on other is
    // left to finish and count.
    steps(10);

    EXPECT_FALSE(tweens->isActive(onTank));
    EXPECT_FALSE(tweens->isActive(onThird));
    EXPECT_EQ(third->transform().position(), thirdAt);
    EXPECT_EQ(other->transform().position(), vec3(0, 10, 0));
    EXPECT_FALSE(tweens->isActive(onOther));
    EXPECT_EQ(completed, 1);  // only the tween that ran to its end
}

TEST_F(TweensTest, ACompletionCallbackCanChainTheNextTween) {
    const vec3 corners[] = {{4, 0, 0}, {4, 0, 4}, {0, 0, 4}, {0, 0, 0}};
    int leg = 0;
    // Held in a named std::function so that the lambda can pass itself on. It captures next by
    // reference, so next has to outlive the last leg.
    std::function<void()> next = [&] {
        // leg counts the corners reached: at 1 to 3 the tank sets off for corners[leg], and at 4
        // the chain stops before reading past the array.
        if (++leg < 4) tweens->moveTo(*tank, corners[leg], 0.5f, Ease::InOutSine, next);
    };
    tweens->moveTo(*tank, corners[0], 0.5f, Ease::InOutSine, next);
    for (int i = 0; i < 3; ++i) tweens->moveTo(*world.createObject("crowd"), {1, 1, 1}, 2.f, Ease::Linear);

    steps(5);
    EXPECT_EQ(leg, 1);
    EXPECT_EQ(tank->transform().position(), corners[0]);
    // The three legs left need 1.5 s and the crowd's tweens 2 s from their start, so 4 s covers
    // both.
    steps(40);
    EXPECT_EQ(leg, 4);
    EXPECT_EQ(tank->transform().position(), corners[3]);
    EXPECT_EQ(tweens->activeCount(), 0u);
}

// --- ease curves -------------------------------------------------------------------------------

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOneExactly) {
    const auto names = enumNames(Ease{});
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const auto e = static_cast<Ease>(i);
        EXPECT_EQ(eng::evaluate(e, 0.f), 0.f);
        EXPECT_EQ(eng::evaluate(e, 1.f), 1.f);
        // Input outside 0 to 1 is clamped, so a time past the end can't carry a curve beyond its
        // final value.
        EXPECT_EQ(eng::evaluate(e, -0.5f), 0.f);
        EXPECT_EQ(eng::evaluate(e, 1.5f), 1.f);
    }
}

TEST(Ease, KnownValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Between the ends a curve may leave the 0 to 1 range: InBack dips to about -0.088 and
    // OutElastic reaches 1.015625. InOutQuad at 0.25 is 2 * 0.0625 = 0.125.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},          {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},       {Ease::InOutCubic, 0.5f, 0.5f},
        {Ease::InOutCubic, 0.25f, 0.0625f},  {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InSine, 0.5f, 0.2928932f},    {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::InCirc, 0.5f, 0.1339746f},    {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(enumNames(c.ease)[static_cast<int>(c.ease)]) + " at " + std::to_string(c.t));
        EXPECT_NEAR(eng::evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

// Each family's Out curve is its In curve turned half a turn, and its InOut curve is symmetric
// about the middle: a swapped or mistyped formula breaks one of these.
TEST(Ease, OutMirrorsInAndInOutIsSymmetricInEveryFamily) {
    const auto names = enumNames(Ease{});
    // Goes family by family: values run In, Out, InOut, so in + 1 and in + 2 are the partners.
    // Linear has none and is left out.
    for (int in = static_cast<int>(Ease::InQuad); in <= static_cast<int>(Ease::InBounce); in += 3) {
        SCOPED_TRACE(names[static_cast<std::size_t>(in)]);
        const auto eIn = static_cast<Ease>(in), eOut = static_cast<Ease>(in + 1),
                   eInOut = static_cast<Ease>(in + 2);
        // Guards that layout by name: InQuad without its first two letters gives Quad, so OutQuad
        // must come next. A mismatch ends the test here, before unrelated curves are compared.
        ASSERT_EQ("Out" + std::string(names[static_cast<std::size_t>(in)].substr(2)),
                  names[static_cast<std::size_t>(in + 1)]);
        EXPECT_NEAR(eng::evaluate(eInOut, 0.5f), 0.5f, 1e-6f);
        for (float t : {0.1f, 0.3f, 0.45f, 0.7f, 0.9f}) {
            // For Quad at t = 0.3, Out gives 0.51, and 1 - In(0.7) = 1 - 0.49 gives the same.
            EXPECT_NEAR(eng::evaluate(eOut, t), 1.f - eng::evaluate(eIn, 1.f - t), 1e-5f) << "t=" << t;
            EXPECT_NEAR(eng::evaluate(eInOut, 1.f - t), 1.f - eng::evaluate(eInOut, t), 1e-5f) << "t=" << t;
        }
    }
}

TEST(Ease, NamesMatchTheirValues) {
    const auto names = enumNames(Ease{});
    EXPECT_EQ(names[static_cast<int>(Ease::Linear)], "Linear");
    EXPECT_EQ(names[static_cast<int>(Ease::InOutQuad)], "InOutQuad");
    EXPECT_EQ(names[static_cast<int>(Ease::OutBounce)], "OutBounce");
    // InOutBounce has to stay the last value; an ease and its name added after it would fail here.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(Ease::InOutBounce) + 1);
}

}  // namespace
