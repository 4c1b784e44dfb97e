// The game's entry points for the front ends: its types, the world services of its own, direct
// starts into a level, and what it adds to a run's report.
#pragma once

#include <optional>
#include <string>

#include "engine/core/math.h"

namespace eng {
class World;
class ContentLibrary;
}  // namespace eng

namespace game {

void registerGameTypes();
// Adds what the game brings to a world whose engine services are installed: the arena's navigation,
// the layer pairs it collides, the ad networks as its content configures them.
void configureWorld(eng::World& world, const eng::ContentLibrary& content);
// How many levels a level scene ("RealGamePlay", "DailyBonus") has records for; 0 for another scene.
int levelCount(const eng::ContentLibrary& content, const std::string& scene);
// Starts straight in a level scene ("RealGamePlay" or "DailyBonus"), the garage for a regular level
// ("TankSelection") or the menu, with the persistent objects the game creates on its way there.
// False with a message for an unknown scene. A level past the scene's records plays its last one, as
// the level manager does with any index it has no record of. A regular level after the first counts
// the control tutorial as seen, as it is for a player who got there.
bool prepareDirectStart(eng::World& world, const std::string& scene, int level, std::string& error);

// Where a level stands, for a run's report (the front end writes it as the report's "level"): no
// level manager, no report.
struct LevelReport {
    int index = 0;
    bool hasStats = false;  // the counts below, once the level's records are read
    int enemiesAlive = 0, enemiesTotal = 0, bullets = 0, bulletsTotal = 0;
    float health = 0.f;  // the health bar's fill
    std::optional<eng::vec3> playerPosition;
    std::string state =
        "Playing";  // "Won" once the level-complete screen is up, "Failed" with the fail screen
};
std::optional<LevelReport> levelReport();

}  // namespace game
