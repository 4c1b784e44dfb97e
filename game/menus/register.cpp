#include "engine/core/component_type.h"
#include "game/menus/level_fail.h"
#include "game/register.h"

void game::registerMenuTypes() {
    using eng::ComponentRegistry;
    ComponentRegistry::add<LevelFailScript>();
}
