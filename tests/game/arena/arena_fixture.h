// A running level to try arena rules in: the real game, content and systems, with the arena's own
// enemies cleared away (quiet()) so that a test places exactly what it needs with the shipped
// templates, and shells spawned right onto their targets so that they strike on the next step.
#pragma once

#include <string>

#include "engine/core/world.h"
#include "engine/physics/physics_system.h"
#include "engine/ui/graphic.h"
#include "game/arena/health.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/level/level_stats.h"
#include "game/tank/shells.h"
#include "tests/game/support/game_fixture.h"

namespace arena_test {

struct ArenaFixture : testing_support::GameFixture {
    ZuvTankGameManager* gm() { return ZuvTankGameManager::Instance.get(); }
    LevelStats* stats() { return gm()->levelStats(); }
    eng::GameObject* player() { return gm()->Player.get(); }
    PlayerHeathController* health() { return player()->getComponent<PlayerHeathController>(); }
    float bar() { return health()->image->fillAmount(); }

    void startLevel(int level = 0, const std::string& scene = "RealGamePlay") {
        bootLevel(level, scene);
        markControlTutorialSeen();  // enemies wait for the tutorial
        ASSERT_TRUE(runUntilScene(scene));
        step(1);
        ASSERT_NE(gm(), nullptr);
        ASSERT_NE(stats(), nullptr);
        ASSERT_NE(health()->image.get(), nullptr);
    }
    // The level's opening seconds, in which every enemy stands and holds its fire, gone by.
    void pastTheOpening() { seconds(static_cast<float>(ZuvTankGameManager::kOpeningHold)); }
    // Removes every enemy and pick-up of the arena; the counters stay as the level set them.
    void quiet() {
        for (const char* tag : {"Enemy", "PowerUp"})
            for (eng::GameObject* o : world().findAllWithTag(tag)) world().destroy(o);
        step(1);
    }
    const eng::GameObject& prototype(const std::string& name) {
        const eng::GameObject* t = host_->content().findTemplate(name);
        EXPECT_NE(t, nullptr) << "no template " << name;
        return *t;
    }
    eng::GameObject* spawn(const std::string& name, eng::vec3 at) {
        return world().instantiate(prototype(name), at, eng::kIdentity);
    }
    // A still shell sitting at `at`: it touches whatever is there on the next physics step.
    eng::GameObject* shellAt(eng::vec3 at, float damage = 1.f, const std::string& kind = "EnemyShell") {
        eng::GameObject* s = spawn(kind, at);
        auto* p = s->getComponent<TankProjectile>();
        p->Speed = 0.f;
        p->damage = damage;
        return s;
    }
    // Steps single physics steps until nothing named `name` is left (at most `frames`).
    void stepUntilGone(const std::string& name, int frames = 10) {
        for (int i = 0; i < frames && world().find(name); ++i) step(1);
    }
    int count(const std::string& name) {
        int n = 0;
        for (eng::GameObject* r : world().roots()) n += r->name() == name && !r->destroyed();
        return n;
    }
    // A point of the floor far from the player's start, clear of the level 1 crates.
    eng::vec3 field(float x = -15.f, float z = 15.f) { return {x, 0.85f, z}; }
};

}  // namespace arena_test
