// The arena's navigation: floors are the static boxes on the "Ground" layer, walls, crates, barrels
// and breakable walls (static boxes on "Obstacle") and the static guns (on "Enemy") are cut out, and
// lava ("Lava") costs enemies eight times its length, so they cross it only where going round is
// much longer.
#pragma once

#include <memory>

#include "engine/nav/nav_agent.h"

namespace game {
inline constexpr eng::nav::AreaId kLavaArea = 2;
inline constexpr float kLavaCost = 8.f;
// Wide enough for the largest enemy tank: the mesh keeps this far from walls.
inline constexpr float kTankRadius = 1.3f;
eng::NavigationSettings arenaNavigationSettings();
std::unique_ptr<eng::NavigationSystem> arenaNavigation();
}  // namespace game
