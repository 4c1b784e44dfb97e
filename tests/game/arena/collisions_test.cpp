// The arena's layer pairs: enemy tanks make no contacts with the floor or each other, pick-ups none
// with the floor, shells none with lava, while the player's tank still runs into enemies and
// shells still strike them.
#include <set>
#include <utility>

#include "engine/core/layers.h"
#include "tests/game/arena/arena_fixture.h"

using arena_test::ArenaFixture;

namespace {

struct Collisions : ArenaFixture {
    // Layer pairs (lower first) of every contact that began over `frames` frames.
    std::set<std::pair<int, int>> contactsOver(int frames) {
        std::set<std::pair<int, int>> pairs;
        eng::phys::PhysicsWorld& physics = eng::PhysicsSystem::of(world())->physicsWorld();
        for (int i = 0; i < frames; ++i) {
            step(1);
            for (const eng::phys::ContactEvent& e : physics.beganThisStep()) {
                const int a = physics.layer(e.a), b = physics.layer(e.b);
                pairs.insert({std::min(a, b), std::max(a, b)});
            }
        }
        return pairs;
    }
    static std::pair<int, int> pair(const char* a, const char* b) {
        const int la = eng::Layers::index(a), lb = eng::Layers::index(b);
        return {std::min(la, lb), std::max(la, lb)};
    }
};

TEST_F(Collisions, OnlyThePairsThatPlayNeedsMakeContacts) {
    startLevel(6);  // level 7: the first level with lava
    quiet();
    eng::GameObject* lava = world().findWithTag("Lava");
    ASSERT_NE(lava, nullptr);
    const eng::vec3 pool = lava->transform().position();
    eng::Ref<eng::GameObject> overLava(shellAt(pool + eng::vec3(0.f, 0.2f, 0.f), 0.f));
    // Two enemy tanks sunk into the floor and into each other, the player's tank against the
    // first, a still shell inside the second.
    spawn("EnemyTank", {-15.f, 0.f, 15.f});
    spawn("EnemyTank", {-14.f, 0.f, 15.5f});
    player()->transform().setPosition({-15.f, 0.6f, 12.4f});
    eng::Ref<eng::GameObject> shell(shellAt({-14.f, 1.f, 16.f}, 0.f));
    spawn("PowerUpHealth", {-10.f, 0.f, 15.f});
    const auto pairs = contactsOver(3);
    EXPECT_FALSE(pairs.contains(pair("Enemy", "Ground")));
    EXPECT_FALSE(pairs.contains(pair("Enemy", "Enemy")));
    EXPECT_FALSE(pairs.contains(pair("PowerUp", "Ground")));
    EXPECT_FALSE(pairs.contains(pair("Shell", "Hazard")));
    EXPECT_TRUE(overLava) << "a shell in a lava pool is not stopped by it";
    EXPECT_TRUE(pairs.contains(pair("Player", "Enemy")));
    EXPECT_FALSE(shell) << "the shell did not strike the enemy tank";
}

}  // namespace
