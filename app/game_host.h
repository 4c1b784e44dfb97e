// Builds the game's world: content, saved store, every engine service and the game's own types,
// then runs frames. The headless runner, the desktop app, the tests and the benchmarks all start the
// game through here, so they run the same game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/content_library.h"
#include "engine/core/world.h"

namespace app {

struct HostSettings {
    std::filesystem::path contentDir;
    std::filesystem::path saveDir;  // empty: memory store, no files
    std::uint64_t seed = 1;
    bool headless = true;
    std::string startScene;  // empty: the build list's first scene
    int startLevel = -1;     // with startScene: the level to play
    // A level asked for on the command line must be one its scene has records for (the garage's
    // level is a regular one); inside the game, the level manager plays the last record for any
    // other index, and tests start there on purpose.
    bool onlyRecordedLevels = false;
};

class GameHost {
public:
    GameHost();
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // False with a message when content or the save folder cannot be used.
    bool init(const HostSettings& settings, std::string& error);

    eng::World& world() { return *world_; }
    const eng::ContentLibrary& content() const { return *content_; }
    void frame(float dt) { world_->step(dt); }
    std::uint64_t frames() const { return frames_; }
    void countFrame() { ++frames_; }

    // The report of a run, as JSON text (see DESIGN's runner options).
    std::string reportJson(double simulatedSeconds, double wallSeconds) const;

private:
    std::unique_ptr<eng::ContentLibrary> content_;
    std::unique_ptr<eng::World> world_;
    HostSettings settings_;
    std::uint64_t frames_ = 0;
};

// Registers every component and asset type of the engine and the game (once per process).
void registerAllTypes();

}  // namespace app
