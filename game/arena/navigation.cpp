#include "game/arena/navigation.h"

#include "engine/core/layers.h"

namespace game {

eng::NavigationSettings arenaNavigationSettings() {
    eng::NavigationSettings s;
    s.walkable = eng::Layers::mask({"Ground"});
    s.obstacles = eng::Layers::mask({"Obstacle"});
    s.areas.push_back({"Lava", kLavaArea, kLavaCost});
    s.build.agentRadius = kTankRadius;
    s.build.agentHeight = 2.f;
    return s;
}

std::unique_ptr<eng::NavigationSystem> arenaNavigation() {
    return std::make_unique<eng::NavigationSystem>(arenaNavigationSettings());
}

}  // namespace game
