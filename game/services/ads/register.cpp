#include "engine/core/component_type.h"
#include "game/register.h"
#include "game/services/ads/my_pkg_manager.h"

void game::registerAdsTypes() {
    using eng::ComponentRegistry;
    ComponentRegistry::add<VornaPkg::MyPkgManager>();
}
