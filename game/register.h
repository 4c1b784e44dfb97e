// Each folder of the game registers its component types with the content system.
#pragma once

namespace game {
void registerCoreTypes();    // game/core
void registerLevelTypes();   // game/level
void registerTankTypes();    // game/tank
void registerArenaTypes();   // game/arena
void registerGarageTypes();  // game/garage
void registerMenuTypes();    // game/menus
void registerAdsTypes();     // game/services/ads
}  // namespace game
