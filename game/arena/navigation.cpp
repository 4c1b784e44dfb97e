#include "game/arena/navigation.h"

#include "engine/core/layers.h"

namespace game {

eng::NavigationSettings arenaNavigationSettings() {
    eng::NavigationSettings s;
    s.walkable = eng::Layers::mask({"Ground"});
    // Static boxes only: enemy tanks, which move, are kinematic bodies and no part of the mesh; the
    // static guns (triple shooters, mortars, the boss) are cut out like walls.
    s.obstacles = eng::Layers::mask({"Obstacle", "Enemy"});
    s.areas.push_back({"Lava", kLavaArea, kLavaCost});
    s.build.agentRadius = kTankRadius;
    s.build.agentHeight = 2.f;
    // A level played again (a retry, the bot's long runs) finds its arena's mesh built; a few
    // arenas' worth covers going back and forth between neighbouring levels.
    s.keptMeshes = kKeptArenaMeshes;
    return s;
}

std::unique_ptr<eng::NavigationSystem> arenaNavigation() {
    return std::make_unique<eng::NavigationSystem>(arenaNavigationSettings());
}

}  // namespace game
