#include "engine/core/component_type.h"
#include "game/arena/health.h"
#include "game/register.h"

void game::registerArenaTypes() {
    using eng::ComponentRegistry;
    ComponentRegistry::add<PlayerStats>();
    ComponentRegistry::add<PlayerHeathController>();
}
