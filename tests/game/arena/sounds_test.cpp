// Where the arena's sounds play: impacts, explosions and pick-ups at their place, with what was
// struck and what was picked up heard over the common sound; lava's hiss while the tank sits in
// lava; and everything placed heard from the main camera, quieter far off.
#include <functional>

#include "engine/audio/audio_source.h"
#include "engine/graphics/camera.h"
#include "game/arena/hazards.h"
#include "game/core/audio_manager.h"
#include "tests/game/arena/arena_fixture.h"

using arena_test::ArenaFixture;
using eng::vec3;
using Event = eng::audio::AudioSystem::Event;

namespace {

// The case lambdas are not members: they reach the fixture through a plain ArenaSounds&, so
// whatever they call has to be public here. The using-declarations in a struct provide that for
// the two inherited names.
struct ArenaSounds : ArenaFixture {
    using testing_support::GameFixture::audio;  // for the cases' lambdas
    using testing_support::GameFixture::step;
    std::vector<Event> plays(const std::string& clip) { return soundPlays(clip); }
    bool playing(const std::string& clip) { return isSoundPlaying(clip); }
};

}  // namespace

TEST_F(ArenaSounds, ImpactsExplosionsAndPickUpsPlayWhereTheyHappen) {
    // Each happen sets its scene, clears the event log, triggers the sound and steps the world
    // before returning the expected place. The clear must come before the trigger, or sounds from
    // setting up would count as heard.
    struct Case {
        const char* what;
        std::function<vec3(ArenaSounds&)> happen;  // makes it happen; gives where
        std::vector<std::string> heard, notHeard;
    };
    const Case cases[] = {
        {"an enemy shell on a wall",
         [](ArenaSounds& t) {
             t.spawn("BreakableWall", t.field());
             t.step(1);
             t.audio().clearEvents();
             t.shellAt(t.field() + vec3(0, 1.3f, 0));
             t.step(2);
             return t.field() + vec3(0, 1.3f, 0);
         },
         {"EnemyHit", "WallHit"},
         {"ArmourHit", "ShellHit"}},
        {"a player's shell on an enemy",
         [](ArenaSounds& t) {
             t.spawn("EnemyTank", t.field());
             t.step(1);
             t.audio().clearEvents();
             // The third argument separates this case from the next: with 0.1 the enemy is struck
             // but TankExplosion must stay silent, while 5 there must set it off.
             t.shellAt(t.field() + vec3(0, 0.5f, 0), 0.1f, "ShellT1");
             t.step(2);
             return t.field() + vec3(0, 0.5f, 0);
         },
         {"ShellHit", "ArmourHit"},
         {"WallHit", "TankExplosion"}},
        {"an enemy's death",
         [](ArenaSounds& t) {
             t.spawn("EnemyTank", t.field());
             t.step(1);
             t.audio().clearEvents();
             t.shellAt(t.field() + vec3(0, 0.5f, 0), 5.f, "ShellT1");
             t.step(2);
             return t.field();
         },
         {"TankExplosion"},
         {"BarrelExplosion"}},
        {"a barrel",
         [](ArenaSounds& t) {
             t.spawn("Barrel", t.field());
             t.step(1);
             t.audio().clearEvents();
             t.shellAt(t.field() + vec3(0, 1.f, 0));
             t.step(2);
             return t.field();
         },
         {"BarrelExplosion"},
         {"TankExplosion"}},
        {"a health pick-up",
         [](ArenaSounds& t) {
             // Cleared before the spawn, since the pick-up appears right on the tank and may be
             // taken in any of the steps that follow.
             t.audio().clearEvents();
             const vec3 at = t.player()->transform().position();
             t.spawn("PowerUpHealth", at);
             t.step(3);
             return at;
         },
         {"PowerUp", "PickupHealth"},
         {"PickupShield", "PickupDamage"}},
        {"a shield pick-up",
         [](ArenaSounds& t) {
             t.audio().clearEvents();
             const vec3 at = t.player()->transform().position();
             t.spawn("PowerUpShield", at);
             t.step(3);
             return at;
         },
         {"PowerUp", "PickupShield"},
         {"PickupHealth", "PickupDamage"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startLevel();
        quiet();
        const vec3 where = c.happen(*this);
        for (const std::string& clip : c.heard) {
            const std::vector<Event> p = plays(clip);
            // Exactly one play is wanted, so a sound doubled in the same hit fails too. Being an
            // assertion, it also guards p[0], and a failure ends the test with the later cases not
            // run.
            ASSERT_EQ(p.size(), 1u) << clip;
            ASSERT_TRUE(p[0].position) << clip << " plays flat";
            // The margin covers a sound placed at the object or at the point struck. The barrel is
            // hit 1.0 above the field but the field itself is returned, so either place is within
            // 1.5.
            EXPECT_LT(glm::distance(*p[0].position, where), 1.5f) << clip;
        }
        for (const std::string& clip : c.notHeard) EXPECT_TRUE(plays(clip).empty()) << clip;
    }
}

TEST_F(ArenaSounds, PlacedSoundsAreHeardFromTheCameraAndTheInterfaceAndMusicFlat) {
    startLevel();
    quiet();
    const eng::Camera* camera = eng::Camera::main(world());
    ASSERT_NE(camera, nullptr);
    EXPECT_LT(glm::distance(audio().listener().position, camera->transform().position()), 1e-3f);
    // For unit vectors a dot product of 0.999 allows about 2.6 degrees between the two directions.
    EXPECT_GT(glm::dot(audio().listener().forward, camera->transform().forward()), 0.999f);

    // These plays date from the level's start, so they are looked up before the loop below clears
    // the events.
    for (const char* flat : {"GamePlayBG", "ready"}) {
        const std::vector<Event> p = plays(flat);
        ASSERT_FALSE(p.empty()) << flat;
        EXPECT_FALSE(p.back().position) << flat;
    }
    // The same blast by the player's tank and across the arena.
    const vec3 near = player()->transform().position();
    const vec3 far = near + vec3(0, 0, 60);
    std::vector<float> heard;
    for (vec3 at : {near, far}) {
        spawn("Barrel", at);
        step(1);
        shellAt(at + vec3(0, 1.f, 0));
        step(2);
        // The channel is taken from the event, so the volume has to be read before clearEvents
        // drops it.
        heard.push_back(audio().heardVolume(plays("BarrelExplosion").back().channel));
        audio().clearEvents();
        seconds(1.f);
    }
    EXPECT_GT(heard[0], 0.5f) << "by the tank it is heard in full";
    // The limit is relative: a near blast heard at 0.8 needs the far one under 0.4.
    EXPECT_LT(heard[1], heard[0] * 0.5f) << "across the arena it is heard far off";
}

TEST_F(ArenaSounds, LavaHissesWhileTheTankSitsInItAndStopsWhenItLeavesPausesOrDies) {
    startLevel(6);  // the first level with lava
    quiet();
    eng::GameObject* lava = world().findWithTag("Lava");
    ASSERT_NE(lava, nullptr);
    const vec3 start = player()->transform().position();
    const auto moveTo = [&](vec3 at) {
        // Only x and z change; the tank keeps its own height instead of taking the pool's.
        player()->transform().setPosition({at.x, player()->transform().position().y, at.z});
    };
    const vec3 pool = lava->transform().position();
    moveTo(pool);
    step(3);
    ASSERT_TRUE(playing("LavaHiss"));
    ASSERT_TRUE(audio().position(plays("LavaHiss").back().channel));
    // This shifts the tank about 0.71 from the pool's centre, so a hiss left where it began would
    // miss the 0.001 tolerance below.
    moveTo(pool + vec3(0.5f, 0, 0.5f));
    step(1);
    EXPECT_LT(
        glm::distance(*audio().position(plays("LavaHiss").back().channel), player()->transform().position()),
        1e-3f)
        << "the hiss follows the tank";
    seconds(2.f);
    EXPECT_TRUE(playing("LavaHiss")) << "it loops";
    // Counted before the pause, so that a play begun on resuming cannot add to it.
    EXPECT_EQ(plays("LavaHiss").size(), 1u) << "one loop, not a restart every frame";

    world().time().setTimeScale(0.f);
    step(1);
    EXPECT_FALSE(playing("LavaHiss")) << "not behind the pause screen";
    world().time().setTimeScale(1.f);
    // The tank has not moved, so the hiss must come back without a new entry into the lava.
    step(1);
    EXPECT_TRUE(playing("LavaHiss"));

    moveTo(start);
    step(1);
    EXPECT_FALSE(playing("LavaHiss")) << "off the lava";

    moveTo(pool);
    step(3);
    // Without a hiss confirmed here, the silence expected below would prove nothing. The tank
    // stays over the pool, leaving its deactivation as the one change.
    ASSERT_TRUE(playing("LavaHiss"));
    player()->setActive(false);  // as a death hides the tank
    step(1);
    EXPECT_FALSE(playing("LavaHiss"));
}
