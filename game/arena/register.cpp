/*
 * Adds the arena's component types to the engine's ComponentRegistry in a single call: health,
 * shields, enemies, pick-ups and hazards.
 */
#include "game/register.h"
#include "engine/core/component_type.h"
#include "engine/nav/nav_agent.h"
#include "game/arena/enemy_tank.h"
#include "game/arena/hazards.h"
#include "game/arena/health.h"
#include "game/arena/power_up.h"

void game::registerArenaTypes() {
    using eng::ComponentRegistry;
    // The navigation agent is an engine type, registered here together with the game's own
    // components because the arena code is what brings it in.
    ComponentRegistry::add<eng::NavMeshAgent>();
    ComponentRegistry::add<PlayerStats>();
    ComponentRegistry::add<PlayerHeathController>();
    ComponentRegistry::add<DecreaseHealth>();
    ComponentRegistry::add<DecreasePlayerHealth>();
    ComponentRegistry::add<shieldeffect>();
    ComponentRegistry::add<EnemyTankScript>();
    ComponentRegistry::add<EnemyShootController>();
    ComponentRegistry::add<TripleShooter>();
    ComponentRegistry::add<PowerUp>();
    ComponentRegistry::add<ExplodingBarrel>();
    ComponentRegistry::add<BreakableWall>();
    ComponentRegistry::add<LavaDamage>();
    ComponentRegistry::add<LavaDamageController>();
    ComponentRegistry::add<DestroyObject>();
}
