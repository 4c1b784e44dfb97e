#include "engine/core/component_type.h"
#include "game/register.h"

void game::registerGarageTypes() {}
