/*
 * Adds the level's component types, from the game manager and HUD to the tutorial and pause
 * screen, to the engine's ComponentRegistry in one call, with one add for each type.
 */
#include "game/register.h"
#include "engine/core/component_type.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_tutorial.h"
#include "game/level/level_stats.h"
#include "game/level/pause.h"

void game::registerLevelTypes() {
    using eng::ComponentRegistry;
    ComponentRegistry::add<ZuvTankGameManager>();
    ComponentRegistry::add<TankCreator>();
    ComponentRegistry::add<LevelStats>();
    ComponentRegistry::add<HUDClass>();
    ComponentRegistry::add<TimeHandler>();
    ComponentRegistry::add<OnReachComplete>();
    ComponentRegistry::add<BonusLevelEnemyManager>();
    ComponentRegistry::add<GameplayTutHandler>();
    ComponentRegistry::add<Pause>();
}
