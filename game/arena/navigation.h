// The arena's navigation: floors are the static boxes on the "Ground" layer, walls, crates, barrels
// and breakable walls (static boxes on "Obstacle") and the static guns (on "Enemy") are cut out, and
// lava ("Lava") costs enemies eight times its length, so they cross it only where going round is
// much longer. The meshes of the last eight arenas are kept: a level played again takes its mesh
// as built the first time.
#pragma once

#include <memory>

#include "engine/nav/nav_agent.h"

namespace game {
inline constexpr eng::nav::AreaId kLavaArea = 2;
inline constexpr float kLavaCost = 8.f;
// Wide enough for the largest enemy tank: the mesh keeps this far from walls.
inline constexpr float kTankRadius = 1.3f;
inline constexpr int kKeptArenaMeshes = 8;
eng::NavigationSettings arenaNavigationSettings();
std::unique_ptr<eng::NavigationSystem> arenaNavigation();
}  // namespace game
