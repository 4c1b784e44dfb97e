// The player's shots: each turret fires its own sound from its muzzle, a charged shot adds the
// special shot's over it, and the lobbing turret's launch thunks where the shell leaves.
#include "engine/audio/audio_source.h"
#include "tests/game/tank/tank_fixture.h"

using eng::vec3;
using tank_tests::TankLevel;
using Event = eng::audio::AudioSystem::Event;

namespace {

// Fires shots in the running level and reads what the audio system logged for them. A test starts
// the level, clears the log, fires by key or tap, then looks up the plays by clip name. Both
// helpers follow the current level's state, so startLevel must come first.
struct ShotSounds : TankLevel {
    std::vector<Event> plays(const std::string& clip) { return soundPlays(clip); }
    vec3 muzzle() { return weapon()->Nozzle->transform().position(); }
};

}  // namespace

TEST_F(ShotSounds, EveryTurretFiresItsOwnShotFromItsMuzzleAndAChargedShotAddsTheSpecialOne) {
    for (int turret = 1; turret <= 5; ++turret) {
        for (bool special : {false, true}) {
            SCOPED_TRACE(std::to_string(turret) + (special ? " special" : ""));
            startLevel({.turret = turret});
            gm()->IsSpecialAttackAvailable = special;
            // Drops what starting the level logged, so the counts below belong to this one shot.
            audio().clearEvents();
            input().pressKey(eng::KeyCode::Space);
            step(1);
            input().releaseKey(eng::KeyCode::Space);
            step(4);
            const std::string own = "ShotT" + std::to_string(turret);
            const std::vector<Event> shots = plays(own);
            ASSERT_EQ(shots.size(), 1u) << own;
            // The position is dereferenced on the next line, so a play without one must end the
            // test here.
            ASSERT_TRUE(shots[0].position);
            EXPECT_LT(glm::distance(*shots[0].position, muzzle()), 0.05f);
            EXPECT_FLOAT_EQ(audio().heardVolume(shots[0].channel), shots[0].volume)
                << "the player's own shot is heard in full";
            EXPECT_TRUE(plays("TankShot").empty()) << "the list's first is for turrets without a sound";
            EXPECT_EQ(plays("SpecialShot").size(), special ? 1u : 0u);
        }
    }
}

TEST_F(ShotSounds, TheLobbingTurretsLaunchThunksWhereTheShellLeaves) {
    startLevel({.controlType = 0, .turret = 4});
    gm()->IsSpecialAttackAvailable = false;
    audio().clearEvents();
    // Control type 0 fires by touch; the tapped point is 12 units ahead and 4 to the side.
    tap(pixelOf(groundAhead(12.f, 4.f)));
    seconds(0.2f);
    const std::vector<Event> thunks = plays("LobThunk");
    ASSERT_EQ(thunks.size(), 1u);
    ASSERT_TRUE(thunks[0].position);
    // The muzzle is read after the wait, not at the launch, and the tolerance is ten times the
    // other test's.
    EXPECT_LT(glm::distance(*thunks[0].position, muzzle()), 0.5f);
}
