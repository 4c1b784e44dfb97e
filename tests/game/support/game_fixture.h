// Boots the real game for a test: the shipped content, every system, a memory store (or a save
// folder), and frame stepping at 60 frames per second. Tests drive it through its scenes, buttons and
// the touch-input service as a player would, and read its components' state.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_host.h"
#include "engine/audio/audio_system.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/store/store.h"

namespace testing_support {

class GameFixture : public ::testing::Test {
protected:
    GameFixture() = default;
    ~GameFixture() override;

    // Boots into the first scene of the build list (or straight into a level scene). No frame has
    // run yet: the store can be prepared before the first scene starts.
    void boot(const std::string& scene = "", int level = 0, const std::filesystem::path& saveDir = {});
    // Boots straight into a regular level (RealGamePlay) or a challenge level (DailyBonus).
    void bootLevel(int level, const std::string& scene = "RealGamePlay") { boot(scene, level); }
    // A player who has had the first level's one-time control tutorial, for tests that play level 0
    // without it: the tutorial hides the drive stick, and every drive key with it, until its last
    // panel. Call between boot and the level's first frame.
    void markControlTutorialSeen();

    eng::World& world() { return host_->world(); }
    eng::Store& store();
    void step(int frames = 1);
    void seconds(float s) { step(static_cast<int>(s * 60.f + 0.5f)); }
    // Steps until the scene is `name` (at most `maxFrames`); false if it never came.
    bool runUntilScene(const std::string& name, int maxFrames = 600);
    // The world's audio, and its plays of `clip` since its events were last cleared.
    eng::audio::AudioSystem& audio();
    std::vector<eng::audio::AudioSystem::Event> soundPlays(const std::string& clip);
    const std::string& scene() { return world().scenes().activeName(); }

    // Presses a UI button (or pointer-events area) found by object path from a root ("HUD/Pause").
    void click(const std::string& path);

    std::unique_ptr<app::GameHost> host_;
};

// The game's content folder in the source tree.
std::filesystem::path contentDir();

}  // namespace testing_support
