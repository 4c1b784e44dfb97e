// Pick-ups: what the three-name list can draw, healing through a pick-up, and damage boosts that
// outlive their pick-up and overlap.
#include <set>

#include "engine/core/math.h"
#include "engine/graphics/mesh_renderer.h"
#include "game/arena/power_up.h"
#include "game/tank/weapon_controller.h"
#include "tests/game/arena/arena_fixture.h"

using arena_test::ArenaFixture;

namespace {

struct PowerUps : ArenaFixture {
    TankWeaponController* weapon() { return player()->getComponentInChildren<TankWeaponController>(); }
    // Drops a pick-up of `kind` where it is out of the way, then drives the tank into it.
    void pickUp(const std::string& kind) {
        eng::Ref<eng::GameObject> p(spawn(kind, player()->transform().position() + eng::vec3(0, 0, 9)));
        step(1);
        p->transform().setPosition(player()->transform().position());
        for (int i = 0; i < 5 && p; ++i) step(1);
        ASSERT_FALSE(p) << kind << " was not picked up";
    }
};

// Every pick-up, placed or dropped, turns where it floats, in game time: a paused game holds it.
TEST_F(PowerUps, EveryPickUpSpinsWhereItFloatsInGameTime) {
    startLevel();
    quiet();
    for (const char* kind : {"PowerUpHealth", "PowerUpShield", "PowerUpDamage", "PowerUpRandom"}) {
        SCOPED_TRACE(kind);
        eng::GameObject* p = spawn(kind, field());
        step(1);
        const eng::vec3 at = p->transform().position();
        const eng::quat before = p->transform().rotation();
        seconds(0.5f);
        const float angle = eng::angleBetween(before, p->transform().rotation());
        EXPECT_GT(angle, 20.f);
        EXPECT_LT(glm::distance(p->transform().position(), at), 1e-4f) << "it turns in place";
        world().time().setTimeScale(0.f);
        const eng::quat paused = p->transform().rotation();
        seconds(0.5f);
        EXPECT_LT(eng::angleBetween(paused, p->transform().rotation()), 1e-3f);
        world().time().setTimeScale(1.f);
        world().destroy(p);
    }
}

TEST_F(PowerUps, ADropDrawsEveryKindButNeverTheListsLastEntry) {
    startLevel();
    quiet();
    auto* p = spawn("PowerUpRandom", field())->getComponent<PowerUp>();
    auto draws = [&] {
        std::set<std::string> drawn;
        for (int i = 0; i < 300; ++i) {
            p->callRan();
            drawn.insert(p->powerUpRandom);
        }
        return drawn;
    };
    EXPECT_EQ(draws(), (std::set<std::string>{"Health", "Shield", "Damage"})) << "what enemies drop";
    p->powerUps = {"Health", "Shield", "Damage"};
    EXPECT_EQ(draws(), (std::set<std::string>{"Health", "Shield"}));
}

TEST_F(PowerUps, EachKindWearsItsOwnMaterialAndAnUnknownOneRemovesThePickUp) {
    startLevel();
    quiet();
    auto* p = spawn("PowerUpRandom", field())->getComponent<PowerUp>();
    ASSERT_EQ(p->mats.size(), 3u);
    const char* kinds[] = {"Health", "Shield", "Damage"};
    for (std::size_t i = 0; i < 3; ++i) {
        p->setMat(kinds[i]);
        EXPECT_EQ(&p->getComponent<eng::MeshRenderer>()->material(), p->mats[i].ptr) << kinds[i];
    }
    eng::Ref<eng::GameObject> pickUp(&p->gameObject());
    p->setMat("Speed");
    step(1);
    EXPECT_FALSE(pickUp);
}

TEST_F(PowerUps, AHealthPickUpHealsByPointThreeUpToFull) {
    for (auto [from, to] : {std::pair{0.5f, 0.8f}, std::pair{0.8f, 1.f}}) {
        startLevel();
        quiet();
        health()->image->setFillAmount(from);
        pickUp("PowerUpHealth");
        EXPECT_NEAR(bar(), to, 1e-5f) << from;
        EXPECT_EQ(count("PickupBurst(Clone)"), 1);
    }
}

TEST_F(PowerUps, OverlappingDamageBoostsEachRestoreTheValueTheyFound) {
    startLevel();
    quiet();
    const float base = weapon()->TankDamage;
    pickUp("PowerUpDamage");
    EXPECT_NEAR(weapon()->TankDamage, base + 0.1f, 1e-5f);
    seconds(2.f);
    pickUp("PowerUpDamage");
    EXPECT_NEAR(weapon()->TankDamage, base + 0.2f, 1e-5f);
    seconds(3.1f);  // the first boost's five seconds are over: it sets back what it found
    EXPECT_NEAR(weapon()->TankDamage, base, 1e-5f);
    seconds(2.f);  // and the second sets back the raised value it found
    EXPECT_NEAR(weapon()->TankDamage, base + 0.1f, 1e-5f);
}

TEST_F(PowerUps, TheBoostWaitsInGameTime) {
    startLevel();
    quiet();
    const float base = weapon()->TankDamage;
    pickUp("PowerUpDamage");
    world().time().setTimeScale(0.f);
    seconds(10.f);
    EXPECT_NEAR(weapon()->TankDamage, base + 0.1f, 1e-5f);
    world().time().setTimeScale(1.f);
    seconds(5.1f);
    EXPECT_NEAR(weapon()->TankDamage, base, 1e-5f);
}

TEST_F(PowerUps, EnemiesAndShellsPassThroughAPickUp) {
    startLevel();
    quiet();
    // Both overlap the pick-up's volume, not each other.
    eng::Ref<eng::GameObject> p(spawn("PowerUpHealth", field()));
    eng::Ref<eng::GameObject> shell(shellAt(field() + eng::vec3(0, 0, -0.8f)));
    spawn("EnemyRammer", field() + eng::vec3(0, 0, 2.f));
    step(3);
    EXPECT_TRUE(p);
    EXPECT_TRUE(shell);
}

}  // namespace
