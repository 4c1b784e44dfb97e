// Builds the game's world: content, saved store, every engine service and the game's own types,
// then runs frames. The headless runner, the desktop app, the tests and the benchmarks all start the
// game through here, so they run the same game. This is the one place that wires the world: the
// host installs the engine's services, choosing the platform's among them (sound through a device
// or logical audio, the analytics file beside the save), and the game then adds its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/content/content_library.h"
#include "engine/core/world.h"

namespace app {

struct Options;

struct HostSettings {
    std::filesystem::path contentDir;
    std::filesystem::path saveDir;  // empty: memory store, no files
    std::uint64_t seed = 1;
    // Sound through the system's audio device (OpenAL, falling back to logical audio when there is
    // none); off, the logical backend only, which keeps the same state and plays nothing.
    bool soundDevice = false;
    std::string startScene;  // empty: the build list's first scene
    int startLevel = -1;     // with startScene: the level to play
    // A level asked for on the command line must be one its scene has records for (the garage's
    // level is a regular one); inside the game, the level manager plays the last record for any
    // other index, and tests start there on purpose.
    bool onlyRecordedLevels = false;
    // Scripted input (a file, or "-" for standard input): read before anything else, so that a
    // refused one ends the start before the save folder is touched.
    std::filesystem::path inputScript;
};

class GameHost {
public:
    GameHost();
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // False with a message when the input script, the content or the save folder cannot be used.
    bool init(const HostSettings& settings, std::string& error);

    eng::World& world() { return *world_; }
    const eng::ContentLibrary& content() const { return *content_; }
    void frame(float dt) { world_->step(dt); }
    std::uint64_t frames() const { return frames_; }
    void countFrame() { ++frames_; }

    // The report of a run, as JSON text; `addMore` puts a front end's own parts into it.
    std::string reportJson(double simulatedSeconds, double wallSeconds,
                           const std::function<void(nlohmann::json&)>& addMore = {}) const;

private:
    bool installEngineSystems(std::string& error);

    std::unique_ptr<eng::ContentLibrary> content_;
    std::unique_ptr<eng::World> world_;
    HostSettings settings_;
    std::uint64_t frames_ = 0;
};

// Registers every component and asset type of the engine and the game (once per process).
void registerAllTypes();

// What both front ends take from the command line (the default save and content folders when none
// is given); the sound device is the front end's own choice.
HostSettings hostSettings(const Options& options);
// What a run's report tells of the world as it is: "scene", "store" (with "saving" and
// "saveProblem"), and "level" while one is played.
void addWorldState(eng::World& world, nlohmann::json& out);
// A run's report, written whole; false with a message when it cannot be written or closed.
bool writeReport(const std::filesystem::path& file, const std::string& json, std::string& error);

}  // namespace app
