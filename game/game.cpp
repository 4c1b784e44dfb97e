#include "game/game.h"

#include <nlohmann/json.hpp>

#include "engine/content/content_library.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"

namespace game {

void registerGameTypes() {}

void installGameSystems(eng::World&, const eng::ContentLibrary&, const std::filesystem::path&, bool) {}

bool prepareDirectStart(eng::World& world, const std::string& scene, int, std::string& error) {
    if (world.scenes().buildIndex(scene) < 0) {
        error = "unknown scene '" + scene + "'";
        return false;
    }
    world.scenes().loadAsync(scene);
    return true;
}

void addToReport(eng::World&, nlohmann::json&) {}

}  // namespace game
